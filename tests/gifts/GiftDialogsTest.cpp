// The gift dialogs as a user meets them: the message and world-gift dialogs,
// the cheque, the quick gift and the group gift, each from a small catalogue.

#include "GiftDialogRules.h"
#include "ImageList.h"
#include "TByteLimitedEdit.h"
#include "TGiftIconList.h"
#include "TGiftInfoManager.h"
#include "TGiftQuantityBox.h"
#include "TfrmGiftWithMessage.h"
#include "TfrmGiveCheque.h"
#include "TfrmGiveGroupGift.h"
#include "TfrmSimpleGift.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// A catalogue of the gifts, read and handed over as the loader does.
void load(TGiftInfoManager& manager, const QTemporaryDir& folder, const QString& gifts)
{
    const QString path = folder.filePath(QStringLiteral("gift.xml"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QStringLiteral("<gifts>%1</gifts>").arg(gifts).toUtf8());
    file.close();
    manager.Adopt(TGiftInfoManager::Read(path));
}

const QString Catalogue =
    QStringLiteral("<group id=\"1\"><gift id=\"101\" name=\"玫瑰\" value=\"10\" simple=\"1\"/>"
                   "<gift id=\"102\" name=\"巧克力\" value=\"100\" simple=\"1\"/>"
                   "<gift id=\"103\" name=\"福字\" value=\"0\"/></group>"
                   "<group id=\"4\"><gift id=\"403\" name=\"支票\" type=\"5\"/></group>"
                   "<group id=\"5\"><gift id=\"501\" name=\"告白\" type=\"4\" value=\"100\"/>"
                   "<gift id=\"502\" name=\"普通\" type=\"1\" value=\"5\"/>"
                   "<gift id=\"503\" name=\"情话\" type=\"4\" value=\"0\" simple=\"1\"/>"
                   "<gift id=\"505\" name=\"群发\" type=\"7\"/></group>");

class Dialogs : public ::testing::Test
{
protected:
    void SetUp() override { load(gifts, folder, Catalogue); }

    QTemporaryDir folder;
    TGiftInfoManager gifts;
};

TEST_F(Dialogs, TheMessageDialogListsMessageGiftsAndSendsOnlyWhatItMay)
{
    TfrmGiftAttachMessage dialog(gifts, nullptr);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("赠言"));
    ASSERT_EQ(dialog.lvGift->count(), 2) << "group 5, kind 4 only";
    EXPECT_EQ(dialog.lvGift->gift(1)->id, 503);
    QSignalSpy sent(&dialog, &TfrmGiftWithMessage::OnSendWithMessage);
    dialog.SetReceiver(10002, QStringLiteral("演示用户二"));
    EXPECT_EQ(dialog.lblUser->text(), QStringLiteral("演示用户二"));
    dialog.show();

    // Twenty Chinese characters fit the message; a twenty-first does not.
    // Each comes as an input method types it.
    const QString twenty = QString(20, QChar(0x4E2D));
    for (const QChar character : twenty + QChar(0x6587)) {
        QInputMethodEvent typed;
        typed.setCommitString(character);
        QApplication::sendEvent(dialog.edtMessage, &typed);
    }
    EXPECT_EQ(dialog.edtMessage->text(), twenty);

    dialog.cbbCount->setEditText(QStringLiteral("0"));
    dialog.Send();
    EXPECT_TRUE(sent.isEmpty()) << "a quantity of 0 sends nothing";
    EXPECT_TRUE(dialog.isVisible());

    dialog.edtMessage->setText(QStringLiteral("  你好 "));
    dialog.cbbCount->setEditText(QStringLiteral("11"));
    dialog.lvGift->setCurrentRow(1);
    dialog.Send();
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0][0].toInt(), 10002);
    EXPECT_EQ(sent[0][1].toInt(), 503);
    EXPECT_EQ(sent[0][2].toInt(), 11);
    EXPECT_EQ(sent[0][3].toString(), QStringLiteral("你好"));
    EXPECT_FALSE(dialog.isVisible());

    // Opened again for someone else: the message empty, the first gift, the quantity kept.
    dialog.SetReceiver(10003, QStringLiteral("三"));
    EXPECT_TRUE(dialog.edtMessage->text().isEmpty());
    EXPECT_EQ(dialog.lvGift->selectedGift()->id, 501);
    EXPECT_EQ(dialog.cbbCount->currentText(), QStringLiteral("11"));
}

