#include "ImageList.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace {

const QRgb Key = qRgb(255, 0, 255);

// A strip of columns x rows tiles of w x h, each filled with its own colour
// (tile number n gets red = 10 * n) and with the key colour in its
// bottom-left pixel.
QImage makeStrip(int columns, int rows, int w, int h, int extraWidth = 0, int extraHeight = 0)
{
    QImage strip(columns * w + extraWidth, rows * h + extraHeight, QImage::Format_RGB32);
    strip.fill(Qt::white);
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            const int n = row * columns + column;
            QPainter painter(&strip);
            painter.fillRect(QRect(column * w, row * h, w, h), QColor(10 * n, 100, 50));
            painter.end();
            strip.setPixel(column * w, row * h + h - 1, Key);
        }
    }
    return strip;
}

int tileNumber(const ImageList& list, int index)
{
    return qRed(list.pixmap(index).toImage().pixel(1, 1)) / 10;
}

TEST(ImageStrip, ThreeByTwoAddsSixTilesRowByRow)
{
    ImageList list(8, 6);
    AddImageStrip(list, makeStrip(3, 2, 8, 6));
    ASSERT_EQ(list.count(), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(tileNumber(list, i), i);
    // The bottom-left pixel's colour is see-through, the rest opaque.
    const QImage first = list.pixmap(0).toImage();
    EXPECT_EQ(qAlpha(first.pixel(0, 5)), 0);
    EXPECT_EQ(qAlpha(first.pixel(3, 3)), 255);
}

struct StripCase
{
    const char* name;
    int columns, rows, extraWidth, extraHeight;
    int expected;
};

class ImageStripSplit : public ::testing::TestWithParam<StripCase>
{
};

TEST_P(ImageStripSplit, SplitsOnlyWholeMultiples)
{
    const StripCase& c = GetParam();
    ImageList list(8, 6);
    AddImageStrip(list, makeStrip(c.columns, c.rows, 8, 6, c.extraWidth, c.extraHeight));
    EXPECT_EQ(list.count(), c.expected) << c.name;
    for (int i = 0; i < list.count(); ++i)
        EXPECT_EQ(tileNumber(list, i), i) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ImageStripSplit,
    ::testing::Values(StripCase{"single tile", 1, 1, 0, 0, 0},
                      StripCase{"neither dimension a multiple", 3, 2, 3, 2, 0},
                      // Four wide, height not a multiple: the top band's four tiles.
                      StripCase{"top band", 4, 1, 0, 4, 4},
                      StripCase{"one column of three", 1, 3, 0, 0, 3}),
    [](const auto& info) {
        QString name = QString::fromLatin1(info.param.name);
        name.replace(' ', '_');
        return name.toStdString();
    });

TEST(ImageStrip, NullStripAddsNothing)
{
    ImageList list(16, 16);
    AddImageStrip(list, QImage());
    EXPECT_EQ(list.count(), 0);
    EXPECT_TRUE(list.pixmap(0).isNull());
}

} // namespace
