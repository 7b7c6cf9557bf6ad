// The gift panel: the quantity, captions and hints, the tabs, the receivers
// and what a click on a gift asks for.

#include "GiftPanelRules.h"
#include "ImageList.h"
#include "TGiftPanel.h"
#include "TItemHintWindow.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Each case pairs the box text with the quantity read from it. Leading digits before a bracket
// count, so "520(...)" gives 520, and outer spaces are trimmed. Text with no number, a trailing
// letter as in "12a", or a value past the int32 maximum such as 99999999999 gives 1. "0" and "-5"
// come back as written.
TEST(GiftQuantity, ReadsTheNumberBeforeItsWords)
{
    const std::pair<const char*, int32_t> cases[] = {
        {"520(我爱你)", 520}, {"1314(一生一世)", 1314},
        {"abc", 1},           {"", 1},
        {" 38 ", 38},         {"0", 0},
        {"-5", -5},           {"99999999999", 1},
        {"12a", 1},           {"2147483647", 2147483647},
        {"(x)", 1},
    };
    for (const auto& [text, quantity] : cases)
        EXPECT_EQ(GiftQuantity(QString::fromUtf8(text)), quantity) << text;
}

// The hint adds the price only for a non-zero value, and the lucky sentence only for
// GiftKindLucky. The caption cases fit a budget of six half-widths, where a wide character counts
// two. Four wide characters (8) lose one. Two letters and two wide characters (6) stay whole.
// Three letters and two wide characters (7) drop the last wide one rather than split it.
TEST(GiftHints, NamePriceAndTheLuckySentence)
{
    GiftEntry gift;
    gift.name = QStringLiteral("玫瑰");
    gift.value = 10;
    EXPECT_EQ(GiftHint(gift), QStringLiteral("玫瑰,价格:10币"));
    gift.value = 0;
    EXPECT_EQ(GiftHint(gift), QStringLiteral("玫瑰"));
    gift.giftType = GiftKindLucky;
    EXPECT_EQ(GiftHint(gift), QStringLiteral("玫瑰,送出有机会获赠最高500倍金币"));
    gift.value = 100;
    EXPECT_EQ(GiftHint(gift), QStringLiteral("玫瑰,价格:100币,送出有机会获赠最高500倍金币"));
    gift.name = QStringLiteral("钻石戒指");
    EXPECT_EQ(GiftCaption(gift), QStringLiteral("钻石戒"));
    gift.name = QStringLiteral("ab钻石");
    EXPECT_EQ(GiftCaption(gift), QStringLiteral("ab钻石"));
    gift.name = QStringLiteral("abc钻石");
    EXPECT_EQ(GiftCaption(gift), QStringLiteral("abc钻")) << "no half character";
}

// Writes a catalogue of six entries in groups 1, 4, 5, 7 and 0, and gives every entry a 30 × 30
// picture in catalogue order. It then loads the panel and waits until the panel is exposed,
// because the clicks and hovers below aim at item rectangles that only a mapped viewport has.
class Panel : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QString path = folder.filePath(QStringLiteral("gift.xml"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("<x><g id=\"1\"><a id=\"101\" name=\"玫瑰\" value=\"10\"/>"
                                  "<a id=\"102\" name=\"钻石戒指\" value=\"5000\"/></g>"
                                  "<g id=\"4\"><a id=\"403\" name=\"支票\" type=\"5\"/></g>"
                                  "<g id=\"5\"><a id=\"505\" name=\"群发\" type=\"7\"/></g>"
                                  "<g id=\"7\"><a id=\"701\" name=\"无处\"/></g>"
                                  "<g id=\"0\"><a id=\"801\" name=\"零组\"/></g></x>")
                       .toUtf8());
        file.close();
        ASSERT_TRUE(catalogue.load(path));
        for (int i = 0; i < catalogue.entries().size(); ++i)
            pictures.add(QPixmap(30, 30));
        panel.LoadGifts(catalogue, pictures);
        panel.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    }
    const GiftEntry& gift(int id) { return *catalogue.find(id); }
    // A click on the gift's item in its list.
    void click(int group, int row, Qt::KeyboardModifiers modifiers = {},
               Qt::MouseButton button = Qt::LeftButton)
    {
        // Group numbers start at one while tabs and lists start at zero, so group 4 is lvGift[3].
        // The tab is switched first so that the list is laid out and its item rectangle is real.
        QListWidget* list = panel.lvGift[group - 1];
        panel.pcGift->setCurrentIndex(group - 1);
        const QRect item = list->visualItemRect(list->item(row));
        QTest::mouseClick(list->viewport(), button, modifiers, item.center());
    }

    QTemporaryDir folder;
    GiftCatalogue catalogue;
    ImageList pictures{30, 30};
    TGiftPanel panel;
};

