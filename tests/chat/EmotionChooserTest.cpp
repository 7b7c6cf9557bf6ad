// The emoticon chooser: the page grid, its placement on the screen, and the
// window built from a catalogue whose pictures are copies of the demo
// installation's faces.

#include "EmotionGrid.h"
#include "Gbk.h"
#include "TEmotionManager.h"
#include "TestSupport.h"
#include "TframeEmotion.h"
#include "TfrmEmotion.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QMovie>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The hover cases show a page of 15 columns by 6 rows of 30-pixel cells, which is 90 faces. So 91
// faces make two pages, and CellRect(90) falls back to the origin on page two. PagesText is
// 1-based "current/total", and zero faces still count as one page.
TEST(EmotionGridTest, NinetyOneFacesMakeTwoPagesTheSecondWithOneFace)
{
    EXPECT_EQ(EmotionGrid::PageCount(91), 2);
    EXPECT_EQ(EmotionGrid::PagesText(0, 91), "1/2");
    EXPECT_EQ(EmotionGrid::PagesText(1, 91), "2/2");
    EXPECT_EQ(EmotionGrid::PagesText(0, 90), "1/1");
    EXPECT_EQ(EmotionGrid::PagesText(0, 0), "1/1") << "an empty tab still shows one page";
    EXPECT_EQ(EmotionGrid::CellRect(90), QRect(0, 0, 30, 30)) << "face 91 opens page two";
}

struct HoverCase
{
    // The pointer position inside the drawing panel.
    QPoint pos;
    int page;
    // The expected absolute face index, or -1 when the pointer is over no cell.
    int index;
};

class GridHover : public ::testing::TestWithParam<HoverCase>
{
};

TEST_P(GridHover, FindsTheFaceUnderThePointer)
{
    const HoverCase& c = GetParam();
    EXPECT_EQ(EmotionGrid::IndexAt(c.pos, c.page), c.index) << c.pos.x() << "," << c.pos.y();
}

// Traced cases: (449,179) is column 14, row 5, so 5 × 15 + 14 = 89. (5,35) is row 1, giving 15,
// and on page 1 it gives 105 because the page adds 90. Points at or beyond x 450 or y 180, or at a
// negative x, give -1.
INSTANTIATE_TEST_SUITE_P(Emotions, GridHover,
                         ::testing::Values(HoverCase{{0, 0}, 0, 0}, HoverCase{{29, 29}, 0, 0},
                                           HoverCase{{30, 0}, 0, 1}, HoverCase{{449, 179}, 0, 89},
                                           HoverCase{{5, 35}, 0, 15}, HoverCase{{5, 35}, 1, 105},
                                           HoverCase{{450, 10}, 0, -1}, HoverCase{{10, 180}, 0, -1},
                                           HoverCase{{-1, 10}, 0, -1}));

// The argument groups into three bands: 0–3 put the preview on the right, 4–10 leave it where it
// is, and 11–14 move it to the left.
TEST(EmotionGridTest, ThePreviewMovesAwayFromTheHoveredSide)
{
    using EmotionGrid::PreviewSide;
    EXPECT_EQ(EmotionGrid::PreviewSideFor(0), PreviewSide::Right);
    EXPECT_EQ(EmotionGrid::PreviewSideFor(3), PreviewSide::Right);
    EXPECT_EQ(EmotionGrid::PreviewSideFor(4), PreviewSide::Keep);
    EXPECT_EQ(EmotionGrid::PreviewSideFor(10), PreviewSide::Keep);
    EXPECT_EQ(EmotionGrid::PreviewSideFor(11), PreviewSide::Left);
    EXPECT_EQ(EmotionGrid::PreviewSideFor(14), PreviewSide::Left);
}

struct PlaceCase
{
    const char* where;
    QPoint click;
    QRect screen;
    QRect work;
    QPoint expected;
};

class Placement : public ::testing::TestWithParam<PlaceCase>
{
};

TEST_P(Placement, KeepsTheChooserWholeOnTheScreen)
{
    const PlaceCase& c = GetParam();
    // The chooser is sized 470 × 240 in every case.
    EXPECT_EQ(ChooserPlacement(c.click, {470, 240}, c.screen, c.work), c.expected) << c.where;
}

const QRect Screen(0, 0, 1280, 1024);
// 30 pixels shorter than the screen, which leaves a strip where the work area ends but the screen
// does not.
const QRect Work(0, 0, 1280, 994); // a panel along the bottom
const QRect Second(1280, 0, 1024, 768);

