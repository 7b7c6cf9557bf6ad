// The rolling tip: where its text stands after a number of ticks, entering
// again once it has left, starting again on a new tip, and moving only
// while it is shown with a tip.

#include "MarqueeMotion.h"
#include "TRollingTipPanel.h"
#include "TestSupport.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(Marquee, MovesLeftTwoPixelsATickAndEntersAgainOnceItHasLeft)
{
    struct Case
    {
        int strip;
        int text;
        int steps;
        int x;
    };
    const Case cases[] = {
        {200, 50, 0, 200},                   // at the right edge
        {200, 50, 1, 198},                   // two pixels a tick
        {200, 50, 100, 0},                   // at the left edge
        {200, 50, 124, -48},                 // two pixels still showing
        {200, 50, 125, 200},                 // gone: at the right edge again
        {200, 50, 126, 198}, {10, 0, 5, 10}, // an empty text re-enters at once
    };
    for (const Case& c : cases) {
        MarqueeMotion motion;
        motion.Start(c.strip, c.text);
        for (int i = 0; i < c.steps; ++i)
            motion.Step(c.strip);
        EXPECT_EQ(motion.x(), c.x) << c.strip << "/" << c.text << " after " << c.steps;
    }
}

TEST(RollingTip, ANewTipStartsAtTheRightEdgeAndMovesOnlyWhileShown)
{
    TRollingTipPanel tip;
    tip.resize(300, 22);
    tip.SetTip(QStringLiteral("<b>欢迎</b>光临"));
    EXPECT_FALSE(tip.moving()) << "not shown";
    tip.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tip));
    EXPECT_TRUE(tip.moving());
    EXPECT_EQ(tip.tipX(), 300);
    EXPECT_TRUE(TestSupport::waitUntil([&] { return tip.tipX() < 300; }, 5000))
        << "the timer moves it";
    for (int i = 0; i < 10; ++i)
        tip.Step();
    EXPECT_LT(tip.tipX(), 280);

    tip.SetTip(QStringLiteral("another"));
    EXPECT_EQ(tip.tipX(), 300) << "a new tip starts again";
    EXPECT_EQ(tip.toPlainText(), QStringLiteral("another"));
    tip.hide();
    EXPECT_FALSE(tip.moving());
    tip.show();
    EXPECT_TRUE(tip.moving());
    tip.SetTip(QString());
    EXPECT_FALSE(tip.moving()) << "nothing to move";
}

TEST(RollingTip, DrawsTheTipWhereItStandsOnWhite)
{
    TRollingTipPanel tip;
    tip.resize(200, 22);
    // A red block: spaces on a red background.
    tip.SetTip(QStringLiteral("<span style=\"background:#ff0000\">%1</span>")
                   .arg(QStringLiteral("&nbsp;").repeated(8)));
    tip.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tip));
    // Entering: all white still.
    QImage shot = tip.grab().toImage();
    EXPECT_EQ(shot.pixelColor(100, 11), QColor(Qt::white));
    for (int i = 0; i < 50; ++i)
        tip.Step(); // 100 pixels in
    shot = tip.grab().toImage();
    EXPECT_EQ(shot.pixelColor(110, 11), QColor(Qt::red));
    EXPECT_EQ(shot.pixelColor(90, 11), QColor(Qt::white));
}

} // namespace