TEST_F(Panel, GiftsGoOnTheTabOfTheirGroupWithShortCaptions)
{
    // There are six tabs although only groups 1, 4 and 5 hold gifts here. Entries 701 and 801 fall
    // outside every tab, so four items are listed in all.
    EXPECT_EQ(panel.pcGift->count(), 6);
    EXPECT_EQ(panel.pcGift->tabText(5), QStringLiteral("幸运"));
    ASSERT_EQ(panel.lvGift[0]->count(), 2);
    EXPECT_EQ(panel.lvGift[0]->item(1)->text(), QStringLiteral("钻石戒"));
    EXPECT_EQ(panel.lvGift[3]->count(), 1);
    EXPECT_EQ(panel.lvGift[4]->count(), 1);
    int listed = 0;
    for (QListWidget* list : panel.lvGift)
        listed += list->count();
    EXPECT_EQ(listed, 4) << "groups 7 and 0 are on no tab";
    // The quantity box carries 18 presets, yet its edit starts empty.
    EXPECT_EQ(panel.cbbCount->count(), 18);
    EXPECT_EQ(panel.cbbCount->itemText(5), QStringLiteral("520(我爱你)"));
    EXPECT_EQ(panel.cbbCount->currentText(), QString()) << "empty at start";
}

TEST_F(Panel, AClickSendsTheQuantityToTheReceiverAndResetsTheBox)
{
    QSignalSpy gifts(&panel, &TGiftPanel::OnGiveGift);
    QSignalSpy special(&panel, &TGiftPanel::OnGiveEventSpecial);
    QSignalSpy group(&panel, &TGiftPanel::OnGiveGroupGift);

    // Without a receiver, the ordinary gift and the type-5 gift of group 4 emit nothing. The
    // type-7 gift of group 5 still emits OnGiveGroupGift.
    click(1, 0);
    click(4, 0);
    EXPECT_TRUE(gifts.isEmpty() && special.isEmpty()) << "no receiver: nothing, silently";
    click(5, 0);
    EXPECT_EQ(group.size(), 1) << "a group gift needs no receiver";

    panel.AddReceiver(10002, QStringLiteral("路人"));
    click(1, 0); // an empty box: one
    panel.cbbCount->setEditText(QStringLiteral("520(我爱你)"));
    click(1, 1);
    ASSERT_EQ(gifts.size(), 2);
    // Each send carries (receiver, gift id, quantity). An empty box counts as 1 and the preset
    // counts as 520, and after each click the box reads "1".
    EXPECT_EQ(gifts[0], (QList<QVariant>{10002, 101, 1}));
    EXPECT_EQ(gifts[1], (QList<QVariant>{10002, 102, 520}));
    EXPECT_EQ(panel.cbbCount->currentText(), QStringLiteral("1"));
    // Zero parses as 0, so nothing is sent, yet the box is still reset.
    panel.cbbCount->setEditText(QStringLiteral("0"));
    click(1, 0);
    EXPECT_EQ(gifts.size(), 2) << "zero sends nothing";
    EXPECT_EQ(panel.cbbCount->currentText(), QStringLiteral("1"));

    // The group-4 gift goes out as OnGiveEventSpecial with the receiver's id and name.
    click(4, 0);
    ASSERT_EQ(special.size(), 1);
    EXPECT_EQ(special[0][0].toInt(), 10002);
    EXPECT_EQ(special[0][1].toString(), QStringLiteral("路人"));

    click(1, 0, Qt::ControlModifier);
    click(1, 0, {}, Qt::RightButton);
    EXPECT_EQ(gifts.size(), 2) << "only a plain left click";
}

