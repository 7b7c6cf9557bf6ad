#pragma once

// The user list's rules, as plain functions: the rank order (sort key and
// the place a row takes), the badge beside a name, the three pictures of a
// row, which tab shows a user, and the hint over each column.

#include "Records.h"

#include <QList>
#include <QString>

#include <array>

enum class UserListTab
{
    Everybody = 0,
    Managers = 1,
    Microphones = 2
};

int16_t UserSortKey(int userType, int userLevel, int weekStar);
bool UserNameBadge(int userType, int userLevel);

// The three animated pictures of a row (level, microphone, face), each an
// index range into the user-order image list.
std::array<TIconAnimation, 3> UserListPictures(const TUserListItem& user);

// Sort key, badge and pictures from the user's fields.
void ComputeUserListFields(TUserListItem& user);

bool ShownOnTab(const TUserListItem& user, UserListTab tab);
bool CountsAsManager(const TUserListItem& user);
bool CountsOnMicrophone(const TUserListItem& user);

// The row a new row with this key takes among rows ordered by falling key:
// before the first row with a lower key, so equal keys keep their order of
// arrival. A binary search.
qsizetype UserListInsertRow(const QList<int16_t>& keys, int16_t key);

// The microphone mode's name when the user is on one, else "摄像头" with a
// camera, else nothing.
QString UserMicHint(const TUserListItem& user);
// The hint over a column (0-4) of the user's row; empty for none.
QString UserListHint(const TUserListItem& user, int column);
