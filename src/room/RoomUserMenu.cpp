/*
 * Builds the user-list context menu and turns its entries into room actions. The constructor makes
 * one QAction per UserMenuEntry, in enum order, and keeps each one in a named member and in
 * m_entries by index. Prepare takes a snapshot of the clicked user into m_target and m_nickName
 * and applies UserMenuFor's visibility, enablement and captions. run then acts on that snapshot,
 * either by calling RoomActions or by emitting a signal for another concern, so Popup goes through
 * Prepare before the menu shows.
 */
#include "RoomUserMenu.h"

#include "ImageList.h"
#include "Records.h"
#include "RoomActions.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

namespace {

using E = UserMenuEntry;

// Mic modes: 1 is the public microphone and 3 the VIP private one; user type 29 is the temporary
// manager.
constexpr int PublicMic = 1;
constexpr int VipPrivateMic = 3;
constexpr int TemporaryManagerType = 29;

} // namespace

RoomUserMenu::RoomUserMenu(RoomActions& actions, const ImageList& pictures, QWidget* parent)
    : QObject(parent), m_actions(actions)
{
    popUserList = new QMenu(parent);
    popUserList->setObjectName(QStringLiteral("popUserList"));
    // The entries in the menu's order, with their pictures; separators after
    // the details and after the private video.
    struct Item
    {
        QAction** member;
        const char* name;
        int picture;
    };
    // The rows must follow the order of UserMenuEntry, since row i is matched to entry i; a
    // picture of -1 means none.
    const Item items[UserMenuEntryCount] = {
        {&miAddMic, "miAddMic", 4},
        {&miAddRoomManager, "miAddRoomManager", -1},
        {&miAddTmpManager, "miAddTmpManager", 6},
        {&miInquiryIP, "miInquiryIP", -1},
        {&miDropUser, "miDropUser", -1},
        {&miBlackUser, "miBlackUser", -1},
        {&miDropAndBalckUser, "miDropAndBalckUser", -1},
        {&miDropAndBlackIP, "miDropAndBlackIP", -1},
        {&miCancelPriMic, "miCancelPriMic", 5},
        {&miUserInfo, "miUserInfo", 1},
        {&miSelectGiveUser, "miSelectGiveUser", 0},
        {&miGiftAttachMessage, "miGiftAttachMessage", -1},
        {&miGiveWorldGiftProp, "miGiveWorldGiftProp", -1},
        {&miSeal, "miSeal", -1},
        {&miClearSeal, "miClearSeal", -1},
        {&miSelectToChat, "miSelectToChat", -1},
        {&miReqMic, "miReqMic", 2},
        {&miBanChat, "miBanChat", 7},
        {&miAddVIPMic, "miAddVIPMic", -1},
    };
    for (int i = 0; i < UserMenuEntryCount; ++i) {
        const auto which = static_cast<E>(i);
        // Separators go before SelectGiveUser and before BanChat, which splits the menu into three
        // groups.
        if (which == E::SelectGiveUser || which == E::BanChat)
            popUserList->addSeparator();
        QAction* action = popUserList->addAction(UserMenuCaption(which));
        action->setObjectName(QLatin1String(items[i].name));
        // An index past the picture list leaves the entry without an icon instead of failing.
        if (items[i].picture >= 0 && items[i].picture < pictures.count())
            action->setIcon(pictures.pixmap(items[i].picture));
        // Each action captures its entry, and run reads the target set by the last Prepare.
        connect(action, &QAction::triggered, this, [this, which] { run(which); });
        *items[i].member = action;
        m_entries[static_cast<size_t>(i)] = action;
    }
    // Hidden here; Prepare sets visibility from the menu state on each popup.
    miGiveWorldGiftProp->setVisible(false);
}