// Traced with 470 × 240: past the screen's right or bottom edge the chooser flips to the other
// side of the click, so 1000 becomes 530 and 900 becomes 660. The result is then kept inside the
// work area, so the corner's flipped 760 becomes 994 − 240 = 754. A click at y 770 fits the screen
// and does not flip, but it is clamped to 754. Negative results clamp to 0, as the narrow screen's
// 300 − 470 shows, and the second screen flips to 1730, 460.
INSTANTIATE_TEST_SUITE_P(
    Emotions, Placement,
    ::testing::Values(
        PlaceCase{"middle", {400, 300}, Screen, Work, {400, 300}},
        PlaceCase{"right edge", {1000, 300}, Screen, Work, {530, 300}},
        PlaceCase{"bottom edge", {400, 900}, Screen, Work, {400, 660}},
        PlaceCase{"bottom-right corner", {1200, 1000}, Screen, Work, {730, 754}},
        PlaceCase{"over the panel", {400, 770}, Screen, Work, {400, 754}},
        PlaceCase{"left edge", {-20, 300}, Screen, Work, {0, 300}},
        PlaceCase{"top edge", {400, -5}, Screen, Work, {400, 0}},
        PlaceCase{
            "narrow screen", {300, 100}, QRect(0, 0, 600, 400), QRect(0, 0, 600, 400), {0, 100}},
        PlaceCase{"second screen", {2200, 700}, Second, Second, {1730, 460}}));

// A catalogue of three tabs over copies of one face of the installation.
class Chooser : public ::testing::Test
{
protected:
    // Faces 1–92 have nType 1, and 50.gif alone is never copied. Face 200 has nType 2 and face 300
    // has nType 9. The tab name is written A&amp;B so that it parses as A&B. The text is stored
    // GBK-encoded to match the encoding the XML header declares.
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(TestSupport::installDist());
        const QString face = TestSupport::appDir() + "Emotions/1.gif";
        ASSERT_TRUE(QFile::exists(face));
        QDir().mkpath(folder());
        QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"GBK\"?><FaceConfig>"
                                     "<FaceTab><nType>1</nType><TabName>默认</TabName></FaceTab>"
                                     "<FaceTab><nType>7</nType><TabName>A&amp;B</TabName></FaceTab>"
                                     "<FaceTab><nType>3</nType><TabName>空</TabName></FaceTab>");
        for (int n = 1; n <= 92; ++n) {
            xml += QStringLiteral("<FC><FP>%1.gif</FP><nType>1</nType><FN>脸%1</FN></FC>").arg(n);
            if (n != 50) // one picture missing
                QFile::copy(face, folder() + QStringLiteral("%1.gif").arg(n));
        }
        QFile::copy(face, folder() + "200.gif");
        QFile::copy(face, folder() + "300.gif");
        xml += QStringLiteral("<FC><FP>200.gif</FP><nType>2</nType><FN>第二页</FN></FC>"
                              "<FC><FP>300.gif</FP><nType>9</nType><FN>无处</FN></FC>"
                              "</FaceConfig>");
        TestSupport::writeFile("chooser/faceconfig.xml", Gbk::encode(xml));
    }
    // Ends with a slash because file names are appended to it directly.
    static QString folder() { return TestSupport::appDir() + "chooser/"; }

    // A new chooser for each test, so hover, page and visibility never carry over from an earlier
    // test.
    void SetUp() override { chooser = std::make_unique<TfrmEmotion>(manager, folder()); }

    // Sends a synthetic mouse event synchronously. A move holds no button, a press holds the left
    // button, and a release reports the left button as the one changed with none still held.
    static void mouse(QWidget* widget, QEvent::Type type, const QPoint& pos)
    {
        QMouseEvent event(type, pos, widget->mapToGlobal(pos),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                          Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
    }
    // The centre of a face's cell on the first screen page.
    static QPoint cell(int index) { return EmotionGrid::CellRect(index).center(); }

    // Declared before chooser, so it is destroyed after the chooser that uses it.
    TEmotionManager manager;
    std::unique_ptr<TfrmEmotion> chooser;
};

TEST_F(Chooser, PlacesFacesByTabPositionAndLeavesOutWhatItCannotShow)
{
    EXPECT_EQ(chooser->windowTitle(), QStringLiteral("选择表情"));
    ASSERT_EQ(chooser->pageCount(), 3);
    // The doubled ampersand keeps the & from being taken as a shortcut marker on the tab.
    EXPECT_EQ(chooser->pcEmotions->tabText(1), QStringLiteral("A&&B")) << "shown as written";
    TframeEmotion* first = chooser->page(0);
    // Faces 1–92 give 92 records, and the one without a picture is dropped, leaving 91. So index
    // 49 holds 51.gif.
    EXPECT_EQ(first->faceCount(), 91) << "the face without a picture is left out";
    EXPECT_EQ(first->face(49).file, "51.gif") << "its neighbours keep their own records";
    EXPECT_EQ(first->lblPages->text(), "1/2");
    EXPECT_FALSE(first->btnPrior->isEnabled());
    EXPECT_TRUE(first->btnNext->isEnabled());
    first->btnNext->click();
    EXPECT_EQ(first->lblPages->text(), "2/2");
    EXPECT_TRUE(first->btnPrior->isEnabled());
    EXPECT_FALSE(first->btnNext->isEnabled());

    ASSERT_EQ(chooser->page(1)->faceCount(), 1) << "nType 2 is the second tab, whatever its code";
    EXPECT_EQ(chooser->page(1)->face(0).file, "200.gif");
    EXPECT_EQ(chooser->page(2)->faceCount(), 0) << "nType 9 names no tab";
    EXPECT_EQ(chooser->page(2)->lblPages->text(), "1/1");
}

