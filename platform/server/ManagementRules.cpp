#include "ManagementRules.h"

#include "UserRights.h"

namespace {

constexpr int TemporaryManagerType = 29;
constexpr int RoomManagerType = 30;
constexpr int PublicMic = 1;
constexpr int PublicMicLine = 5;
constexpr int VipPrivateMic = 3;

UserMenuEntry entryOf(RoomOperation operation)
{
    switch (operation) {
    case RoomOperation::Kick:
        return UserMenuEntry::DropUser;
    case RoomOperation::KickAndBlacklist:
        return UserMenuEntry::DropAndBalckUser;
    case RoomOperation::KickAndBanAddress:
        return UserMenuEntry::DropAndBlackIP;
    case RoomOperation::Blacklist:
        return UserMenuEntry::BlackUser;
    case RoomOperation::SetChatBan:
        return UserMenuEntry::BanChat;
    case RoomOperation::AddTempManager:
    case RoomOperation::RemoveTempManager:
        return UserMenuEntry::AddTmpManager;
    case RoomOperation::AddRoomManager:
        return UserMenuEntry::AddRoomManager;
    case RoomOperation::QueryAddress:
        return UserMenuEntry::InquiryIP;
    case RoomOperation::QueryDetail:
        return UserMenuEntry::UserInfo;
    case RoomOperation::InviteToMic:
    case RoomOperation::DropMic:
        return UserMenuEntry::AddMic;
    case RoomOperation::InviteToVipMic:
        return UserMenuEntry::AddVIPMic;
    case RoomOperation::DropPrivateMic:
        return UserMenuEntry::CancelPriMic;
    case RoomOperation::ConnectPrivateMic:
        return UserMenuEntry::ReqMic;
    }
    return UserMenuEntry::DropUser;
}

// What the menu's action itself asks beyond its entry.
bool ownCondition(RoomOperation operation, const OperationParties& parties)
{
    const int targetType = parties.target.userType & 0xFF;
    switch (operation) {
    case RoomOperation::AddTempManager:
        return targetType < TemporaryManagerType;
    case RoomOperation::RemoveTempManager:
        return targetType == TemporaryManagerType;
    // The room's rank for its managers, which must not take a higher one's place.
    case RoomOperation::AddRoomManager:
        return targetType < RoomManagerType;
    case RoomOperation::QueryDetail:
        return MayQueryUserDetail(parties.sender.userType, parties.sender.userLevel);
    // "邀请主持节目" for who is off the microphones or in the line,
    // "取消主持节目" for who is on one or in the line.
    case RoomOperation::InviteToMic:
        return parties.target.micMode == 0 || parties.target.micMode == PublicMicLine;
    case RoomOperation::DropMic:
        return parties.target.micMode == PublicMic || parties.target.micMode == PublicMicLine;
    // "邀请VIP私麦" for who is not on one yet; the other two need a private microphone.
    case RoomOperation::InviteToVipMic:
        return parties.target.micMode != VipPrivateMic;
    case RoomOperation::DropPrivateMic:
    case RoomOperation::ConnectPrivateMic:
        return IsPrivateMicMode(parties.target.micMode);
    default:
        return true;
    }
}

} // namespace

bool PunishmentOperation(int kind, RoomOperation* operation)
{
    static constexpr RoomOperation kinds[] = {RoomOperation::Kick, RoomOperation::KickAndBlacklist,
                                              RoomOperation::KickAndBanAddress,
                                              RoomOperation::Blacklist};
    if (kind < 1 || kind > 4)
        return false;
    *operation = kinds[kind - 1];
    return true;
}

OperationRefusal CheckRoomOperation(RoomOperation operation, const OperationParties& parties)
{
    if (!parties.present)
        return OperationRefusal::Absent;
    const bool oneself = parties.target.userId == parties.sender.userId;
    if (oneself && operation != RoomOperation::QueryAddress)
        return OperationRefusal::Oneself;
    const UserMenuState menu = UserMenuFor(parties.sender, parties.target, QString());
    if (!menu.offers(entryOf(operation)) || !ownCondition(operation, parties))
        return OperationRefusal::NoRight;
    // Nobody acts on an equal or a higher rank; the own address is no secret,
    // and an invitation to a microphone or watching one takes nothing from anyone.
    const bool takesNothing = operation == RoomOperation::InviteToMic ||
                              operation == RoomOperation::InviteToVipMic ||
                              operation == RoomOperation::ConnectPrivateMic;
    if (!oneself && !takesNothing &&
        !Outranks(parties.sender.userType, parties.sender.userLevel, parties.target.userType,
                  parties.targetLevel))
        return OperationRefusal::NoRight;
    return OperationRefusal::None;
}

QString OperationRefusalText(OperationRefusal refusal)
{
    switch (refusal) {
    case OperationRefusal::None:
        return {};
    case OperationRefusal::NoRight:
        return QStringLiteral("您没有执行此操作的权限。");
    case OperationRefusal::Oneself:
        return QStringLiteral("不能对自己进行此操作。");
    case OperationRefusal::Absent:
        return QStringLiteral("对方不在房间中。");
    }
    return {};
}
