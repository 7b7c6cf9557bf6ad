// Score traded for gold between the room window and a real tivano-server:
// a VIP's exchange moves both balances in the store and the panel; a user
// below VIP gets the notice, and the service refuses a direct request from
// such a user or a guest.
// "充值" opens the recharge page for the room's agent.

#include "ModalAnswer.h"
#include "RecordingLauncher.h"
#include "RoomGiftShop.h"
#include "RoomWindowFixture.h"
#include "SqliteStore.h"
#include "TGiftPanel.h"
#include "TframeChatView.h"
#include "TfrmExchangeMoney.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

using ExchangeWindows = RoomWindow;

TEST_F(ExchangeWindows, AVipTradesScoreForGoldAndOthersAreRefused)
{
    logIn("vip"); // 10005: 200,000 gold, 3,000 score
    followRoomLink(1001);
    TfrmRoom* vip = waitForRoom(1001);
    ASSERT_NE(vip, nullptr);
    std::unique_ptr<TfrmRoom> plain = enterSecondWindow(*data, server, 1001, 10001);
    // In another room: the guest's peer below enters room 1001.
    std::unique_ptr<TfrmRoom> guestWindow = enterSecondWindow(*data, server, 1003, 10016);
    ASSERT_TRUE(plain && guestWindow);
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] {
            return vip->pnlGift->lblScore->text() == QStringLiteral("3000") && plain->isVisible() &&
                   guestWindow->isVisible();
        },
        15000));

    AnswerModal<TfrmExchangeMoney>(vip, [](TfrmExchangeMoney* dialog) {
        dialog->edtAmount->setText(QStringLiteral("1000"));
        dialog->btnOK->click();
    });
    // The panel's "积分兑换" link, as a click on it reports it.
    emit vip->pnlGift->lblExchange->linkActivated(QString());
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] {
            return vip->pnlGift->lblScore->text() == QStringLiteral("2000") &&
                   vip->pnlGift->lblGold->text() == QStringLiteral("200500");
        },
        10000));
    {
        SqliteStore store;
        ASSERT_TRUE(store.open(server.databasePath()));
        EXPECT_EQ(store.account(10005)->score, 2000);
        EXPECT_EQ(store.account(10005)->gold, 200500);
    }
    EXPECT_TRUE(TestSupport::waitUntil(
        [&] {
            return viewHolds(vip->frameChatView->hcvPrivate,
                             QStringLiteral("兑换成功：您用1000积分兑换了500金币。"));
        },
        10000));

    // Below VIP: the notice, and a request sent anyway is refused.
    for (TfrmRoom* below : {plain.get(), guestWindow.get()}) {
        emit below->pnlGift->lblExchange->linkActivated(QString());
        EXPECT_TRUE(viewHolds(below->frameChatView->hcvPrivate, QStringLiteral("请升级成VIP用户")));
    }
    EngineClient peer;
    enterPeer(peer, 10002);
    EngineClient guest;
    enterPeer(guest, 10016);
    for (EngineClient* below : {&peer, &guest}) {
        below->engine()->ExchangeScore(1000);
        EXPECT_TRUE(lineHolding(*below, QStringLiteral("注册用户暂时无法使用此功能")).has_value());
    }
    SqliteStore store;
    ASSERT_TRUE(store.open(server.databasePath()));
    EXPECT_EQ(store.account(10002)->score, 2000);
}

TEST_F(ExchangeWindows, RechargeOpensThePageForTheRoomsAgent)
{
    logIn("demo");
    followRoomLink(1001); // owned by 10003
    TfrmRoom* room = waitForRoom(1001);
    ASSERT_NE(room, nullptr);
    RecordingLauncher launcher;
    QTest::mouseClick(room->btnAddCards, Qt::LeftButton);
    EXPECT_EQ(launcher.opened, QStringList{server.webBase() + "/recharge?agentID=10003"});
}

} // namespace
