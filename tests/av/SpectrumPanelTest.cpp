// The spectrum display: bars from the control's pairs (in 64 bits, so a
// pair of -32768 is a full bar), fewer pairs keeping the other bars, and the
// bars painted as the bottom rows of the bar picture.

#include "SpectrumBars.h"
#include "TSpectrumPanel.h"

#include <QImage>

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(SpectrumBars, PairsBecomeBars)
{
    const struct
    {
        const char* what;
        std::vector<int16_t> values;
        SpectrumBarValues before;
        SpectrumBarValues after;
    } cases[] = {
        {"zeros", std::vector<int16_t>(16, 0), {5, 5, 5, 5, 5, 5, 5, 5}, {}},
        {"values and zeros",
         {255, 0, 3, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         {},
         {255, 5, 0, 0, 0, 0, 0, 0}},
        {"full scale in 64 bits", {-32768, -32768}, {}, {46340, 0, 0, 0, 0, 0, 0, 0}},
        {"more than eight pairs",
         {1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 7, 0, 8, 0, 9, 0, 10, 0},
         {},
         {1, 2, 3, 4, 5, 6, 7, 8}},
        {"fewer keep the rest", {7, 0, 9, 0}, {1, 1, 1, 1, 1, 1, 1, 1}, {7, 9, 1, 1, 1, 1, 1, 1}},
        {"an odd value left out", {6, 8, 100}, {0, 4, 0, 0, 0, 0, 0, 0}, {10, 4, 0, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SpectrumBarValues bars = c.before;
        TakeSpectrum(bars, c.values.data(), static_cast<int32_t>(c.values.size()));
        EXPECT_EQ(bars, c.after) << c.what;
    }
}

TEST(SpectrumBars, HeightsFollowTheValue)
{
    const struct
    {
        int image;
        int32_t value;
        int height;
    } cases[] = {{20, 255, 20}, {20, 1000, 20}, {20, 46340, 20}, {20, 128, 10},
                 {20, 12, 0},   {20, 13, 1},    {20, 0, 0},      {20, -5, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(SpectrumBarHeight(c.image, c.value), c.height) << c.value;
}

TEST(TSpectrumPanel, PaintsTheBottomRowsOfTheBarPictureOnTheBottomEdge)
{
    TSpectrumPanel panel;
    panel.resize(70, 20);
    // Rows coloured by their number.
    QImage bar(8, 20, QImage::Format_ARGB32);
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 8; ++x)
            bar.setPixel(x, y, qRgb(10 * y, 0, 255));
    }
    panel.SetBarImage(bar);
    const std::vector<int16_t> values{255, 0, 128, 0, 0, 0};
    panel.ShowSpectrum(values.data(), static_cast<int32_t>(values.size()));
    QImage shot(panel.size(), QImage::Format_ARGB32);
    shot.fill(Qt::transparent);
    panel.render(&shot, QPoint(), QRegion(), QWidget::DrawChildren);
    // Bar 0: the whole picture, from one pixel in.
    EXPECT_EQ(shot.pixel(1, 0), qRgb(0, 0, 255));
    EXPECT_EQ(shot.pixel(1, 19), qRgb(190, 0, 255));
    EXPECT_EQ(qAlpha(shot.pixel(0, 10)), 0) << "the spacing";
    // Bar 1: the bottom ten rows of the picture, standing on the bottom edge.
    EXPECT_EQ(qAlpha(shot.pixel(9, 9)), 0);
    EXPECT_EQ(shot.pixel(9, 10), qRgb(100, 0, 255));
    // Bar 2: nothing.
    EXPECT_EQ(qAlpha(shot.pixel(17, 19)), 0);
}

} // namespace
