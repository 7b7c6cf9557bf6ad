#pragma once

// The platform's vocabulary: names of user types, level titles, week-star
// titles and microphone modes, and the display title composed from them.

#include <QString>

QString GetUserTypeName(int userType); // low byte of the code is used
QString GetUserLevelName(int userLevel);
QString GetWeekStarName(int weekStar);
QString GetMicModeName(int micMode);

// Level title, replaced by the role for types 49, 50, 100 and 200; the type
// name when no title; the week-star title appended in parentheses.
QString GetUserTitle(int userType, int userLevel, int weekStar);

// Users whose level icon is animated and who get no hover hint over the
// first two user-list columns.
bool IsSpecialUser(int userType, int userLevel);

constexpr int GuestLevel = 1080;
// The first VIP level: levels from it up are VIP levels.
constexpr int VipLevel = 1010;