TEST_F(Chooser, HoveringAnimatesOnlyThePreviewedFaceAndAClickHandsItOver)
{
    chooser->ShowAt({100, 100});
    TframeEmotion* page = chooser->page(0);
    // The move both frames the cell and opens its preview; a later press and release act on the
    // hovered cell.
    mouse(page->pnlDraw, QEvent::MouseMove, cell(2));
    EXPECT_EQ(page->hovered(), 2);
    EXPECT_EQ(page->previewed(), 2);
    ASSERT_TRUE(page->pnlPreview->isVisible());
    EXPECT_EQ(page->pnlPreview->geometry().right(), page->pnlDraw->width() - 1)
        << "a face in the left columns is previewed at the right end";
    QMovie* movie = page->pnlPreview->movie();
    ASSERT_NE(movie, nullptr);
    EXPECT_EQ(movie->state(), QMovie::Running);
    EXPECT_GE(movie->frameCount(), 4);
    EXPECT_EQ(movie->scaledSize(), QSize(48, 48)) << "a small face at twice its size";

    mouse(page->pnlDraw, QEvent::MouseMove, cell(14));
    EXPECT_EQ(page->pnlPreview->x(), 0) << "the right columns push it to the left end";
    // Past the last face of the page: nothing to preview.
    page->ShowPage(1);
    // Page two holds only index 90, so the cell at position 5 there is index 95, which has no
    // face.
    mouse(page->pnlDraw, QEvent::MouseMove, cell(5));
    EXPECT_EQ(page->previewed(), -1);
    EXPECT_FALSE(page->pnlPreview->isVisible());
    page->ShowPage(0);

    QObject receiver;
    QStringList chosen;
    chooser->SetReceiver(
        &receiver, [&chosen](const QString& file, const QString& tab) { chosen << file << tab; });
    // Hovered first because the chosen face is the hovered one. Index 3 is the fourth file, 4.gif,
    // and the tab arrives as the string "1".
    mouse(page->pnlDraw, QEvent::MouseMove, cell(3));
    mouse(page->pnlDraw, QEvent::MouseButtonPress, cell(3));
    mouse(page->pnlDraw, QEvent::MouseButtonRelease, cell(3));
    EXPECT_EQ(chosen, (QStringList{"4.gif", "1"}));
    EXPECT_FALSE(chooser->isVisible()) << "a choice closes the chooser";
    EXPECT_FALSE(page->pnlPreview->isVisible());
    EXPECT_EQ(page->hovered(), -1) << "it opens again with no cell framed";
}

TEST_F(Chooser, AReceiverThatIsGoneGetsNothing)
{
    bool called = false;
    {
        // Destroyed at the end of this block, before any click happens.
        QObject receiver;
        chooser->SetReceiver(&receiver,
                             [&called](const QString&, const QString&) { called = true; });
    }
    chooser->ShowAt({100, 100});
    TframeEmotion* page = chooser->page(0);
    mouse(page->pnlDraw, QEvent::MouseMove, cell(0));
    // The release still closes the chooser even though the callback is skipped.
    mouse(page->pnlDraw, QEvent::MouseButtonRelease, cell(0));
    EXPECT_FALSE(called);
    EXPECT_FALSE(chooser->isVisible());
}

TEST_F(Chooser, ClosesWhenAnotherWindowTakesTheFocusOrOnEscape)
{
    chooser->ShowAt({100, 100});
    ASSERT_TRUE(QTest::qWaitForWindowActive(chooser.get()));
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    // Losing activation is delivered through the event loop, so the test waits for the chooser to
    // close instead of checking at once.
    EXPECT_TRUE(TestSupport::waitUntil([&] { return !chooser->isVisible(); }, 5000));

    chooser->ShowAt({100, 100});
    ASSERT_TRUE(QTest::qWaitForWindowActive(chooser.get()));
    // Escape closes the chooser synchronously, as the check right after it requires.
    QTest::keyClick(chooser.get(), Qt::Key_Escape);
    EXPECT_FALSE(chooser->isVisible());
}

} // namespace
