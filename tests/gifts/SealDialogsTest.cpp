// The seal and exchange dialogs: the exchange's checks with their boxes, the
// seal dialog's tabs, pictures, hint and press, and the clear-seal question.

#include "ExchangeRules.h"
#include "ImageList.h"
#include "MessageBoxCatcher.h"
#include "SealCatalogue.h"
#include "SealRules.h"
#include "TItemHintWindow.h"
#include "TfrmClearSeal.h"
#include "TfrmExchangeMoney.h"
#include "TfrmSeal.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Amounts from 1000 up to the score pass once trimmed. Amounts below 1000, empty, non-numeric or
// past int32 (such as 99999999999) count as TooSmall. "-5" is Negative rather than TooSmall, so
// the sign is judged before the minimum.
TEST(ExchangeRules, TheAmountIsCheckedAgainstTheScore)
{
    const struct
    {
        const char* amount;
        int32_t score;
        ExchangeCheck check;
    } cases[] = {
        {"1000", 1000, ExchangeCheck::Ok},         {"999", 1000, ExchangeCheck::TooSmall},
        {"1001", 1000, ExchangeCheck::AboveScore}, {"", 1000, ExchangeCheck::TooSmall},
        {"-5", 1000, ExchangeCheck::Negative},     {"abc", 5000, ExchangeCheck::TooSmall},
        {" 2000 ", 3000, ExchangeCheck::Ok},       {"99999999999", 3000, ExchangeCheck::TooSmall},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CheckExchange(QString::fromUtf8(c.amount), c.score), c.check) << c.amount;
    EXPECT_EQ(ExchangeRefusalCaption(ExchangeCheck::TooSmall), QStringLiteral("注意"));
    EXPECT_EQ(ExchangeRefusalCaption(ExchangeCheck::Negative), QStringLiteral("兑换错误"));
    // Two points a coin, rounded down: an odd amount costs one point less.
    EXPECT_EQ(ExchangeGold(1001), 500);
    EXPECT_EQ(ExchangeScoreCost(1001), 1000);
}

TEST(ExchangeDialog, RefusesWithTheRightBoxAndSendsASoundAmount)
{
    const struct
    {
        const char* amount;
        const char* text;
        const char* caption;
        QMessageBox::Icon icon;
    } refused[] = {
        {"-5", "兑换的礼品价值不能小于0！", "兑换错误", QMessageBox::Critical},
        {"1001", "兑换的积分不能超过现有礼品积分！", "兑换错误", QMessageBox::Critical},
        {"999", "积分大于1000才能兑换！", "注意", QMessageBox::Information},
        {"", "积分大于1000才能兑换！", "注意", QMessageBox::Information},
    };
    // A QPointer is used because closing deletes the dialog; the pointer turns null instead of
    // dangling.
    QPointer<TfrmExchangeMoney> dialog = new TfrmExchangeMoney;
    QSignalSpy confirmed(dialog.data(), &TfrmExchangeMoney::OnExchangeConfirmed);
    MessageBoxCatcher catcher;
    // The queued lambda runs inside the loop that ShowExchange keeps until the dialog closes, and
    // MessageBoxCatcher collects the boxes raised meanwhile. The four refusals give four boxes in
    // order. Then 1000 against a score of 1000 emits OnExchangeConfirmed once and closes the
    // dialog.
    QTimer::singleShot(0, dialog, [&] {
        for (const auto& c : refused) {
            dialog->edtAmount->setText(QString::fromUtf8(c.amount));
            dialog->btnOK->click();
        }
        dialog->edtAmount->setText(QStringLiteral("1000"));
        dialog->btnOK->click();
    });
    dialog->ShowExchange(1000);
    ASSERT_EQ(catcher.boxes.size(), std::size(refused));
    for (size_t i = 0; i < std::size(refused); ++i) {
        EXPECT_EQ(catcher.boxes[i].text, QString::fromUtf8(refused[i].text));
        EXPECT_EQ(catcher.boxes[i].caption, QString::fromUtf8(refused[i].caption));
        EXPECT_EQ(catcher.boxes[i].icon, refused[i].icon);
    }
    ASSERT_EQ(confirmed.size(), 1);
    EXPECT_EQ(confirmed[0][0].toInt(), 1000);
    QTest::qWait(10); // the close frees it
    EXPECT_TRUE(dialog.isNull());
}

