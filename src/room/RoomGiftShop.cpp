/*
 * Connects the room's gift panel to the users, the gift balances and the engine actions, and opens
 * the gift dialogs. The panel is filled from the catalogue at once, or when the catalogue reports
 * that it has loaded. Leaving users, renamed users and balance changes are passed to the panel,
 * and to the group-gift dialog once it exists. Each gift ends in a RoomActions call: SendGift,
 * SendCheque or ExchangeScore. The cheque, group-gift, message, world-gift and my-gift dialogs are
 * made on first use as children of the room window, and are then reused.
 */
#include "RoomGiftShop.h"

#include "RoomActions.h"
#include "RoomChat.h"
#include "RoomGifts.h"
#include "RoomUsers.h"
#include "SendGate.h"
#include "TGiftInfoManager.h"
#include "TGiftPanel.h"
#include "TfrmExchangeMoney.h"
#include "TfrmGiftWithMessage.h"
#include "TfrmGiveCheque.h"
#include "TfrmGiveGroupGift.h"
#include "TfrmMyGift.h"
#include "TfrmSimpleGift.h"
#include "TgSkarn.h"
#include "UserRights.h"

RoomGiftShop::RoomGiftShop(TGiftPanel& panel, TgSkarn& data, RoomGifts& gifts, RoomUsers& users,
                           RoomChat& chat, RoomActions& actions, QWidget* window)
    : QObject(window), m_panel(panel), m_data(data), m_gifts(gifts), m_users(users), m_chat(chat),
      m_actions(actions), m_window(window)
{
    // If the catalogue is not loaded yet, filling the panel waits for its catalogueLoaded signal.
    const TGiftInfoManager& catalogue = data.gGiftInfoManager;
    if (catalogue.loaded())
        fillPanel();
    else
        connect(&catalogue, &TGiftInfoManager::catalogueLoaded, this, &RoomGiftShop::fillPanel);
    connect(&users, &RoomUsers::userLeft, &panel, &TGiftPanel::RemoveReceiver);
    connect(&users, &RoomUsers::nickNameChanged, &panel, &TGiftPanel::RenameReceiver);
    connect(&gifts, &RoomGifts::balancesChanged, &panel, &TGiftPanel::SetBalance);
    connect(&panel, &TGiftPanel::OnGiveGift, this, &RoomGiftShop::sendGift);
    connect(&panel, &TGiftPanel::OnGiveEventSpecial, this,
            [this](int32_t uid, const QString& nickName, const GiftEntry* gift) {
                ShowCheque(uid, nickName, *gift);
            });
    connect(&panel, &TGiftPanel::OnGiveGroupGift, this, &RoomGiftShop::ShowGroupGift);
    // The group-gift dialog exists only after its first opening, so earlier departures have
    // nothing to remove.
    connect(&users, &RoomUsers::userLeft, this, [this](int32_t uid) {
        if (m_groupGift)
            m_groupGift->RemoveUser(uid);
    });
    // Only the gold balance from the signal is used; the score is dropped here.
    connect(&gifts, &RoomGifts::balancesChanged, this, [this](int32_t gold) {
        if (m_groupGift)
            m_groupGift->setUserMoney(gold);
    });
    connect(&panel, &TGiftPanel::OnExchange, this, &RoomGiftShop::ShowExchange);
    connect(&panel, &TGiftPanel::OnMyGift, this, &RoomGiftShop::ShowMyGifts);
    // A gift arriving while the window shows is in it at once.
    connect(&gifts, &RoomGifts::statisticChanged, this, [this] {
        // A hidden or never-made window is not refilled; it gets the new data when it is next
        // shown.
        if (m_myGifts && m_myGifts->isVisible())
            ShowMyGifts();
    });
}

void RoomGiftShop::fillPanel()
{
    m_panel.LoadGifts(m_data.gGiftInfoManager.catalogue(), m_data.gGiftInfoManager.Pictures());
}

void RoomGiftShop::sendGift(int32_t to, int32_t gift, int32_t count)
{
    // A plain panel gift: no message, and false for the flag that world gifts set to true.
    m_actions.SendGift(to, gift, count, QString(), false);
}

void RoomGiftShop::ShowExchange()
{
    // Non-VIP users get the notice as a system message, and no dialog is made.
    if (!IsVip(m_actions.MyInfo().userLevel)) {
        m_chat.SystemMessage(VipNotice());
        return;
    }
    // Made for each opening; it frees itself when closed.
    auto* exchange = new TfrmExchangeMoney(m_window);
    connect(exchange, &TfrmExchangeMoney::OnExchangeConfirmed, this,
            [this](int32_t amount) { m_actions.ExchangeScore(amount); });
    exchange->ShowExchange(m_gifts.score());
}

