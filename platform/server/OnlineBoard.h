#pragma once

// The hall's online counts gathered from the room processes' reports. A
// process reports every few seconds; a report older than Lifetime is from a
// process that went away and counts no more. Thread-safe.

#include <QHash>
#include <QString>

#include <cstdint>
#include <mutex>

class OnlineBoard
{
public:
    static constexpr int64_t LifetimeMs = 15000;

    void report(const QString& process, const QHash<int32_t, int>& counts, int64_t nowMs);
    // The counts of the processes heard from lately, added to local's.
    QHash<int32_t, int> counts(int64_t nowMs, QHash<int32_t, int> local) const;

private:
    struct Report
    {
        QHash<int32_t, int> counts;
        int64_t atMs = 0;
    };
    mutable std::mutex m_mutex;
    QHash<QString, Report> m_reports;
};