TEST_F(Dialogs, WithoutAGiftTheMessageDialogStaysOpen)
{
    TGiftInfoManager none;
    load(none, folder, QStringLiteral("<group id=\"1\"><gift id=\"101\" name=\"玫瑰\"/></group>"));
    TfrmGiftAttachMessage dialog(none, nullptr);
    QSignalSpy sent(&dialog, &TfrmGiftWithMessage::OnSendWithMessage);
    dialog.SetReceiver(10002, QStringLiteral("二"));
    dialog.show();
    dialog.btnSend->click();
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_TRUE(dialog.isVisible());
}

TEST_F(Dialogs, AListBuiltBeforeTheCatalogueCameFillsAtTheHandOver)
{
    TGiftInfoManager later;
    TfrmWorldGiftProp dialog(later, nullptr);
    EXPECT_EQ(dialog.lvGift->count(), 0);
    load(later, folder, Catalogue);
    EXPECT_EQ(dialog.lvGift->count(), 8) << "a world dialog lists every gift";
    dialog.SetReceiver(10002, QStringLiteral("二"));
    EXPECT_EQ(dialog.lblUser->text(), QStringLiteral("二(10002)"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("世界道具"));
}

TEST_F(Dialogs, TheChequeIsHeldUntilAmountAndNumberAreRight)
{
    TfrmGiveCheque dialog;
    QSignalSpy confirmed(&dialog, &TfrmGiveCheque::OnChequeConfirmed);
    dialog.SetCheque(10001, 403, QStringLiteral("演示用户"));
    EXPECT_EQ(dialog.lblReceiver->text(), QStringLiteral("(10001)演示用户"));
    EXPECT_EQ(dialog.edtAmount->text(), QStringLiteral("50"));
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));

    const struct
    {
        const char* amount;
        const char* confirmation;
        const char* hint;
    } refused[] = {
        {"49", "10001", "提示：支票金额只能是50到5000万"},
        {"5001", "10001", "提示：支票金额只能是50到5000万"},
        {"", "10001", "提示：支票金额只能是50到5000万"},
        {"50", "10002", "提示：请重新输入确认ID"},
    };
    for (const auto& c : refused) {
        dialog.edtAmount->setText(QString::fromUtf8(c.amount));
        dialog.edtConfirm->setText(QString::fromUtf8(c.confirmation));
        dialog.btnOK->click();
        EXPECT_EQ(dialog.lblHint->text(), QString::fromUtf8(c.hint)) << c.amount;
        EXPECT_TRUE(confirmed.isEmpty());
        EXPECT_TRUE(dialog.isVisible());
    }
    // The amount box takes digits only.
    dialog.edtAmount->clear();
    QTest::keyClicks(dialog.edtAmount, "5a0");
    EXPECT_EQ(dialog.edtAmount->text(), QStringLiteral("50"));
    dialog.edtConfirm->setText(QStringLiteral("10001"));
    dialog.btnOK->click();
    ASSERT_EQ(confirmed.size(), 1);
    EXPECT_EQ(confirmed[0][0].toInt(), 10001);
    EXPECT_EQ(confirmed[0][1].toInt(), 403);
    EXPECT_EQ(confirmed[0][2].toInt(), 50);
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(Dialogs, TheQuickGiftSetsTheGiftAndItsCount)
{
    TfrmSimpleGift dialog(gifts);
    dialog.ShowAt({100, 80});
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // Three quick gifts: the fourth place stays empty.
    EXPECT_EQ(dialog.choices(), (std::array<int16_t, 4>{101, 102, 503, 0}));
    EXPECT_EQ(dialog.pos(), QPoint(100, 80));

    dialog.cbbCount->setEditText(QString());
    dialog.btnOK->click();
    EXPECT_EQ(gifts.QuickGiftCount(), 1) << "an empty box gives 1";
    EXPECT_EQ(gifts.QuickGiftID(), 101);
    EXPECT_FALSE(dialog.isVisible());

    dialog.ShowAt({100, 80});
    QTest::mouseClick(dialog.imgGift[1], Qt::LeftButton);
    EXPECT_TRUE(dialog.rbGift[1]->isChecked()) << "a click on the picture ticks its box";
    dialog.cbbCount->setEditText(QStringLiteral("0"));
    dialog.btnOK->click();
    EXPECT_EQ(gifts.QuickGiftID(), 102);
    EXPECT_EQ(gifts.QuickGiftCount(), 1);

    // The empty fourth place leaves the choice as it was.
    dialog.ShowAt({100, 80});
    dialog.rbGift[3]->setChecked(true);
    dialog.cbbCount->setEditText(QStringLiteral("38"));
    dialog.btnOK->click();
    EXPECT_EQ(gifts.QuickGiftID(), 102);
    EXPECT_EQ(gifts.QuickGiftCount(), 38);
}

