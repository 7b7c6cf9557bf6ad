// The hint window's placement: below the pointer by the cursor margin, kept
// on the screen at every edge, one line per "\r".

#include "TItemHintWindow.h"
#include "CursorMargin.h"

#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

namespace {

struct Placement
{
    const char* name;
    QPointF pointer; // as a fraction of the screen
};

class HintPlacement : public ::testing::TestWithParam<Placement>
{
};

TEST_P(HintPlacement, StaysOnTheScreenNearThePointer)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QPoint pointer(screen.left() + int(GetParam().pointer.x() * (screen.width() - 1)),
                         screen.top() + int(GetParam().pointer.y() * (screen.height() - 1)));
    TItemHintWindow hint;
    const QString text = QStringLiteral("演示用户\r(10001)");
    const QRect rect = hint.HintRect(text, pointer);
    EXPECT_TRUE(screen.contains(rect)) << GetParam().name;
    EXPECT_GT(rect.height(), hint.fontMetrics().height() * 2 - 1) << "two lines";
    // Below the pointer by the margin where there is room, else above it.
    if (pointer.y() + GetCursorBottomMargin() + rect.height() - 1 <= screen.bottom())
        EXPECT_EQ(rect.top(), pointer.y() + GetCursorBottomMargin());
    else
        EXPECT_LT(rect.bottom(), pointer.y());
    // At the pointer's column where there is room, else against the right edge.
    if (pointer.x() + rect.width() - 1 <= screen.right())
        EXPECT_EQ(rect.left(), pointer.x());
    else
        EXPECT_EQ(rect.right(), screen.right());
}

INSTANTIATE_TEST_SUITE_P(Edges, HintPlacement,
                         ::testing::Values(Placement{"Middle", {0.5, 0.5}},
                                           Placement{"TopLeft", {0, 0}},
                                           Placement{"RightEdge", {1, 0.5}},
                                           Placement{"BottomEdge", {0.5, 1}},
                                           Placement{"BottomRight", {1, 1}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TItemHintWindow, ShowsTextAndHidesOnEmptyText)
{
    TItemHintWindow hint;
    hint.ShowHint(QStringLiteral("一行\r两行"), QPoint(100, 100));
    EXPECT_TRUE(hint.isVisible());
    EXPECT_EQ(hint.text(), QStringLiteral("一行\n两行"));
    EXPECT_EQ(hint.geometry(), hint.HintRect(QStringLiteral("一行\r两行"), QPoint(100, 100)));
    EXPECT_FALSE(hint.testAttribute(Qt::WA_WState_Hidden));
    hint.ShowHint(QString(), QPoint(100, 100));
    EXPECT_FALSE(hint.isVisible());
    EXPECT_EQ(hint.font().family(), QStringLiteral("宋体"));
    EXPECT_EQ(hint.font().pointSize(), 9);
}

// The window is as large as its label needs to lay the text out in it: a
// short hint never wraps into a line it has no room for, in the program's
// style or in one that gives hints a larger font.
TEST(TItemHintWindow, HoldsItsTextWithoutWrapping)
{
    for (const QString& style : {QStringLiteral("QToolTip { border: 1px solid #767676; }"),
                                 QStringLiteral("QLabel { font-size: 21px; }")}) {
        TItemHintWindow hint;
        hint.setStyleSheet(style);
        for (const QString& text : {QStringLiteral("可爱2"), QStringLiteral("微笑2"),
                                    QStringLiteral("演示用户\r(10001)")}) {
            hint.ShowHint(text, QPoint(100, 100));
            EXPECT_LE(hint.heightForWidth(hint.width()), hint.height())
                << style.toStdString() << " " << text.toStdString();
        }
    }
}

} // namespace
