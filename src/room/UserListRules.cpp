/*
 * Derives a user-list row's place and look from the user's type, level and week-star fields. The
 * sort key and the level picture each start from a table of levels, are raised or replaced by the
 * week-star rule, and are then overridden by the low byte of the type, so a type with its own case
 * wins over the level. ComputeUserListFields stores key, badge and pictures on the item, and the
 * list model orders rows by that key and shows those pictures. The other functions decide which
 * tab shows a user, where a new key goes among falling keys, and what hint each column gives.
 */
#include "UserListRules.h"

#include "Vocabulary.h"

#include <algorithm>

namespace {

// Only bits 0-7 of the type pick a rank case; a type of 356, for example, acts as 100.
int lowByte(int userType)
{
    return userType & 0xFF;
}

bool isWeekStarHost(int userLevel, int weekStar)
{
    // Both must hold: a week-star value from 2016 to 2023 and a level whose integer hundreds are
    // 20, that is 2000-2099.
    return weekStar >= 2016 && weekStar <= 2023 && userLevel / 100 == 20;
}

// The first picture of the four-frame level animation; -1 for none.
int levelPicture(int userType, int userLevel, int weekStar)
{
    int d = -1;
    switch (userLevel) {
    case 100:
    case 1080:
        d = 47;
        break;
    case 1010:
        d = 59;
        break;
    case 1020:
        d = 51;
        break;
    case 1030:
        d = 55;
        break;
    case 1040:
        d = 71;
        break;
    case 1050:
        d = 75;
        break;
    case 1060:
        d = 79;
        break;
    case 1070:
        d = 155;
        break;
    case 1090:
        d = 163;
        break;
    case 1095:
        d = 167;
        break;
    case 1096:
        d = 171;
        break;
    case 2010:
        d = 83;
        break;
    case 2011:
        d = 87;
        break;
    case 2012:
        d = 91;
        break;
    case 2013:
        d = 95;
        break;
    case 2014:
        d = 99;
        break;
    case 2015:
        d = 103;
        break;
    case 2025:
        d = 115;
        break;
    case 2030:
        d = 119;
        break;
    case 2500:
        d = 127;
        break;
    default:
        // Levels 2016-2023 without a case of their own share picture 107.
        if (userLevel >= 2016 && userLevel <= 2023)
            d = 107;
        break;
    }
    if (isWeekStarHost(userLevel, weekStar))
        d = 107;
    // A type case replaces whatever the level and week-star steps chose.
    switch (lowByte(userType)) {
    case 25:
    case 50:
        d = 127;
        break;
    case 60:
        d = 131;
        break;
    case 70:
        d = 135;
        break;
    case 80:
        d = 159;
        break;
    case 100:
        d = 143;
        break;
    case 200:
        d = 147;
        break;
    case 235:
        d = 67;
        break;
    case 255:
        d = 139;
        break;
    default:
        break;
    }
    // Level 2500 gets 127 even after the type switch: a type low byte of 200 first sets 147, then
    // this puts back 127.
    if (userLevel == 2500)
        d = 127;
    return d;
}

TIconAnimation levelAnimation(int d)
{
    // The four frames run from d to d+3, so d = 47 animates pictures 47-50; no level picture gives
    // an empty animation.
    return d < 0 ? TIconAnimation{}
                 : TIconAnimation::frames(static_cast<int16_t>(d), static_cast<int16_t>(d + 3));
}

} // namespace

int16_t UserSortKey(int userType, int userLevel, int weekStar)
{
    int key = 10;
    switch (userLevel) {
    case 1010:
        key = 60;
        break;
    case 1020:
        key = 65;
        break;
    case 1030:
        key = 210;
        break;
    case 1040:
        key = 220;
        break;
    case 1050:
        key = 230;
        break;
    case 1060:
        key = 50;
        break;
    case 1070:
        key = 45;
        break;
    case 1080:
        key = 15;
        break;
    case 1090:
        key = 250;
        break;
    case 1095:
        key = 260;
        break;
    case 1096:
        key = 265;
        break;
    case 2010:
        key = 70;
        break;
    case 2011:
        key = 80;
        break;
    case 2012:
        key = 90;
        break;
    case 2013:
        key = 100;
        break;
    case 2014:
        key = 110;
        break;
    case 2015:
        key = 120;
        break;
    case 2025:
        key = 150;
        break;
    case 2030:
        key = 155;
        break;
    case 2500:
        key = 68;
        break;
    default:
        break;
    }
    // Raises and never lowers: level 2020 with week star 2018 goes from 10 to 130, while level
    // 2025's key of 150 stays.
    if (isWeekStarHost(userLevel, weekStar) && key < 130)
        key = 130;
    // Any type with its own case sets the key outright, so a type low byte of 100 gives 280
    // whatever the level.
    switch (lowByte(userType)) {
    case 25:
        key = 68;
        break;
    case 49:
        key = 160;
        break;
    case 50:
        key = 170;
        break;
    case 60:
        key = 20;
        break;
    case 70:
        key = 30;
        break;
    case 80:
        key = 32;
        break;
    case 100:
        key = 280;
        break;
    case 200:
        key = 270;
        break;
    case 235:
        key = 35;
        break;
    case 255:
        key = 40;
        break;
    default:
        break;
    }
    return static_cast<int16_t>(key);
}

