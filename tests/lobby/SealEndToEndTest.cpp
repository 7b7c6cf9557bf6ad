// Seals between room windows of the real program through a real
// tivano-server: a stamp from the user menu's dialog shows beside the user in
// every list and every room of the user until someone pays to clear it; the
// service refuses what the rules forbid when an engine asks directly, seals
// and exchanges alike.

#include "ModalAnswer.h"
#include "RoomSealShop.h"
#include "RoomUsers.h"
#include "RoomWindowFixture.h"
#include "SqliteStore.h"
#include "TGiftPanel.h"
#include "TframeChatView.h"
#include "TfrmClearSeal.h"
#include "TfrmSeal.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include <sqlite3.h>

#include <gtest/gtest.h>

namespace {

class SealWindows : public RoomWindow
{
protected:
    // The seal picture the room's list shows beside the user; -1 for none or
    // when the user is not listed.
    static int sealShown(TfrmRoom* room, int32_t uid)
    {
        const TUserListItem* user = room->users().FindUser(uid);
        return user ? user->SealImage : -1;
    }
    static void pressSeal(TfrmSeal* dialog, int row)
    {
        QListWidget* list = dialog->lvSeal[0];
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->item(row)).center());
    }
    // Waits until the peer was shown count lines holding the text.
    static bool shownTimes(const EngineClient& peer, const QString& text, int count)
    {
        return TestSupport::waitUntil(
            [&] {
                int shown = 0;
                for (const EngineEvent& line : peer.eventsNamed("OnShowMessage"))
                    shown += line.texts[0].contains(text) ? 1 : 0;
                return shown == count;
            },
            10000);
    }
    int32_t storedGold(int32_t account) const
    {
        SqliteStore store;
        return store.open(server.databasePath()) ? store.account(account)->gold : -1;
    }
};

TEST_F(SealWindows, AStampShowsEverywhereUntilItIsCleared)
{
    logIn("demo"); // 10001: 100,000 gold
    followRoomLink(1001);
    TfrmRoom* stamper = waitForRoom(1001);
    ASSERT_NE(stamper, nullptr);
    std::unique_ptr<TfrmRoom> sealed = enterSecondWindow(*data, server, 1001, 10002);
    std::unique_ptr<TfrmRoom> clearer = enterSecondWindow(*data, server, 1001, 10004); // 80,000
    std::unique_ptr<TfrmRoom> elsewhere = enterSecondWindow(*data, server, 1003, 10002);
    ASSERT_TRUE(sealed && clearer && elsewhere);
    const std::vector<TfrmRoom*> lists{stamper, sealed.get(), clearer.get(), elsewhere.get()};
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] {
            return stamper->users().FindUser(10002) && stamper->users().FindUser(10004) &&
                   clearer->users().FindUser(10002) && sealed->users().FindUser(10004) &&
                   elsewhere->users().FindUser(10002);
        },
        15000));

    QMenu* menu = openUserMenu(stamper, 10002);
    ASSERT_NE(menu, nullptr);
    EXPECT_FALSE(stamper->userMenu().miClearSeal->isEnabled());
    choose(menu, stamper->userMenu().miSeal);
    TfrmSeal* seals = stamper->sealShop().seals();
    ASSERT_NE(seals, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(seals));
    ASSERT_EQ(seals->seal(0, 0)->Key, 1101); // 爱心天使: 500 gold
    pressSeal(seals, 0);
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] {
            return std::all_of(lists.begin(), lists.end(),
                               [](TfrmRoom* room) { return sealShown(room, 10002) >= 0; }) &&
                   stamper->pnlGift->lblGold->text() == QStringLiteral("99500");
        },
        10000));
    EXPECT_EQ(storedGold(10001), 99500);

    menu = openUserMenu(stamper, 10002);
    ASSERT_NE(menu, nullptr);
    EXPECT_FALSE(stamper->userMenu().miSeal->isEnabled());
    EXPECT_TRUE(stamper->userMenu().miClearSeal->isEnabled());
    menu->close();

    // The dialog is still open: a second press is refused and costs nothing.
    ASSERT_TRUE(seals->isVisible());
    pressSeal(seals, 1);
    EXPECT_TRUE(TestSupport::waitUntil(
        [&] {
            return viewHolds(stamper->frameChatView->hcvPrivate,
                             QStringLiteral("对方已有印章，不能再盖。"));
        },
        10000));
    EXPECT_EQ(storedGold(10001), 99500);

    // Cancelled, nothing is sent: the answer to a later request comes with
    // the seal still on. Confirmed, it is cleared for 10,000.
    menu = openUserMenu(clearer.get(), 10002);
    ASSERT_NE(menu, nullptr);
    AnswerModal<TfrmClearSeal>(clearer.get(), [](TfrmClearSeal* ask) { ask->btnCancel->click(); });
    choose(menu, clearer->userMenu().miClearSeal);
    clearer->frameChatView->btnFavorites->click();
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] {
            return viewHolds(clearer->frameChatView->hcvPrivate,
                             QStringLiteral("已将本房间加入您的收藏。"));
        },
        10000));
    EXPECT_GE(sealShown(clearer.get(), 10002), 0);
    EXPECT_EQ(storedGold(10004), 80000);
    menu = openUserMenu(clearer.get(), 10002);
    ASSERT_NE(menu, nullptr);
    AnswerModal<TfrmClearSeal>(clearer.get(), [](TfrmClearSeal* ask) { ask->btnOK->click(); });
    choose(menu, clearer->userMenu().miClearSeal);
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] {
            return std::all_of(lists.begin(), lists.end(),
                               [](TfrmRoom* room) { return sealShown(room, 10002) < 0; }) &&
                   clearer->pnlGift->lblGold->text() == QStringLiteral("70000");
        },
        10000));
    EXPECT_EQ(storedGold(10004), 70000);
}