TEST_F(Panel, TheHintFollowsThePointerOverTheGifts)
{
    QListWidget* list = panel.lvGift[0];
    const QPoint diamond = list->visualItemRect(list->item(1)).center();
    QTest::mouseMove(list->viewport(), diamond);
    // Hovering a gift shows FHintWindow with GiftHint's text. qWaitFor allows up to 2000 ms for
    // the window to change state.
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel.FHintWindow->isVisible(); }, 2000));
    EXPECT_EQ(panel.FHintWindow->text(), QStringLiteral("钻石戒指,价格:5000币"));
    // Three pixels in from the viewport's bottom-right corner is past both items of group 1.
    QTest::mouseMove(list->viewport(),
                     {list->viewport()->width() - 3, list->viewport()->height() - 3});
    EXPECT_TRUE(QTest::qWaitFor([&] { return !panel.FHintWindow->isVisible(); }, 2000))
        << "over no gift the hint goes";
}

TEST_F(Panel, TheRollButtonRollsTheShopUpAndDown)
{
    EXPECT_EQ(panel.height(), TGiftPanel::PanelHeight);
    // The roll button toggles between PanelHeight and CaptionHeight, hiding the tabs while rolled
    // up.
    panel.btnRoll->click();
    EXPECT_TRUE(panel.rolledUp());
    EXPECT_EQ(panel.height(), TGiftPanel::CaptionHeight);
    EXPECT_FALSE(panel.pcGift->isVisible());
    panel.btnRoll->click();
    EXPECT_FALSE(panel.rolledUp());
    EXPECT_TRUE(panel.pcGift->isVisible());
}

TEST_F(Panel, ReceiversAreListedOnceRenamedAndRemoved)
{
    panel.AddReceiver(10002, QStringLiteral("甲"));
    panel.AddReceiver(10003, QStringLiteral("乙"));
    // Adding an id that is already listed does not duplicate it, but it does move the selection to
    // that id.
    panel.AddReceiver(10002, QStringLiteral("甲"));
    EXPECT_EQ(panel.cbbReceiver->count(), 2);
    EXPECT_EQ(panel.receiver(), 10002) << "adding a listed one selects it";
    panel.RenameReceiver(10003, QStringLiteral("丙"));
    EXPECT_EQ(panel.cbbReceiver->itemText(1), QStringLiteral("丙"));
    // Removing the selected receiver leaves receiver() at 0, and removing an unknown id is
    // ignored.
    panel.RemoveReceiver(10002);
    EXPECT_EQ(panel.cbbReceiver->count(), 1);
    EXPECT_EQ(panel.receiver(), 0) << "the selected one went: none selected";
    panel.RemoveReceiver(10009);
    EXPECT_EQ(panel.cbbReceiver->count(), 1);
}

TEST_F(Panel, TheQuantityBoxTakesDigitsOnly)
{
    panel.cbbCount->lineEdit()->clear();
    // Key events go to the focused widget of the active window, so the test waits for activation
    // before focusing the box.
    panel.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&panel));
    panel.cbbCount->setFocus();
    // Keys reach the box, as typed ones do.
    QTest::keyClicks(panel.cbbCount, "1a2-3 ");
    // 'a' and '-' are dropped while the space is kept, giving "123 ".
    EXPECT_EQ(panel.cbbCount->currentText(), QStringLiteral("123 "));
    // Backspace takes the space, Left moves before the 3 and Delete removes it, leaving "12".
    QTest::keyClick(panel.cbbCount, Qt::Key_Backspace);
    QTest::keyClick(panel.cbbCount, Qt::Key_Left);
    QTest::keyClick(panel.cbbCount, Qt::Key_Delete);
    EXPECT_EQ(panel.cbbCount->currentText(), QStringLiteral("12")) << "editing keys pass";
    QTest::keyClicks(panel.cbbCount->lineEdit(), "x4");
    EXPECT_EQ(panel.cbbCount->currentText(), QStringLiteral("124")) << "typed into the edit itself";
    // Return keeps the presets at 18 and leaves the text unchanged.
    QTest::keyClick(panel.cbbCount, Qt::Key_Return);
    EXPECT_EQ(panel.cbbCount->count(), 18) << "Enter adds no preset";
    EXPECT_EQ(panel.cbbCount->currentText(), QStringLiteral("124"));
    panel.SetBalance(198000, 3000);
    EXPECT_EQ(panel.lblGold->text(), QStringLiteral("198000"));
    EXPECT_EQ(panel.lblScore->text(), QStringLiteral("3000"));
}

} // namespace
