#pragma once

// The room's side of the gift panel: the catalogue shown once it is loaded,
// receivers chosen in the user list, the chat views and the user menu
// (never oneself), renamed and removed with the users, the balances the
// engine reports, a clicked gift sent through the engine, and "消费明细":
// the room's "我的礼物" window (made once, hidden on close, refilled when a
// gift arrives while it shows) or a notice that there is nothing to show.

#include <QObject>

#include <cstdint>

class QWidget;
class RoomActions;
class RoomChat;
class RoomGifts;
class RoomUsers;
class TGiftInfoManager;
class TGiftPanel;
class TfrmMyGift;

class RoomGiftShop : public QObject
{
    Q_OBJECT

public:
    RoomGiftShop(TGiftPanel& panel, const TGiftInfoManager& catalogue, RoomGifts& gifts,
                 RoomUsers& users, RoomChat& chat, RoomActions& actions, QWidget* window);

    // Makes the user the receiver, unless it is the user's own number.
    void ChooseReceiver(int32_t uid, const QString& nickName);
    // "消费明细".
    void ShowMyGifts();
    TfrmMyGift* myGifts() const { return m_myGifts; }

private:
    void fillPanel();

    TGiftPanel& m_panel;
    const TGiftInfoManager& m_catalogue;
    RoomGifts& m_gifts;
    RoomUsers& m_users;
    RoomChat& m_chat;
    RoomActions& m_actions;
    QWidget* m_window;
    TfrmMyGift* m_myGifts = nullptr;
};
