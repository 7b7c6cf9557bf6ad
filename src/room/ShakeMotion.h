#pragma once

// The window shake: every 40 ms tick moves the window 3 pixels from where it
// is (right, up, left, down in turn) for at most 17 moves and at most two
// seconds; then the window goes back to the rectangle it started in. A shake
// started during another keeps the first one's rectangle.

#include <QPoint>
#include <QRect>

#include <optional>

class ShakeMotion
{
public:
    static constexpr int TickMs = 40;
    static constexpr int LastMove = 16;
    static constexpr int MaxDurationMs = 2000;
    static constexpr int Step = 3;

    void Start(const QRect& window, qint64 nowMs);
    // The offset to move the window by now, or nothing when the shake is over.
    std::optional<QPoint> Tick(qint64 nowMs);
    const QRect& startRect() const { return m_start; }

private:
    bool m_running = false;
    int m_count = 0;
    qint64 m_startMs = 0;
    QRect m_start;
};