void RoomUserMenu::Prepare(const TUserListItem& user)
{
    const RoomMyInfo me = m_actions.MyInfo();
    const RoomOwners owners = m_actions.Owners();
    UserMenuViewer viewer;
    viewer.userType = me.userType;
    viewer.userLevel = me.userLevel;
    viewer.userId = me.userId;
    viewer.masterId = owners.masterId;
    viewer.viceOwners = owners.viceOwners;
    m_target.userId = user.UserID;
    m_target.userType = user.UserType;
    m_target.micMode = user.MicMode;
    m_target.chatBanned = user.ChatBanned != 0;
    m_target.sealImage = user.SealImage;
    m_nickName = user.NickName;

    // The temporary-manager caption is passed in as the action shows it, before this loop resets
    // it.
    const UserMenuState menu = UserMenuFor(viewer, m_target, miAddTmpManager->text());
    for (int i = 0; i < UserMenuEntryCount; ++i) {
        const UserMenuItem& item = menu[static_cast<E>(i)];
        QAction* action = m_entries[static_cast<size_t>(i)];
        action->setVisible(item.visible);
        action->setEnabled(item.enabled);
        // Captions are reset on each prepare, so an entry can read differently for each target.
        action->setText(item.caption);
    }
}

void RoomUserMenu::Popup(const TUserListItem& user, const QPoint& globalPos)
{
    Prepare(user);
    popUserList->popup(globalPos);
}

void RoomUserMenu::run(UserMenuEntry which)
{
    const int32_t uid = m_target.userId;
    const RoomMyInfo me = m_actions.MyInfo();
    const bool oneself = uid == me.userId;
    switch (which) {
    // This toggles: a user already on the public microphone is dropped, and any other user is
    // invited to it.
    case E::AddMic:
        if (m_target.micMode == PublicMic)
            m_actions.DropUserMic(uid);
        else
            m_actions.InviteToMic(PublicMic, uid);
        break;
    case E::AddRoomManager:
        m_actions.AddRoomManager(uid);
        break;
    case E::AddTmpManager:
        // Only the low byte of the type is compared. Example: type 0x11D has low byte 29 and
        // counts as a temporary manager to remove; a low byte above 29 does nothing.
        if ((m_target.userType & 0xFF) < TemporaryManagerType)
            m_actions.AddTempManager(uid);
        else if ((m_target.userType & 0xFF) == TemporaryManagerType)
            m_actions.RemoveTempManager(uid);
        break;
    case E::InquiryIP:
        m_actions.QueryUserIP(uid);
        break;
    case E::DropUser:
        m_actions.PunishUser(Punishment::Kick, uid);
        break;
    case E::DropAndBalckUser:
        m_actions.PunishUser(Punishment::KickAndBlacklist, uid);
        break;
    case E::DropAndBlackIP:
        m_actions.PunishUser(Punishment::KickAndBanAddress, uid);
        break;
    case E::BlackUser:
        m_actions.PunishUser(Punishment::Blacklist, uid);
        break;
    case E::CancelPriMic:
        m_actions.DropUserMic(uid);
        break;
    case E::UserInfo:
        // Asking about oneself sends nothing, and the viewer's type and level must pass
        // MayQueryUserDetail.
        if (MayQueryUserDetail(me.userType, me.userLevel) && !oneself)
            m_actions.QueryUserDetail(uid);
        break;
    case E::SelectGiveUser:
        if (!oneself)
            emit giftReceiverChosen(uid, m_nickName);
        break;
    case E::GiftAttachMessage:
        emit giftMessageRequested(uid, m_nickName);
        break;
    case E::GiveWorldGiftProp:
        emit worldGiftRequested(uid, m_nickName);
        break;
    case E::Seal:
        emit sealRequested(uid, m_nickName);
        break;
    case E::ClearSeal:
        emit clearSealRequested(uid, m_nickName);
        break;
    case E::SelectToChat:
        if (!oneself)
            emit chatTargetChosen(uid, m_nickName);
        break;
    case E::ReqMic:
        m_actions.ConnectPrivateMic(uid);
        break;
    case E::BanChat:
        // Flips the ban state recorded when the menu was prepared, not any newer one.
        m_actions.SetChatBan(uid, !m_target.chatBanned);
        break;
    case E::AddVIPMic:
        // A user already on the VIP private microphone gets no second invitation.
        if (m_target.micMode != VipPrivateMic)
            m_actions.InviteToMic(VipPrivateMic, uid);
        break;
    }
}
