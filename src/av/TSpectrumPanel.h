#pragma once

// The spectrum display over a video frame: eight bars, each the bottom rows
// of the bar picture as high as its value (255 the whole picture), side by
// side from one pixel in, over whatever lies beneath.

#include "SpectrumBars.h"

#include <QImage>
#include <QWidget>

class TSpectrumPanel : public QWidget
{
public:
    explicit TSpectrumPanel(QWidget* parent = nullptr);

    void SetBarImage(const QImage& bar);
    // The control's buffer: count 16-bit values in (real, imaginary) pairs.
    void ShowSpectrum(const int16_t* values, int32_t count);
    const SpectrumBarValues& bars() const { return m_bars; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SpectrumBarValues m_bars{};
    QImage m_bar;
};