// Engines asking what the menu would not offer: each refused with its notice
// and nothing charged.
TEST_F(SealWindows, TheServiceRefusesWhatTheRulesForbid)
{
    EngineClient stamper;
    EngineClient guest;
    enterPeer(stamper, 10001);
    enterPeer(guest, 10016); // no gold
    IClientEngine* engine = stamper.engine();
    const QByteArray nick = Gbk::encode(QStringLiteral("随便"));
    engine->GiveSeal(10001, 1999, nick.constData());
    EXPECT_TRUE(lineHolding(stamper, QStringLiteral("该印章不存在。")));
    engine->GiveSeal(10009, 1101, nick.constData()); // not in the room
    EXPECT_TRUE(lineHolding(stamper, QStringLiteral("对方不在房间中。")));
    engine->ClearSeal(10016, nick.constData());
    EXPECT_TRUE(lineHolding(stamper, QStringLiteral("对方没有印章。")));
    guest.engine()->GiveSeal(10001, 1101, nick.constData());
    EXPECT_TRUE(lineHolding(guest, QStringLiteral("您的金币不足")));
    EXPECT_FALSE(stamper.has("OnSealChanged"));

    engine->GiveSeal(10016, 1101, nick.constData());
    ASSERT_TRUE(guest.waitFor("OnSealChanged"));
    EXPECT_EQ(guest.eventsNamed("OnSealChanged").front().numbers,
              (std::vector<int64_t>{10016, 1101}));
    engine->GiveSeal(10016, 1102, nick.constData());
    EXPECT_TRUE(lineHolding(stamper, QStringLiteral("对方已有印章，不能再盖。")));
    guest.engine()->ClearSeal(10016, nick.constData()); // oneself, without the 10,000
    EXPECT_TRUE(shownTimes(guest, QStringLiteral("您的金币不足"), 2));
    EXPECT_EQ(storedGold(10001), 99500);

    // Those the sender may not see are not there.
    EngineClient hidden;
    hidden.createInstance();
    hidden.enter(1001, 10006, {}, 0, {}, true); // a patrol manager, hidden
    ASSERT_TRUE(hidden.waitFor("OnRoomEntered"));
    engine->GiveSeal(10006, 1101, nick.constData());
    engine->ClearSeal(10006, nick.constData());
    EXPECT_TRUE(shownTimes(stamper, QStringLiteral("对方不在房间中。"), 3)) << "10009 above too";
    EXPECT_FALSE(hidden.has("OnSealChanged"));
    EXPECT_EQ(storedGold(10001), 99500);
}

// A VIP's exchanges out of bounds, asked directly: each refused, nothing moved.
TEST_F(SealWindows, TheServiceRefusesExchangesOutOfBounds)
{
    EngineClient vip;
    enterPeer(vip, 10005); // 200,000 gold, 3,000 score
    vip.engine()->ExchangeScore(999);
    EXPECT_TRUE(lineHolding(vip, QStringLiteral("积分大于1000才能兑换！")));
    vip.engine()->ExchangeScore(3002);
    EXPECT_TRUE(lineHolding(vip, QStringLiteral("兑换的积分不能超过现有礼品积分！")));
    // The gold carried at the top: nothing more may come in.
    sqlite3* handle = nullptr;
    ASSERT_EQ(sqlite3_open(server.databasePath().toUtf8().constData(), &handle), SQLITE_OK);
    sqlite3_busy_timeout(handle, 5000);
    ASSERT_EQ(sqlite3_exec(handle, "UPDATE accounts SET gold = 2147483000 WHERE number = 10005",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(handle);
    vip.engine()->ExchangeScore(2000);
    EXPECT_TRUE(lineHolding(vip, QStringLiteral("您的金币已达上限，不能再兑换。")));
    SqliteStore store;
    ASSERT_TRUE(store.open(server.databasePath()));
    EXPECT_EQ(store.account(10005)->score, 3000);
}

} // namespace
