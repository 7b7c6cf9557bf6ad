// The room's side of the gift, seal and exchange dialogs over a mock engine:
// the quick gift sent and its chooser shown; the cheque, message and group
// dialogs opened for the right users and passing their requests to the
// engine; seals stamped and cleared; score exchanged by VIPs only.

#include "RoomGiftShop.h"
#include "AppPaths.h"
#include "Gbk.h"
#include "ImageList.h"
#include "MockEngine.h"
#include "ModalAnswer.h"
#include "RoomChat.h"
#include "RoomConnection.h"
#include "RoomGifts.h"
#include "RoomMics.h"
#include "RoomNotices.h"
#include "RoomSealShop.h"
#include "RoomSeals.h"
#include "RoomSink.h"
#include "RoomUsers.h"
#include "SealCatalogue.h"
#include "TByteLimitedEdit.h"
#include "TGiftIconList.h"
#include "TGiftPanel.h"
#include "TestSupport.h"
#include "TfrmClearSeal.h"
#include "TfrmExchangeMoney.h"
#include "TfrmGiftWithMessage.h"
#include "TfrmGiveCheque.h"
#include "TfrmGiveGroupGift.h"
#include "TfrmSeal.h"
#include "TfrmSimpleGift.h"
#include "TgSkarn.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using testing::_;
using testing::NiceMock;
using testing::StrEq;

namespace {

// Fixture for the gift shop tests. Members are built in declaration order, so the engine,
// connection, users, chat, mics, gifts and notices all exist before the sink that is handed
// references to them. The shop and data are declared last, so they are destroyed before everything
// they were given.
class GiftShop : public ::testing::Test
{
protected:
    // Runs once for the whole suite, before any fixture. SetUp reads GiftItem/gift.xml through
    // AppPaths, so every test fails early here if the installed files are not in place.
    static void SetUpTestSuite() { ASSERT_TRUE(TestSupport::installDist()); }
    void SetUp() override
    {
        // Set before connection.Create, which is built on MockEngine::factory. TearDown clears it
        // again, so a later test never sees this fixture's engine.
        MockEngine::next = {&engine};
        ASSERT_TRUE(connection.Create(&sink));
        data = std::make_unique<TgSkarn>();
        // The gift catalogue is read from the installed gift.xml. The cheque test then looks up
        // gift 403 in it by ID, so those IDs must exist in that file.
        data->gGiftInfoManager.Adopt(
            TGiftInfoManager::Read(AppPaths::appPath(QStringLiteral("GiftItem/gift.xml"))));
        // The shop is created only after data holds the catalogue, because it is given a reference
        // to *data.
        shop = std::make_unique<RoomGiftShop>(panel, *data, gifts, users, chat,
                                              connection.actions(), &window);
        // 10009 is also one of the three users entered just below; the group gift test relies on
        // exactly one of the three being left out of its rows.
        users.SetOwner(10009, 10003);
        // Each user enters with a GBK-encoded nickname of the form 用户<uid>. The cheque, world gift
        // and seal expectations compare against these same names.
        for (const int32_t uid : {10009, 10002, 10004})
            sink.OnUserEnter(uid, Gbk::encode(QStringLiteral("用户%1").arg(uid)).constData(), 1, 1,
                             100, 0, 0, 0, 0, 0, 0);
    }
    // The shop is released before the connection shuts down, so it is gone before the connection
    // it was given actions from.
    void TearDown() override
    {
        shop.reset();
        connection.Shutdown();
        MockEngine::next.clear();
    }

