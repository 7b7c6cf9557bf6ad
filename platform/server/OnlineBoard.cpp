/*
 * Keeps the latest report for each process name under one mutex. counts adds the fresh reports to
 * the caller's local counts key by key, capping each sum at INT_MAX.
 */
#include "OnlineBoard.h"

#include <algorithm>
#include <limits>

void OnlineBoard::report(const QString& process, const QHash<int32_t, int>& counts, int64_t nowMs)
{
    const std::lock_guard lock(m_mutex);
    // Processes gone quiet leave, so the board never outgrows the live ones.
    m_reports.removeIf(
        [nowMs](const auto& entry) { return nowMs - entry.value().atMs > LifetimeMs; });
    m_reports.insert(process, {counts, nowMs});
}

QHash<int32_t, int> OnlineBoard::counts(int64_t nowMs, QHash<int32_t, int> local) const
{
    const std::lock_guard lock(m_mutex);
    for (const Report& report : m_reports) {
        if (nowMs - report.atMs > LifetimeMs)
            continue;
        for (auto it = report.counts.cbegin(); it != report.counts.cend(); ++it) {
            // The sum is taken in 64 bits, so INT_MAX plus 1 is clamped instead of overflowing.
            const int64_t sum = int64_t(local.value(it.key())) + it.value();
            local[it.key()] =
                static_cast<int>(std::min<int64_t>(sum, std::numeric_limits<int>::max()));
        }
    }
    return local;
}