void RoomGiftShop::ShowCheque(int32_t uid, const QString& nickName, const GiftEntry& gift)
{
    if (!m_cheque) {
        // Created and connected only once, so repeated openings never add a second
        // OnChequeConfirmed connection that would send the cheque twice.
        m_cheque = new TfrmGiveCheque(m_window);
        connect(m_cheque, &TfrmGiveCheque::OnChequeConfirmed, this,
                [this](int32_t to, int32_t gift, int32_t amount, const QString& nick) {
                    m_actions.SendCheque(to, gift, amount, nick);
                });
    }
    // Only the gift's id reaches the dialog; it sends that id back through OnChequeConfirmed.
    m_cheque->SetCheque(uid, gift.id, nickName);
    m_cheque->show();
    m_cheque->raise();
}

void RoomGiftShop::ShowGroupGift()
{
    if (!m_groupGift) {
        m_groupGift = new TfrmGiveGroupGift(m_data.gGiftInfoManager, m_window);
        connect(m_groupGift, &TfrmGiveGroupGift::OnGiveGroupGift, this, &RoomGiftShop::sendGift);
    }
    // A gift to oneself is refused: the own user gets no row.
    QList<TUserListItem> others;
    // Example: users 7 and 9 with own id 7 leave only user 9 in the list.
    for (const auto& user : m_users.users()) {
        if (user->UserID != m_users.ownId())
            others << *user;
    }
    // The dialog is refilled on every opening, with the current user list and the current gold as
    // the money available.
    m_groupGift->SetUsers(m_data.imgLstUserOrder, others, m_gifts.gold());
    m_groupGift->show();
    m_groupGift->raise();
}

void RoomGiftShop::ShowGiftMessage(int32_t uid, const QString& nickName)
{
    if (!m_giftMessage) {
        m_giftMessage = new TfrmGiftAttachMessage(m_data.gGiftInfoManager, m_window);
        connect(m_giftMessage, &TfrmGiftWithMessage::OnSendWithMessage, this,
                [this](int32_t to, int32_t gift, int32_t count, const QString& message) {
                    m_actions.SendGift(to, gift, count, message, false);
                });
    }
    m_giftMessage->SetReceiver(uid, nickName);
    m_giftMessage->show();
    m_giftMessage->raise();
}

void RoomGiftShop::ShowWorldGift(int32_t uid, const QString& nickName)
{
    if (!m_worldGift) {
        m_worldGift = new TfrmWorldGiftProp(m_data.gWorldGiftInfoManager, m_window);
        connect(m_worldGift, &TfrmGiftWithMessage::OnSendWithMessage, this,
                [this](int32_t to, int32_t gift, int32_t count, const QString& message) {
                    // Same as the message dialog, except that true marks the gift as a world gift.
                    m_actions.SendGift(to, gift, count, message, true);
                });
    }
    m_worldGift->SetReceiver(uid, nickName);
    m_worldGift->show();
    m_worldGift->raise();
}

void RoomGiftShop::ShowSimpleGift(const QPoint& topLeft)
{
    // Nothing happens until the program has given a chooser through SetSimpleGift.
    if (m_simpleGift)
        m_simpleGift->ShowAt(topLeft);
}

void RoomGiftShop::SendQuickGift(int32_t uid)
{
    const int gift = m_data.gGiftInfoManager.QuickGiftID();
    // Nothing is sent when either the receiver or the catalogue's quick gift id is 0; the count
    // also comes from the catalogue.
    if (uid != 0 && gift != 0)
        sendGift(uid, gift, m_data.gGiftInfoManager.QuickGiftCount());
}

void RoomGiftShop::ChooseReceiver(int32_t uid, const QString& nickName)
{
    // Ids of zero or below and the own id are ignored.
    if (uid > 0 && uid != m_users.ownId())
        m_panel.AddReceiver(uid, nickName);
}

void RoomGiftShop::ShowMyGifts()
{
    // With no gifts sent or received, only a notice appears, and the window is not made.
    if (m_gifts.statistic().isEmpty()) {
        m_chat.ChatFrameNotice(QStringLiteral("您没有发送过礼物，也没有收到过礼物。"));
        return;
    }
    if (!m_myGifts)
        m_myGifts = new TfrmMyGift(m_window, false);
    m_myGifts->ShowStatistic(m_gifts.statistic());
    m_myGifts->show();
    m_myGifts->raise();
}