    // NiceMock lets engine calls the tests make no expectation about pass without warnings.
    NiceMock<MockEngine> engine;
    SealCatalogue seals;
    ImageList sealPictures{45, 22};
    RoomConnection connection{&MockEngine::factory};
    RoomUsers users{seals, sealPictures};
    RoomChat chat{{}, {}};
    RoomMics mics;
    RoomGifts gifts;
    RoomNotices notices;
    RoomSink sink{{connection, users, chat, mics, gifts, notices}};
    QWidget window;
    TGiftPanel panel;
    std::unique_ptr<TgSkarn> data;
    std::unique_ptr<RoomGiftShop> shop;
};

TEST_F(GiftShop, TheQuickGiftGoesAsChosenAndNeverToNobody)
{
    // Times(0) combined with the Verify call below checks that uid 0 sends nothing. Clearing the
    // expectation keeps it from applying to the send that follows.
    EXPECT_CALL(engine, SendGift(_, _, _, _, _)).Times(0);
    shop->SendQuickGift(0);
    testing::Mock::VerifyAndClearExpectations(&engine);

    data->gGiftInfoManager.SetQuickGiftID(104);
    data->gGiftInfoManager.SetQuickGiftCount(38);
    // The quick gift goes out with the ID and count set just above, 104 and 38, with an empty
    // message and 0 as the last argument.
    EXPECT_CALL(engine, SendGift(10002, 104, 38, StrEq(""), 0));
    shop->SendQuickGift(10002);

    shop->ShowSimpleGift({40, 50}); // no chooser: nothing
    // A chooser exists only once it is handed over with SetSimpleGift. After that, ShowSimpleGift
    // shows it at the given point, here (40, 50).
    TfrmSimpleGift chooser(data->gGiftInfoManager);
    shop->SetSimpleGift(&chooser);
    shop->ShowSimpleGift({40, 50});
    EXPECT_TRUE(chooser.isVisible());
    EXPECT_EQ(chooser.pos(), QPoint(40, 50));
}

TEST_F(GiftShop, TheChequeAndMessageDialogsSendForTheirReceiver)
{
    // The panel's signal, not a shop method, opens the cheque dialog. It carries gift 403 from the
    // catalogue.
    emit panel.OnGiveEventSpecial(10002, QStringLiteral("用户10002"),
                                  data->gGiftInfoManager.catalogue().find(403));
    TfrmGiveCheque* cheque = shop->cheque();
    ASSERT_NE(cheque, nullptr);
    EXPECT_TRUE(cheque->isVisible());
    EXPECT_EQ(cheque->lblReceiver->text(), QStringLiteral("(10002)用户10002"));
    // The expectation is set before the click because clicking OK is what sends the cheque. It
    // carries the amount typed, 60, with the confirm field holding the receiver's ID.
    EXPECT_CALL(engine, SendCheque(10002, 403, 60, _));
    cheque->edtAmount->setText(QStringLiteral("60"));
    cheque->edtConfirm->setText(QStringLiteral("10002"));
    cheque->btnOK->click();

    shop->ShowGiftMessage(10004, QStringLiteral("用户10004"));
    TfrmGiftAttachMessage* message = shop->giftMessage();
    ASSERT_NE(message, nullptr);
    // Sending from the message dialog sends gift 504 once, with the typed text as its message.
    EXPECT_CALL(engine, SendGift(10004, 504, 1, StrEq("hi"), 0));
    message->edtMessage->setText(QStringLiteral("hi"));
    message->btnSend->click();

    shop->ShowWorldGift(10004, QStringLiteral("用户10004"));
    // The world gift label puts the nickname first, "用户10004(10004)", the reverse of the cheque's
    // "(10002)用户10002".
    EXPECT_EQ(shop->worldGift()->lblUser->text(), QStringLiteral("用户10004(10004)"));
}

TEST_F(GiftShop, TheGroupDialogListsTheOthersAndFollowsTheRoom)
{
    emit panel.OnGiveGroupGift();
    TfrmGiveGroupGift* group = shop->groupGift();
    ASSERT_NE(group, nullptr);
    // Three users entered in SetUp but two rows, because one user is left out as oneself.
    ASSERT_EQ(group->rows().size(), 2) << "never oneself";
    // The dialog follows balance events after it opens; the first OnBalance argument, 1234,
    // becomes its userMoney.
    sink.OnBalance(1234, 5);
    EXPECT_EQ(group->userMoney(), 1234);
    // A user leaving the room drops out of the open dialog's rows, leaving only 10002.
    sink.OnUserLeave(10004);
    ASSERT_EQ(group->rows().size(), 1);
    EXPECT_EQ(group->rows()[0].user.UserID, 10002);
}

TEST_F(GiftShop, OnlyVipsExchangeScore)
{
    // This local list shadows the fixture's RoomNotices member for the rest of this test.
    QStringList notices;
    QObject::connect(&chat, &RoomChat::privateHtml, &window,
                     [&notices](const QString& html, bool) { notices << html; });
    // At level 100 the exchange is refused with a private notice asking to upgrade to VIP, and
    // nothing is sent.
    engine.myInfo.UserLevel = 100;
    EXPECT_CALL(engine, ExchangeScore(_)).Times(0);
    shop->ShowExchange();
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(notices[0].contains(QStringLiteral("请升级成VIP用户")));
    testing::Mock::VerifyAndClearExpectations(&engine);

    engine.myInfo.UserLevel = 1010;
    // The second OnBalance argument, 3000, is the score the dialog shows as "(3000)".
    sink.OnBalance(100, 3000);
    EXPECT_CALL(engine, ExchangeScore(1000));
    // The answer is registered before ShowExchange because the dialog is answered from inside that
    // call. It types 1000, so ExchangeScore(1000) is expected.
    AnswerModal<TfrmExchangeMoney>(&window, [](TfrmExchangeMoney* dialog) {
        EXPECT_EQ(dialog->lblScore->text(), QStringLiteral("(3000)"));
        dialog->edtAmount->setText(QStringLiteral("1000"));
        dialog->btnOK->click();
    });
    shop->ShowExchange();
}

TEST_F(GiftShop, SealsAreStampedAndClearedForThoseStillPresent)
{
    LoadSealCatalogue(data->sealList, data->imgSeal);
    // A local RoomSealShop that shadows the fixture's SealCatalogue named seals, built on the
    // catalogue loaded just above.
    RoomSealShop seals(*data, users, connection.actions(), &window);
    seals.ShowSeals(10002, QStringLiteral("用户10002"));
    TfrmSeal* dialog = seals.seals();
    ASSERT_NE(dialog, nullptr);
    // The click below uses the item's on-screen rectangle, so the dialog must be exposed first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    QListWidget* first = dialog->lvSeal[0];
    ASSERT_GT(first->count(), 0);
    // The key of the first seal in the first list is the one the click on item 0 is expected to
    // give.
    const int key = dialog->seal(0, 0)->Key;
    EXPECT_CALL(engine,
                GiveSeal(10002, key, StrEq(Gbk::encode(QStringLiteral("用户10002")).constData())));
    QTest::mouseClick(first->viewport(), Qt::LeftButton, {},
                      first->visualItemRect(first->item(0)).center());
    // Clearing here keeps the GiveSeal expectation separate from the three ClearSeal attempts that
    // follow.
    testing::Mock::VerifyAndClearExpectations(&engine);

    // Cancelled: nothing. Confirmed: the list's nickname. Gone meanwhile: nothing.
    EXPECT_CALL(engine,
                ClearSeal(10004, StrEq(Gbk::encode(QStringLiteral("用户10004")).constData())))
        .Times(1);
    AnswerModal<TfrmClearSeal>(&window, [](TfrmClearSeal* ask) { ask->btnCancel->click(); });
    seals.ClearSeal(10004);
    AnswerModal<TfrmClearSeal>(&window, [](TfrmClearSeal* ask) { ask->btnOK->click(); });
    seals.ClearSeal(10004);
    // Captures this to reach the fixture's sink. The user leaves while the question is still open,
    // so the confirmation finds them gone and sends nothing, keeping the total at the one call
    // expected.
    AnswerModal<TfrmClearSeal>(&window, [this](TfrmClearSeal* ask) {
        sink.OnUserLeave(10004);
        ask->btnOK->click();
    });
    seals.ClearSeal(10004);
}

} // namespace
