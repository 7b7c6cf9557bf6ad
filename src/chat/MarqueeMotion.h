#pragma once

// Where a scrolling strip's text stands: it enters at the right edge, moves
// left by StepPixels every TickMs, and once it has left on the left it
// enters at the right edge again.

class MarqueeMotion
{
public:
    static constexpr int StepPixels = 2;
    static constexpr int TickMs = 90;

    // The text's left edge at the strip's right edge.
    void Start(int stripWidth, int textWidth)
    {
        m_textWidth = textWidth;
        m_x = stripWidth;
    }
    // One tick; stripWidth is the strip's width now.
    void Step(int stripWidth)
    {
        m_x -= StepPixels;
        if (m_x + m_textWidth <= 0)
            m_x = stripWidth;
    }
    // The text's left edge, in the strip's pixels.
    int x() const { return m_x; }

private:
    int m_x = 0;
    int m_textWidth = 0;
};
