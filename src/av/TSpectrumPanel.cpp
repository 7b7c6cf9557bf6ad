/*
 * Keeps eight bar values and a bar picture, and paints the bars from them.
 */
#include "TSpectrumPanel.h"

#include <QPainter>

namespace {

constexpr int Spacing = 1;

} // namespace

TSpectrumPanel::TSpectrumPanel(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("panel"));
    resize(70, 40);
}

void TSpectrumPanel::SetBarImage(const QImage& bar)
{
    m_bar = bar;
    update();
}

void TSpectrumPanel::ShowSpectrum(const int16_t* values, int32_t count)
{
    TakeSpectrum(m_bars, values, count);
    // repaint paints at once, unlike the update in SetBarImage, so the new bars show during the
    // call.
    repaint();
}

void TSpectrumPanel::paintEvent(QPaintEvent*)
{
    if (m_bar.isNull())
        return;
    QPainter painter(this);
    for (size_t i = 0; i < m_bars.size(); ++i) {
        const int h = SpectrumBarHeight(m_bar.height(), m_bars[i]);
        if (h == 0)
            continue;
        // Bars sit one picture width apart, starting one pixel in: with a picture 8 wide, bar 2
        // starts at x 17.
        const int x = static_cast<int>(i) * m_bar.width() + Spacing;
        painter.drawImage(QPoint(x, height() - h),
                          m_bar.copy(0, m_bar.height() - h, m_bar.width(), h));
    }
}
