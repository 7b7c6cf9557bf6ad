#pragma once

// The room's side of the gift panel and the gift dialogs: the catalogue
// shown once it is loaded, receivers chosen in the user list, the chat
// views and the user menu (never oneself), renamed and removed with the
// users, the balances the engine reports, a clicked gift sent through the
// engine; the cheque, group-gift, message and world-gift dialogs (each made
// once, on first use), the program's quick-gift chooser and "积分兑换"
// (VIPs only); and "消费明细":
// the room's "我的礼物" window (made once, hidden on close, refilled when a
// gift arrives while it shows) or a notice that there is nothing to show.

#include <QObject>

#include <cstdint>

class QPoint;
class QWidget;
class RoomActions;
class RoomChat;
class RoomGifts;
class RoomUsers;
class TGiftPanel;
class TfrmGiftAttachMessage;
class TfrmGiveCheque;
class TfrmGiveGroupGift;
class TfrmMyGift;
class TfrmSimpleGift;
class TfrmWorldGiftProp;
class TgSkarn;
struct GiftEntry;

class RoomGiftShop : public QObject
{
    Q_OBJECT

public:
    RoomGiftShop(TGiftPanel& panel, TgSkarn& data, RoomGifts& gifts, RoomUsers& users,
                 RoomChat& chat, RoomActions& actions, QWidget* window);

    // Makes the user the receiver, unless it is the user's own number.
    void ChooseReceiver(int32_t uid, const QString& nickName);
    // "消费明细".
    void ShowMyGifts();
    TfrmMyGift* myGifts() const { return m_myGifts; }

    // "积分兑换": the exchange dialog for VIPs, the VIP notice for the others.
    void ShowExchange();
    // The cheque dialog for a receiver, on the cheque gift.
    void ShowCheque(int32_t uid, const QString& nickName, const GiftEntry& gift);
    // The group-gift dialog, filled with the room's other users.
    void ShowGroupGift();
    // "发送赠言道具" and "发送世界道具" for a user.
    void ShowGiftMessage(int32_t uid, const QString& nickName);
    void ShowWorldGift(int32_t uid, const QString& nickName);
    TfrmGiveCheque* cheque() const { return m_cheque; }
    TfrmGiveGroupGift* groupGift() const { return m_groupGift; }
    TfrmGiftAttachMessage* giftMessage() const { return m_giftMessage; }
    TfrmWorldGiftProp* worldGift() const { return m_worldGift; }

    // The program's quick-gift chooser, shared by every room; may be none.
    void SetSimpleGift(TfrmSimpleGift* simpleGift) { m_simpleGift = simpleGift; }
    // Shows the chooser at a screen point (a video frame's gift button).
    void ShowSimpleGift(const QPoint& topLeft);
    // Sends the quick gift, as many as chosen, to a user; nothing for 0.
    void SendQuickGift(int32_t uid);

private:
    void fillPanel();
    void sendGift(int32_t to, int32_t gift, int32_t count);

    TGiftPanel& m_panel;
    TgSkarn& m_data;
    RoomGifts& m_gifts;
    RoomUsers& m_users;
    RoomChat& m_chat;
    RoomActions& m_actions;
    QWidget* m_window;
    TfrmMyGift* m_myGifts = nullptr;
    TfrmGiveCheque* m_cheque = nullptr;
    TfrmGiveGroupGift* m_groupGift = nullptr;
    TfrmGiftAttachMessage* m_giftMessage = nullptr;
    TfrmWorldGiftProp* m_worldGift = nullptr;
    TfrmSimpleGift* m_simpleGift = nullptr;
};
