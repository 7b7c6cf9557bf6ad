#include "UserRights.h"

#include "Vocabulary.h"

namespace {

bool isHighStaff(int type)
{
    return type == 70 || type == 235 || type == 255;
}

} // namespace

bool IsSiteStaff(int userType)
{
    const int type = userType & 0xFF;
    return type == 255 || type == 70 || type == 235 || type == 80;
}

bool MayEnterHidden(int userType, int userLevel)
{
    return IsSiteStaff(userType) || ((userType & 0xFF) == 10 && userLevel >= 1050);
}

bool SkipsRoomPassword(int userType, int userLevel)
{
    return IsSiteStaff(userType) || ((userType & 0xFF) == 10 && userLevel >= 1096);
}

bool MaySeeHiddenUser(int viewerType, int viewerLevel, int hiddenType)
{
    const bool seesHidden = isHighStaff(viewerType) || viewerType == 50 || viewerLevel == 1096 ||
                            viewerLevel == 1095 || viewerLevel == 1090;
    if (!seesHidden)
        return false;
    return !isHighStaff(hiddenType) || isHighStaff(viewerType);
}

bool IsVip(int userLevel)
{
    return userLevel >= VipLevel && userLevel != GuestLevel;
}

bool HasLevelRight(int userLevel, int fromLevel)
{
    return userLevel >= fromLevel && userLevel / 100 == 10 && userLevel != GuestLevel;
}

int LevelRightWeight(int userLevel)
{
    return HasLevelRight(userLevel, 1050) ? userLevel : 0;
}

bool Outranks(int senderType, int senderLevel, int targetType, int targetLevel)
{
    const int sender = senderType & 0xFF;
    const int target = targetType & 0xFF;
    if (sender != target)
        return sender > target;
    constexpr int TemporaryManagerType = 29;
    return sender < TemporaryManagerType &&
           LevelRightWeight(senderLevel) > LevelRightWeight(targetLevel);
}