TEST_F(Dialogs, TheQuickGiftCollectsALateCatalogueAndClosesWhenLeft)
{
    TGiftInfoManager later;
    TfrmSimpleGift dialog(later);
    dialog.ShowAt({100, 80});
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    EXPECT_EQ(dialog.choices(), (std::array<int16_t, 4>{}));
    load(later, folder, Catalogue);
    EXPECT_EQ(dialog.choices(), (std::array<int16_t, 4>{101, 102, 503, 0}))
        << "collected at the hand-over";
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog.isVisible(); }, 5000))
        << "closed when another window took the activation";
}

TUserListItem user(int32_t uid, int16_t type, int16_t level, int16_t sortKey)
{
    TUserListItem item;
    item.UserID = uid;
    item.setNickName(QStringLiteral("用户%1").arg(uid));
    item.UserType = type;
    item.UserLevel = level;
    item.SortKey = sortKey;
    item.Icons[0] = TIconAnimation::frames(0, 3);
    item.Icons[2] = TIconAnimation::frames(4, 5);
    return item;
}

class GroupGift : public Dialogs
{
protected:
    void SetUp() override
    {
        Dialogs::SetUp();
        for (int i = 0; i < 6; ++i)
            images.add(QPixmap(16, 16));
        dialog.SetUsers(images,
                        {user(11, 1, 100, 10), user(12, 1, 1010, 50), user(13, 29, 100, 10),
                         user(14, 1, 1080, 40), user(15, 30, 100, 50)},
                        2000);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    }
    QList<int32_t> order() const
    {
        QList<int32_t> uids;
        for (const TfrmGiveGroupGift::Row& row : dialog.rows())
            uids << row.user.UserID;
        return uids;
    }

    ImageList images{16, 16};
    TfrmGiveGroupGift dialog{gifts};
};

