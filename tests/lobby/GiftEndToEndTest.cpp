// Gifts between room windows of the real program through a real
// tivano-server: the panel's click moves the price in the store and in both
// panels, both parties list the gift under "我的礼物", a bystander sees the
// line and may relay it, masks 3 and 5 hide the line and the prompt, and
// what cannot be paid moves nothing.

#include "RoomGiftShop.h"
#include "RoomWindowFixture.h"
#include "SqliteStore.h"
#include "TGiftPanel.h"
#include "THtmlChatView.h"
#include "TMaskOffSet.h"
#include "TframeChatView.h"
#include "TfrmMyGift.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QTabWidget>
#include <QTreeWidget>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

using GiftWindows = RoomWindow;

// Clicks the gift with the number on its tab of the panel.
bool clickGift(TGiftPanel* panel, int gift)
{
    for (int tab = 0; tab < 6; ++tab) {
        QListWidget* list = panel->lvGift[tab];
        for (int row = 0; row < list->count(); ++row) {
            const auto* entry = static_cast<const GiftEntry*>(
                list->item(row)->data(Qt::UserRole).value<const void*>());
            if (entry->id != gift)
                continue;
            panel->pcGift->setCurrentIndex(tab);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                              list->visualItemRect(list->item(row)).center());
            return true;
        }
    }
    return false;
}

TfrmMyGift* shownMyGifts()
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* found = qobject_cast<TfrmMyGift*>(window); found && found->isVisible())
            return found;
    }
    return nullptr;
}

TEST_F(GiftWindows, AGiftFromThePanelMovesItsPriceAndEveryWindowFollows)
{
    logIn("vip"); // 10005: 200000 gold
    followRoomLink(1001);
    TfrmRoom* giver = waitForRoom(1001);
    ASSERT_NE(giver, nullptr);
    std::unique_ptr<TfrmRoom> taker = enterSecondWindow(*data, server, 1001, 10002);
    std::unique_ptr<TfrmRoom> manager = enterSecondWindow(*data, server, 1001, 10004);
    ASSERT_TRUE(taker && manager);
    const std::vector<TfrmRoom*> windows{giver, taker.get(), manager.get()};
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] {
            return std::all_of(windows.begin(), windows.end(),
                               [](TfrmRoom* w) { return w->users().users().size() == 3; }) &&
                   giver->pnlGift->lvGift[0]->count() > 0;
        },
        15000));

    emit giver->pnlUserList->OnSelectUserToGift(10002, QStringLiteral("演示用户二"));
    EXPECT_EQ(giver->pnlGift->receiver(), 10002);
    emit giver->pnlUserList->OnSelectUserToGift(10005, QStringLiteral("蓝钻会员"));
    EXPECT_EQ(giver->pnlGift->cbbReceiver->count(), 1) << "never oneself";
    giver->pnlGift->cbbCount->setEditText(QStringLiteral("520(我爱你)"));
    ASSERT_TRUE(clickGift(giver->pnlGift, 101)); // 玫瑰, 10 gold: 5200
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] { return viewHolds(manager->frameChatView->hcvPublic, QStringLiteral("520朵玫瑰")); },
        10000));
    ASSERT_TRUE(clickGift(giver->pnlGift, 401)); // 金条, a gold gift: 1000 gold
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] {
            return taker->pnlGift->lblGold->text() == QStringLiteral("101000") &&
                   giver->pnlGift->lblGold->text() == QStringLiteral("193800");
        },
        10000));
    EXPECT_EQ(taker->pnlGift->lblScore->text(), QStringLiteral("7200"));
    {
        SqliteStore store;
        ASSERT_TRUE(store.open(server.databasePath()));
        EXPECT_EQ(store.account(10005)->gold, 193800);
        EXPECT_EQ(store.account(10002)->gold, 101000);
        EXPECT_EQ(store.account(10002)->score, 7200);
    }
    // The bystander (rank 30) may relay the line and keeps no record of it.
    EXPECT_TRUE(viewHolds(manager->frameChatView->hcvPublic, QStringLiteral("[转播]")));
    EXPECT_FALSE(viewHolds(giver->frameChatView->hcvPublic, QStringLiteral("[转播]")));
    EXPECT_TRUE(manager->gifts().statistic().isEmpty());
    EXPECT_TRUE(viewHolds(taker->frameChatView->hcvPrivate, QStringLiteral("送给您")));

    // "消费明细": the giver's sent gifts, the taker's received ones.
    giver->giftShop().ShowMyGifts();
    ASSERT_NE(giver->giftShop().myGifts(), nullptr);
    EXPECT_EQ(giver->giftShop().myGifts()->lvSend->topLevelItemCount(), 3) << "two rows, a total";
    taker->giftShop().ShowMyGifts();
    QTreeWidget* received = taker->giftShop().myGifts()->lvReceive;
    ASSERT_EQ(received->topLevelItemCount(), 3);
    EXPECT_EQ(received->topLevelItem(1)->text(0), QStringLiteral("金条"));
    EXPECT_EQ(received->topLevelItem(1)->text(3), QStringLiteral("1000")) << "得到金币";
    manager->giftShop().ShowMyGifts();
    EXPECT_TRUE(viewHolds(manager->frameChatView->hcvPrivate,
                          QStringLiteral("您没有发送过礼物，也没有收到过礼物。")));

    // The receiver's prompt follows its mask.
    TMaskOffSet::instance().SetMasked(5, true);
    taker->frameChatView->hcvPrivate->Clear();
    ASSERT_TRUE(clickGift(giver->pnlGift, 101));
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] {
            const TGiftStatItem* roses = taker->gifts().statistic().GetItem(0, true);
            return roses && roses->Count == 521;
        },
        10000));
    EXPECT_FALSE(viewHolds(taker->frameChatView->hcvPrivate, QStringLiteral("送给您")));
    TMaskOffSet::instance().SetMasked(5, false);

    // Mask 3 keeps gift lines out of the public view; the parties' records still come.
    TMaskOffSet::instance().SetMasked(3, true);
    manager->frameChatView->hcvPublic->Clear();
    ASSERT_TRUE(clickGift(giver->pnlGift, 101));
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] {
            const TGiftStatItem* roses = taker->gifts().statistic().GetItem(0, true);
            return roses && roses->Count == 522;
        },
        10000));
    TMaskOffSet::instance().SetMasked(3, false);
    // A line after it, on the same ordered channel, shows the masked one was handled.
    ASSERT_TRUE(clickGift(giver->pnlGift, 102));
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] { return viewHolds(manager->frameChatView->hcvPublic, QStringLiteral("巧克力")); },
        10000));
    EXPECT_FALSE(viewHolds(manager->frameChatView->hcvPublic, QStringLiteral("玫瑰")));

    // What cannot be paid moves nothing.
    giver->pnlGift->cbbCount->setEditText(QStringLiteral("999999"));
    ASSERT_TRUE(clickGift(giver->pnlGift, 503));
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] {
            return viewHolds(giver->frameChatView->hcvPrivate,
                             QStringLiteral("您的金币不足，请先充值！"));
        },
        10000));
    {
        SqliteStore store;
        ASSERT_TRUE(store.open(server.databasePath()));
        EXPECT_EQ(store.account(10005)->gold, 193730);
    }

    // Closing the room shows its gifts in the hall's window.
    giver->close();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return shownMyGifts() != nullptr; }, 10000));
}

} // namespace
