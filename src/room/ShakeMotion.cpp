#include "ShakeMotion.h"

void ShakeMotion::Start(const QRect& window, qint64 nowMs)
{
    m_count = 0;
    m_startMs = nowMs;
    m_start = window;
}

std::optional<QPoint> ShakeMotion::Tick(qint64 nowMs)
{
    if (m_count > LastMove || nowMs - m_startMs > MaxDurationMs)
        return std::nullopt;
    static constexpr QPoint Moves[4] = {{Step, 0}, {0, -Step}, {-Step, 0}, {0, Step}};
    return Moves[m_count++ % 4];
}
