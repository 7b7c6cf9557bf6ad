#include "OnlineBoard.h"

void OnlineBoard::report(const QString& process, const QHash<int32_t, int>& counts, int64_t nowMs)
{
    const std::lock_guard lock(m_mutex);
    m_reports.insert(process, {counts, nowMs});
}

QHash<int32_t, int> OnlineBoard::counts(int64_t nowMs, QHash<int32_t, int> local) const
{
    const std::lock_guard lock(m_mutex);
    for (const Report& report : m_reports) {
        if (nowMs - report.atMs > LifetimeMs)
            continue;
        for (auto it = report.counts.cbegin(); it != report.counts.cend(); ++it)
            local[it.key()] += it.value();
    }
    return local;
}
