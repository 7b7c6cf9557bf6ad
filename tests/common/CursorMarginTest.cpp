#include "CursorMargin.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>

#include <gtest/gtest.h>

namespace {

// Builds a bottom-up 1-bit mask of width 32: rows are given top-down, each a
// 32-bit pattern with bit 31 the leftmost pixel.
QByteArray bottomUp(const QList<quint32>& topDownRows)
{
    QByteArray bits;
    for (auto it = topDownRows.crbegin(); it != topDownRows.crend(); ++it) {
        for (int shift = 24; shift >= 0; shift -= 8)
            bits.append(static_cast<char>((*it >> shift) & 0xFF));
    }
    return bits;
}

QList<quint32> rows(int count, quint32 pattern)
{
    return QList<quint32>(count, pattern);
}

TEST(CursorMargin, ColourCursorUsesLowestDrawnRowOfTheAndMask)
{
    // An arrow drawn in rows 0-19 of a 32 x 32 cursor: AND bits 0 where drawn.
    const QByteArray mask = bottomUp(rows(20, 0x0FFFFFFF) + rows(12, 0xFFFFFFFF));
    EXPECT_EQ(CursorMarginFromMask(mask, 32, 32, 0), 19);
    EXPECT_EQ(CursorMarginFromMask(mask, 32, 32, 5), 14);
}

TEST(CursorMargin, MonochromeCursorFallsBackToTheXorMask)
{
    // AND mask all transparent; the XOR mask (first in memory) draws rows 0-9.
    const QByteArray andMask = bottomUp(rows(32, 0xFFFFFFFF));
    const QByteArray xorMask = bottomUp(rows(10, 0xF0000000) + rows(22, 0));
    EXPECT_EQ(CursorMarginFromMask(xorMask + andMask, 32, 64, 2), 7);
    // A square mask has no XOR half to look at.
    EXPECT_EQ(CursorMarginFromMask(andMask, 32, 32, 2), -2);
}

TEST(CursorMargin, ShortMaskKeepsTheDefault)
{
    EXPECT_EQ(CursorMarginFromMask(QByteArray(10, '\xFF'), 32, 32, 0), DefaultCursorMargin);
    EXPECT_EQ(CursorMarginFromMask(QByteArray(), 0, 0, 0), DefaultCursorMargin);
}

TEST(CursorMargin, ShapeCursorGivesTheDefault)
{
    EXPECT_EQ(GetCursorBottomMargin(), DefaultCursorMargin);
}

TEST(CursorMargin, PictureCursorIsMeasured)
{
    // A 16 x 16 picture drawn down to row 11, hot spot in row 3.
    QPixmap picture(16, 16);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.fillRect(QRect(2, 0, 6, 12), Qt::black);
    painter.end();
    QGuiApplication::setOverrideCursor(QCursor(picture, 2, 3));
    const int margin = GetCursorBottomMargin();
    QGuiApplication::restoreOverrideCursor();
    EXPECT_EQ(margin, 11 - 3);
}

} // namespace
