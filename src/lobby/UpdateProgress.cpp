#include "UpdateProgress.h"

#include <algorithm>

void UpdateProgress::setTotal(int64_t total)
{
    m_total = std::max<int64_t>(total, 0);
    m_atLastTick = 0;
}

void UpdateProgress::setReceived(int64_t received)
{
    m_received = std::max<int64_t>(received, 0);
    int64_t percent = m_percent;
    if (m_total >= 1000)
        percent = m_received / 1000 * 100 / (m_total / 1000);
    else if (m_total > 0)
        percent = m_received * 100 / m_total;
    m_percent = static_cast<int>(std::clamp<int64_t>(percent, 0, 100));
}

int64_t UpdateProgress::tick()
{
    const int64_t speed = std::max<int64_t>(m_received - m_atLastTick, 0) / 1000;
    m_atLastTick = m_received;
    return speed;
}
