// The gift dialogs between room windows of the real program through a real
// tivano-server: a cheque held until its number is confirmed, a message gift
// read as text, a group gift to three users and one that stops when the gold
// does, a world gift's tip in another room, and lucky wins from a fixed draw;
// each mask hides what it names.

#include "GiftRules.h"
#include "RoomGiftShop.h"
#include "RoomGifts.h"
#include "RoomWindowFixture.h"
#include "SqliteStore.h"
#include "TByteLimitedEdit.h"
#include "TGiftIconList.h"
#include "TGiftPanel.h"
#include "TMaskOffSet.h"
#include "TframeChatView.h"
#include "TfrmGiftWithMessage.h"
#include "TfrmGiveCheque.h"
#include "TfrmGiveGroupGift.h"
#include "TfrmMyGift.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <utility>

namespace {

// A seed whose first two lucky draws both win.
uint64_t twiceWinningSeed()
{
    for (uint64_t seed = 1;; ++seed) {
        LuckyDraw draw(seed);
        if (draw.draw() > 0 && draw.draw() > 0)
            return seed;
    }
}

class GiftDialogWindows : public RoomWindow
{
protected:
    QStringList serverArguments() const override
    {
        return {QStringLiteral("--lucky-seed"), QString::number(twiceWinningSeed())};
    }
    int64_t storedGold(int32_t account)
    {
        SqliteStore store;
        return store.open(server.databasePath()) ? store.account(account)->gold : -1;
    }
    static int linesWith(THtmlChatView* view, const QString& text)
    {
        return static_cast<int>(view->toPlainText().count(text));
    }
    // The row of a "我的礼物" list whose first column is the name.
    static const QTreeWidgetItem* rowNamed(const QTreeWidget* list, const QString& name)
    {
        for (int row = 0; row < list->topLevelItemCount(); ++row) {
            if (list->topLevelItem(row)->text(0) == name)
                return list->topLevelItem(row);
        }
        return nullptr;
    }
};

TEST_F(GiftDialogWindows, ChequesMessagesGroupWorldAndLuckyGifts)
{
    logIn("rich"); // 10009: 5,000,000 gold
    followRoomLink(1001);
    TfrmRoom* giver = waitForRoom(1001);
    ASSERT_NE(giver, nullptr);
    std::unique_ptr<TfrmRoom> taker = enterSecondWindow(*data, server, 1001, 10001);
    std::unique_ptr<TfrmRoom> manager = enterSecondWindow(*data, server, 1001, 10004);
    std::unique_ptr<TfrmRoom> elsewhere = enterSecondWindow(*data, server, 1003, 10005);
    EngineClient peer;
    enterPeer(peer, 10002);
    ASSERT_TRUE(taker && manager && elsewhere);
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] {
            return giver->users().users().size() == 4 && elsewhere->isVisible() &&
                   giver->pnlGift->lvGift[0]->count() > 0;
        },
        15000));
    int64_t gold = 5000000;

    // The cheque: held without the receiver's number, sent with it.
    const GiftEntry* chequeGift = data->gGiftInfoManager.catalogue().find(403);
    ASSERT_NE(chequeGift, nullptr);
    giver->giftShop().ShowCheque(10001, QStringLiteral("演示用户"), *chequeGift);
    TfrmGiveCheque* cheque = giver->giftShop().cheque();
    ASSERT_NE(cheque, nullptr);
    cheque->btnOK->click();
    EXPECT_EQ(cheque->lblHint->text(), QStringLiteral("提示：请重新输入确认ID"));
    cheque->edtConfirm->setText(QStringLiteral("10001"));
    cheque->btnOK->click();
    gold -= 500000;
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] {
            return taker->pnlGift->lblGold->text() == QStringLiteral("600000") &&
                   giver->pnlGift->lblGold->text() == QString::number(gold);
        },
        10000));
    EXPECT_EQ(storedGold(10009), gold);
    EXPECT_EQ(storedGold(10001), 600000);
    taker->giftShop().ShowMyGifts();
    const QTreeWidgetItem* received = rowNamed(taker->giftShop().myGifts()->lvReceive, "支票");
    ASSERT_NE(received, nullptr);
    EXPECT_EQ(received->text(3), QStringLiteral("500000")) << "得到金币";
    giver->giftShop().ShowMyGifts();
    EXPECT_NE(rowNamed(giver->giftShop().myGifts()->lvSend, "支票"), nullptr);
    EXPECT_TRUE(viewHolds(manager->frameChatView->hcvPublic, QStringLiteral("(50万金币)")));

    // A message gift: the bystander reads the message as text, filtered.
    giver->giftShop().ShowGiftMessage(10004, QStringLiteral("演示管理"));
    TfrmGiftAttachMessage* message = giver->giftShop().giftMessage();
    ASSERT_NE(message, nullptr);
    ASSERT_EQ(message->lvGift->selectedGift()->id, 504); // 留言花篮, 520
    message->edtMessage->setText(QStringLiteral("<b>hi</b> fuck"));
    message->btnSend->click();
    gold -= 520;
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] {
            return viewHolds(manager->frameChatView->hcvPublic,
                             QStringLiteral("赠言：<b>hi</b> ***"));
        },
        10000));

    // The group gift: ten love letters (100 gold) to the three others.
    giver->giftShop().ShowGroupGift();
    TfrmGiveGroupGift* group = giver->giftShop().groupGift();
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->rows().size(), 3) << "never oneself";
    group->cbAll->click();
    group->cbbGift->setCurrentIndex(group->cbbGift->findText(QStringLiteral("情书")));
    group->cbbCount->setEditText(QStringLiteral("10"));
    EXPECT_EQ(group->lblTotal->text(), QStringLiteral("3000"));
    group->btnSend->click();
    gold -= 3000;
    ASSERT_TRUE(peer.waitFor("OnGift"));
    // Three records of ten, one for each receiver.
    const auto sentLetters = [&] {
        std::pair<int, int64_t> linesAndCount;
        const TGiftStatistic& sent = giver->gifts().statistic();
        for (int i = 0; i < sent.ItemCount(false); ++i) {
            if (sent.GetItem(i, false)->GiftID == 103)
                linesAndCount = {linesAndCount.first + 1,
                                 linesAndCount.second + sent.GetItem(i, false)->Count};
        }
        return linesAndCount;
    };
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] {
            return sentLetters() == std::pair<int, int64_t>{3, 30};
        },
        10000));
    for (TfrmRoom* receiver : {taker.get(), manager.get()})
        EXPECT_TRUE(TestSupport::waitUntil(
            [&] {
                return viewHolds(receiver->frameChatView->hcvPrivate, QStringLiteral("10封情书"));
            },
            10000));
    // Gold for two requests only: the third does not go.
    group->setUserMoney(2000);
    group->btnSend->click();
    gold -= 2000;
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] { return giver->pnlGift->lblGold->text() == QString::number(gold); }, 10000));
    EXPECT_EQ(storedGold(10009), gold);

    // World gifts: the tip reaches the window in room 1003, unless mask 4 hides it.
    const auto worldGift = [&](int row, int price) {
        giver->giftShop().ShowWorldGift(10001, QStringLiteral("演示用户"));
        TfrmWorldGiftProp* world = giver->giftShop().worldGift();
        world->lvGift->setCurrentRow(row);
        world->btnSend->click();
        gold -= price;
    };
    worldGift(1, 2000); // 全服喇叭花
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] { return linesWith(elsewhere->ChatHorn, QStringLiteral("【世界道具】")) == 1; },
        10000));
    EXPECT_TRUE(viewHolds(elsewhere->ChatHorn, QStringLiteral("在1001房间送给")));
    TMaskOffSet::instance().SetMasked(4, true);
    worldGift(0, 10000); // 世界烟花
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] { return giver->pnlGift->lblGold->text() == QString::number(gold); }, 10000));
    // The tips come in order on one channel: once the next shows, the masked one was handled.
    QCoreApplication::processEvents();
    TMaskOffSet::instance().SetMasked(4, false);
    worldGift(2, 50000); // 世界之星
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] { return viewHolds(elsewhere->ChatHorn, QStringLiteral("世界之星")); }, 10000));
    EXPECT_FALSE(viewHolds(elsewhere->ChatHorn, QStringLiteral("世界烟花")))
        << "the masked tip was not shown";

    // Lucky gifts from the fixed draw: both win; mask 9 hides the second.
    LuckyDraw draw(twiceWinningSeed());
    const int first = draw.draw();
    const int second = draw.draw();
    giver->pnlGift->AddReceiver(10001, QStringLiteral("演示用户"));
    giver->pnlGift->cbbCount->setEditText(QStringLiteral("1"));
    giver->pnlGift->OnGiveGift(10001, 602, 1); // 四叶草, 100
    gold += -100 + first * 100;
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] { return linesWith(giver->frameChatView->hcvPublic, QStringLiteral("倍大奖")) == 1; },
        10000));
    TMaskOffSet::instance().SetMasked(9, true);
    giver->pnlGift->OnGiveGift(10001, 602, 1);
    gold += -100 + second * 100;
    // A later gift's line comes after the masked win on the same channel.
    giver->pnlGift->OnGiveGift(10001, 304, 7); // 番茄, 1
    gold -= 7;
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] { return viewHolds(giver->frameChatView->hcvPublic, QStringLiteral("7个番茄")); },
        10000));
    TMaskOffSet::instance().SetMasked(9, false);
    EXPECT_EQ(linesWith(giver->frameChatView->hcvPublic, QStringLiteral("倍大奖")), 1);
    EXPECT_EQ(storedGold(10009), gold);
}

} // namespace