bool UserNameBadge(int userType, int userLevel)
{
    // Special users and the owners carry their rank in the pictures instead.
    const int type = lowByte(userType);
    // The threshold tests the whole type, the exclusions its low byte: a type of 25 that is not
    // special gets the badge, types whose low byte is 49 or 50 do not.
    return userType > 24 && !IsSpecialUser(type, userLevel) && type != 49 && type != 50;
}

std::array<TIconAnimation, 3> UserListPictures(const TUserListItem& user)
{
    // Face indexes outside 0-38 fall back to picture 0.
    const int face = user.FaceIndex >= 0 && user.FaceIndex <= 38 ? user.FaceIndex : 0;
    const int d = levelPicture(user.UserType, user.UserLevel, user.WeekStar);
    std::array<TIconAnimation, 3> pictures;
    pictures[0] = levelAnimation(d);
    // The microphone picture is 41 plus the mode (mode 3 gives 44), 41 alone for a camera without
    // a microphone, else empty.
    if (user.MicMode > 0)
        pictures[1] = TIconAnimation::still(static_cast<int16_t>(41 + user.MicMode));
    else if (user.Camera)
        pictures[1] = TIconAnimation::still(41);
    pictures[2] = TIconAnimation::still(static_cast<int16_t>(user.ChatBanned ? 39 : face));
    // For special users the level animation moves into the face column unless chat is banned, the
    // level column empties, and the middle keeps only a microphone mode.
    if (IsSpecialUser(user.UserType, user.UserLevel)) {
        pictures[0] = {};
        pictures[1] = user.MicMode > 0
                          ? TIconAnimation::still(static_cast<int16_t>(41 + user.MicMode))
                          : TIconAnimation{};
        pictures[2] = user.ChatBanned ? TIconAnimation::still(39) : levelAnimation(d);
    }
    // Low bytes 49 and 50 replace the face picture last, even for special or chat-banned users.
    if (lowByte(user.UserType) == 49)
        pictures[2] = TIconAnimation::frames(123, 126);
    else if (lowByte(user.UserType) == 50)
        pictures[2] = TIconAnimation::frames(151, 154);
    return pictures;
}

void ComputeUserListFields(TUserListItem& user)
{
    user.SortKey = UserSortKey(user.UserType, user.UserLevel, user.WeekStar);
    user.NameBadge = UserNameBadge(user.UserType, user.UserLevel) ? 1 : 0;
    user.Icons = UserListPictures(user);
}

bool CountsAsManager(const TUserListItem& user)
{
    return user.UserType > 24;
}

bool CountsOnMicrophone(const TUserListItem& user)
{
    // Modes 1-20 count; 0, negatives and anything above 20 do not.
    return user.MicMode >= 1 && user.MicMode <= 20;
}

bool ShownOnTab(const TUserListItem& user, UserListTab tab)
{
    switch (tab) {
    case UserListTab::Managers:
        // The whole type must lie in 25-255; here the low byte plays no part.
        return user.UserType >= 25 && user.UserType <= 255;
    case UserListTab::Microphones:
        return CountsOnMicrophone(user);
    default:
        return true;
    }
}

qsizetype UserListInsertRow(const QList<int16_t>& keys, int16_t key)
{
    // Keys fall from the top: the first row whose key is lower than this one.
    return std::upper_bound(keys.cbegin(), keys.cend(), key, std::greater<int16_t>()) -
           keys.cbegin();
}

QString UserMicHint(const TUserListItem& user)
{
    if (user.MicMode > 0)
        return GetMicModeName(user.MicMode);
    return user.Camera ? QStringLiteral("摄像头") : QString();
}

QString UserListHint(const TUserListItem& user, int column)
{
    // Special users get no level or microphone hint, matching the pictures that UserListPictures
    // moves or clears for them.
    const bool special = IsSpecialUser(user.UserType, user.UserLevel);
    switch (column) {
    case 0:
        return special ? QString() : GetUserTitle(user.UserType, user.UserLevel, user.WeekStar);
    case 1:
        return special ? QString() : UserMicHint(user);
    case 2:
        return GetUserTitle(user.UserType, user.UserLevel, user.WeekStar);
    case 3:
    case 4:
        // Columns 3 and 4 share one hint: the nickname, a carriage return, then the number in
        // brackets.
        return QStringLiteral("%1\r(%2)").arg(user.NickName, QString::number(user.UserID));
    default:
        return {};
    }
}