class SealDialog : public ::testing::Test
{
protected:
    // Writes four seals to seal.ini and adds four 65 × 32 bitmaps, one per catalogue position.
    void SetUp() override
    {
        const QString path = folder.filePath(QStringLiteral("seal.ini"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Four seals: type 1, type 6 (on no tab), type 5, type 1.
        file.write("[Count]\nCount=4\n"
                   "[1]\nID=101\nType=1\nName=A\nValue=500\nTime=50\n"
                   "[2]\nID=601\nType=6\nName=B\nValue=1\nTime=1\n"
                   "[3]\nID=501\nType=5\nName=C\nValue=9000\nTime=120\n"
                   "[4]\nID=102\nType=1\nName=D\nValue=0\nTime=30\n");
        file.close();
        seals.load(path);
        for (int i = 0; i < 4; ++i)
            bitmaps.add(QPixmap(65, 32));
    }
    QTemporaryDir folder;
    SealCatalogue seals;
    ImageList bitmaps{65, 32};
};

TEST_F(SealDialog, SealsGoOnTheTabOfTheirTypeWithTheirOwnPicture)
{
    TfrmSeal dialog(seals, bitmaps);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("盖章"));
    EXPECT_EQ(dialog.pcSeal->tabText(4), QStringLiteral("专家鉴定"));
    // Types 1 to 5 map to tabs 0 to 4, and type 6 appears on none.
    ASSERT_EQ(dialog.lvSeal[0]->count(), 2);
    EXPECT_EQ(dialog.lvSeal[4]->count(), 1);
    int listed = 0;
    for (QListWidget* list : dialog.lvSeal)
        listed += list->count();
    EXPECT_EQ(listed, 3) << "type 6 is on no tab";
    // The picture is the entry's catalogue position, past the unlisted one.
    EXPECT_EQ(dialog.lvSeal[0]->item(1)->data(Qt::UserRole + 1).toInt(), 3);
    EXPECT_EQ(dialog.lvSeal[4]->item(0)->data(Qt::UserRole + 1).toInt(), 2);
    // The hint reads the name, the price in coins and the time in minutes, here 9000 and 120 for
    // C.
    EXPECT_EQ(SealHint(*dialog.seal(4, 0)), QStringLiteral("C(全区),价格:9000金币,时效: 120分钟"));
}

TEST_F(SealDialog, APlainPressStampsAndTheDialogStaysOpen)
{
    TfrmSeal dialog(seals, bitmaps);
    dialog.SetTarget(10002, QStringLiteral("演示用户二"));
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QSignalSpy stamped(&dialog, &TfrmSeal::OnStampSeal);
    QListWidget* list = dialog.lvSeal[0];
    const QPoint second = list->visualItemRect(list->item(1)).center();
    QTest::mouseMove(list->viewport(), second);
    // Here the hint is expected at once after the move, with no waiting.
    EXPECT_TRUE(dialog.FHintWindow->isVisible());
    EXPECT_EQ(dialog.FHintWindow->text(), QStringLiteral("D(全区),价格:0金币,时效: 30分钟"));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, second);
    QTest::mouseClick(list->viewport(), Qt::RightButton, {}, second);
    EXPECT_TRUE(stamped.isEmpty()) << "not with Ctrl, not the right button";
    // Only the plain left click stamps, emitting (target id, 1102, target name) for D, and the
    // dialog stays open for further stamps.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second);
    ASSERT_EQ(stamped.size(), 1);
    EXPECT_EQ(stamped[0][0].toInt(), 10002);
    EXPECT_EQ(stamped[0][1].toInt(), 1102);
    EXPECT_EQ(stamped[0][2].toString(), QStringLiteral("演示用户二"));
    EXPECT_TRUE(dialog.isVisible());
}

TEST(ClearSealDialog, AsksWithTheCentredPrice)
{
    TfrmClearSeal dialog;
    QTimer::singleShot(0, &dialog, [&] {
        const QLabel* price = dialog.lblPrice;
        EXPECT_EQ(price->text(), QStringLiteral("清除印章，您将付出10000金币！"));
        // x·2 + width − dialog width equals the left margin minus the right one, so a result
        // within 1 pixel means the label is centred.
        EXPECT_LE(std::abs(price->x() * 2 + price->width() - dialog.width()), 1) << "centred";
        // Cancel makes exec() return Rejected.
        dialog.btnCancel->click();
    });
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
}

} // namespace
