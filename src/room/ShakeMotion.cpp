#include "ShakeMotion.h"

void ShakeMotion::Start(const QRect& window, qint64 nowMs)
{
    // A shake during a shake goes on from the first one's rectangle, not
    // from where the window has been moved to.
    if (!m_running)
        m_start = window;
    m_running = true;
    m_count = 0;
    m_startMs = nowMs;
}

std::optional<QPoint> ShakeMotion::Tick(qint64 nowMs)
{
    if (m_count > LastMove || nowMs - m_startMs > MaxDurationMs) {
        m_running = false;
        return std::nullopt;
    }
    static constexpr QPoint Moves[4] = {{Step, 0}, {0, -Step}, {-Step, 0}, {0, Step}};
    return Moves[m_count++ % 4];
}
