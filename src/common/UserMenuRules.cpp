#include "UserMenuRules.h"

#include "UserRights.h"

#include <initializer_list>

namespace {

using E = UserMenuEntry;

constexpr int TemporaryManagerType = 29;

const E ManagementGroup[] = {E::AddMic,           E::AddRoomManager, E::AddTmpManager,
                             E::InquiryIP,        E::DropUser,       E::BlackUser,
                             E::DropAndBalckUser, E::DropAndBlackIP, E::CancelPriMic,
                             E::UserInfo,         E::BanChat,        E::AddVIPMic};

void enable(UserMenuState& menu, std::initializer_list<E> entries, bool enabled)
{
    for (const E entry : entries)
        menu[entry].enabled = enabled;
}

void enableAll(UserMenuState& menu, bool enabled)
{
    for (int i = 0; i < UserMenuEntryCount; ++i) {
        const auto entry = static_cast<E>(i);
        if (entry != E::GiveWorldGiftProp)
            menu[entry].enabled = enabled;
    }
}

} // namespace

UserMenuState::UserMenuState()
{
    for (int i = 0; i < UserMenuEntryCount; ++i)
        m_items[static_cast<size_t>(i)].caption = UserMenuCaption(static_cast<E>(i));
    // The world gift's entry is kept but never offered.
    (*this)[E::GiveWorldGiftProp].visible = false;
}

bool UserMenuState::offers(UserMenuEntry entry) const
{
    const UserMenuItem& item = (*this)[entry];
    return item.visible && item.enabled;
}

QString UserMenuCaption(UserMenuEntry entry)
{
    switch (entry) {
    case E::AddMic:
        return QStringLiteral("邀请主持节目");
    case E::AddRoomManager:
        return QStringLiteral("任命房间管理员");
    case E::AddTmpManager:
        return QStringLiteral("任命临时管理员");
    case E::InquiryIP:
        return QStringLiteral("查看用户IP");
    case E::DropUser:
        return QStringLiteral("踢出房间");
    case E::BlackUser:
        return QStringLiteral("加入黑名单");
    case E::DropAndBalckUser:
        return QStringLiteral("踢出并拉黑房间");
    case E::DropAndBlackIP:
        return QStringLiteral("踢出房间并封IP");
    case E::CancelPriMic:
        return QStringLiteral("取消私麦主持");
    case E::UserInfo:
        return QStringLiteral("查看详细资料");
    case E::SelectGiveUser:
        return QStringLiteral("选中赠送用户");
    case E::GiftAttachMessage:
        return QStringLiteral("发送赠言道具");
    case E::GiveWorldGiftProp:
        return QStringLiteral("发送世界道具");
    case E::Seal:
        return QStringLiteral("盖章");
    case E::ClearSeal:
        return QStringLiteral("清除印章");
    case E::SelectToChat:
        return QStringLiteral("选中聊天对象");
    case E::ReqMic:
        return QStringLiteral("私麦视频连接");
    case E::BanChat:
        return QStringLiteral("屏蔽房间禁言");
    case E::AddVIPMic:
        return QStringLiteral("邀请VIP私麦");
    }
    return {};
}

bool IsPrivateMicMode(int micMode)
{
    return micMode >= 2 && micMode <= 4;
}

bool MayQueryUserDetail(int userType, int userLevel)
{
    const int type = userType & 0xFF;
    return type >= 235 || type == 50 || userLevel == 2025 || HasLevelRight(userLevel, 1060);
}

UserMenuState UserMenuFor(const UserMenuViewer& viewer, const UserMenuTarget& target,
                          const QString& previousTmpManagerCaption)
{
    // Types are read by their low byte: 0x011D is a temporary manager.
    const int ownType = viewer.userType & 0xFF;
    const int ownLevel = viewer.userLevel;
    const int targetType = target.userType & 0xFF;
    UserMenuState menu;

    // 1. The management group is for managers.
    for (const E entry : ManagementGroup)
        menu[entry].visible = ownType >= TemporaryManagerType;
    // 2.
    enableAll(menu, true);
    // 3. One entry appoints and removes a temporary manager.
    UserMenuItem& tmpManager = menu[E::AddTmpManager];
    if (targetType == TemporaryManagerType)
        tmpManager.caption = QStringLiteral("取消临时管理员");
    else if (targetType < TemporaryManagerType)
        tmpManager.caption = QStringLiteral("任命临时管理员");
    else
        tmpManager.caption =
            previousTmpManagerCaption.isEmpty() ? tmpManager.caption : previousTmpManagerCaption;
    tmpManager.enabled = targetType <= TemporaryManagerType;
    // 4.
    menu[E::BanChat].caption =
        target.chatBanned ? QStringLiteral("取消房间禁言") : QStringLiteral("添加房间禁言");
    // 5.
    menu[E::AddMic].caption =
        target.micMode == 1 ? QStringLiteral("取消主持节目") : QStringLiteral("邀请主持节目");
    // 6. Private microphones only (mode 5 waits for a public one).
    enable(menu, {E::CancelPriMic, E::ReqMic}, IsPrivateMicMode(target.micMode));
    // 7, 8.
    menu[E::UserInfo].visible = ownType >= 235;
    menu[E::DropAndBlackIP].visible =
        ownType >= 235 || ownType == 80 || ownType == 70 || ownLevel == 1096;
    // 9. On oneself: the queries and the seals.
    if (target.userId == viewer.userId) {
        enableAll(menu, false);
        enable(menu, {E::InquiryIP, E::UserInfo, E::Seal, E::ClearSeal}, true);
    }
    // 10.
    const bool sealed = target.sealImage >= 0;
    menu[E::Seal].enabled = !sealed;
    menu[E::ClearSeal].enabled = sealed;
    // 11.
    menu[E::InquiryIP].enabled = HasLevelRight(ownLevel, 1050) || ownType >= 50;
    // 12-14. What each rank below a bound may not do.
    if (ownType < 29) {
        enable(menu,
               {E::AddMic, E::CancelPriMic, E::AddTmpManager, E::BanChat, E::DropUser, E::BlackUser,
                E::DropAndBalckUser, E::DropAndBlackIP, E::AddVIPMic},
               false);
    }
    if (ownType < 30) {
        enable(menu,
               {E::AddMic, E::CancelPriMic, E::AddTmpManager, E::BlackUser, E::DropAndBalckUser,
                E::DropAndBlackIP, E::AddVIPMic},
               false);
    }
    if (ownType < 49) {
        enable(
            menu,
            {E::CancelPriMic, E::BlackUser, E::DropAndBalckUser, E::DropAndBlackIP, E::AddVIPMic},
            false);
    }
    // 15. The high VIP levels black-list and handle private microphones.
    if (HasLevelRight(ownLevel, 1060))
        enable(menu, {E::CancelPriMic, E::BlackUser, E::DropAndBalckUser, E::AddVIPMic}, true);
    // 16. Room managers are appointed by the owners.
    bool owner = ownType == 49 || ownType == 50 || ownType == 235 || ownType == 255 ||
                 (viewer.masterId != 0 && viewer.userId == viewer.masterId);
    for (const int32_t vice : viewer.viceOwners)
        owner = owner || (vice != 0 && viewer.userId == vice);
    menu[E::AddRoomManager].enabled = owner;
    // 17.
    if (ownLevel == 1096)
        menu[E::DropAndBlackIP].enabled = true;
    return menu;
}
