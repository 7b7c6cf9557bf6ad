#pragma once

// The room's user menu popUserList: opened on the user chosen in the user
// list, it shows and enables its entries by the user menu's rules for the
// own rank, the room's owners and that user's state, and each entry sends
// its operation through RoomActions or asks the room for a dialog. The user
// is copied when the menu opens: the entries act on the copy, since the list
// frees a user's entry when the user leaves.

#include "UserMenuRules.h"

#include <QObject>
#include <QString>

#include <array>
#include <cstdint>

class ImageList;
class QAction;
class QMenu;
class QPoint;
class QWidget;
class RoomActions;
struct TUserListItem;

class RoomUserMenu : public QObject
{
    Q_OBJECT

public:
    // pictures: the menu's eight pictures; parent: the room window.
    RoomUserMenu(RoomActions& actions, const ImageList& pictures, QWidget* parent);

    // Applies the rules to the user and opens the menu at the screen point
    // without waiting for it to close.
    void Popup(const TUserListItem& user, const QPoint& globalPos);
    // Applies the rules to the user, as Popup does before it shows the menu.
    void Prepare(const TUserListItem& user);

    QAction* entry(UserMenuEntry which) const { return m_entries[static_cast<size_t>(which)]; }

    QMenu* popUserList;
    QAction* miAddMic;
    QAction* miAddRoomManager;
    QAction* miAddTmpManager;
    QAction* miInquiryIP;
    QAction* miDropUser;
    QAction* miBlackUser;
    QAction* miDropAndBalckUser;
    QAction* miDropAndBlackIP;
    QAction* miCancelPriMic;
    QAction* miUserInfo;
    QAction* miSelectGiveUser;
    QAction* miGiftAttachMessage;
    QAction* miGiveWorldGiftProp;
    QAction* miSeal;
    QAction* miClearSeal;
    QAction* miSelectToChat;
    QAction* miReqMic;
    QAction* miBanChat;
    QAction* miAddVIPMic;

signals:
    // The user chosen as the chat target (never oneself).
    void chatTargetChosen(int32_t uid, const QString& nickName);
    // The gift and seal entries: the dialogs that serve them take the user from here.
    void giftReceiverChosen(int32_t uid, const QString& nickName);
    void giftMessageRequested(int32_t uid, const QString& nickName);
    void worldGiftRequested(int32_t uid, const QString& nickName);
    void sealRequested(int32_t uid, const QString& nickName);
    void clearSealRequested(int32_t uid, const QString& nickName);

private:
    void run(UserMenuEntry which);

    RoomActions& m_actions;
    std::array<QAction*, UserMenuEntryCount> m_entries{};
    // The user the menu was last opened on.
    UserMenuTarget m_target;
    QString m_nickName;
};