TEST_F(GroupGift, RowsFallBySortKeyAndTheFiltersTickByRank)
{
    EXPECT_EQ(order(), (QList<int32_t>{12, 15, 14, 11, 13})) << "equal keys keep their order";
    EXPECT_EQ(dialog.lblSelected->text(), QStringLiteral("您已经选中：0 人"));
    EXPECT_EQ(dialog.cbbKind->count(), 6);
    EXPECT_EQ(dialog.cbbCount->count(), 15);
    // Group 1's priced gifts only.
    ASSERT_EQ(dialog.cbbGift->count(), 2);
    EXPECT_EQ(dialog.lblPrice->text(), QStringLiteral("10"));
    dialog.cbbKind->setCurrentIndex(4);
    EXPECT_EQ(dialog.cbbGift->count(), 2) << "no cheque, no group gift, nothing free";

    dialog.cbManager->click();
    dialog.cbVip->click();
    QStringList ticked;
    for (const TfrmGiveGroupGift::Row& row : dialog.rows())
        ticked << row.checked;
    EXPECT_EQ(ticked, (QStringList{"true", "true", "false", "false", "false"}));
    EXPECT_EQ(dialog.lblSelected->text(), QStringLiteral("您已经选中：2人"));
    dialog.cbbKind->setCurrentIndex(0);
    dialog.cbbGift->setCurrentIndex(1); // 巧克力, 100
    dialog.cbbCount->setEditText(QStringLiteral("10"));
    EXPECT_EQ(dialog.lblTotal->text(), QStringLiteral("2000"));

    // A press on a row's check box ticks it; the counter and total follow.
    QTest::mouseClick(dialog.lvUser->viewport(), Qt::LeftButton, {},
                      dialog.checkBoxRect(4).center());
    EXPECT_EQ(dialog.rows()[4].checked, QStringLiteral("true"));
    EXPECT_EQ(dialog.lblTotal->text(), QStringLiteral("3000"));
    QTest::mouseClick(dialog.lvUser->viewport(), Qt::LeftButton, Qt::ShiftModifier,
                      dialog.checkBoxRect(3).center());
    EXPECT_EQ(dialog.rows()[3].checked, QStringLiteral("false")) << "not with Shift";
}

TEST_F(GroupGift, TheSendGoesRowByRowWhileTheGoldLasts)
{
    QSignalSpy sent(&dialog, &TfrmGiveGroupGift::OnGiveGroupGift);
    dialog.cbAll->click();
    dialog.cbbGift->setCurrentIndex(1); // 巧克力, 100
    dialog.cbbCount->setEditText(QStringLiteral("10"));
    dialog.btnSend->click();
    ASSERT_EQ(sent.size(), 2) << "2000 gold: two requests of 1000";
    EXPECT_EQ(sent[0][0].toInt(), 12);
    EXPECT_EQ(sent[1][0].toInt(), 15);
    EXPECT_EQ(sent[1][1].toInt(), 102);
    EXPECT_EQ(sent[1][2].toInt(), 10);
    EXPECT_TRUE(dialog.isVisible()) << "stays open";
    sent.clear();
    dialog.cbbCount->setEditText(QStringLiteral("0"));
    dialog.btnSend->click();
    EXPECT_TRUE(sent.isEmpty());
    dialog.setUserMoney(100000);
    dialog.cbbCount->setEditText(QStringLiteral("1"));
    dialog.btnSend->click();
    EXPECT_EQ(sent.size(), 5);
}

TEST_F(GroupGift, AUserLeavingWhileTheRowsAnimateLosesTheRowOnly)
{
    dialog.cbAll->click();
    QTest::qWait(600); // the timer steps the pictures meanwhile
    const int16_t before = dialog.rows()[2].user.Icons[0].Current;
    dialog.RemoveUser(15);
    EXPECT_EQ(order(), (QList<int32_t>{12, 14, 11, 13}));
    EXPECT_EQ(dialog.lvUser->topLevelItemCount(), 4);
    EXPECT_EQ(dialog.lblSelected->text(), QStringLiteral("您已经选中：4人"));
    dialog.Animate();
    // One step per tick: the rows that stay keep their pace.
    EXPECT_EQ(dialog.rows()[1].user.Icons[0].Current, (before + 1) % 4);
    dialog.RemoveUser(99); // nobody
    EXPECT_EQ(dialog.rows().size(), 4);
}

TEST_F(GroupGift, ASpecialUserShowsItsThirdAnimationOnceTheRowsStep)
{
    dialog.SetUsers(images, {user(21, 1, 1050, 10)}, 0); // level 1050: a special user
    EXPECT_EQ(dialog.rows()[0].picture, 0) << "the first animation until the first step";
    dialog.Animate();
    EXPECT_EQ(dialog.rows()[0].picture, 5) << "the third animation's next frame";
    dialog.Animate();
    EXPECT_EQ(dialog.rows()[0].picture, 4);
}

} // namespace
