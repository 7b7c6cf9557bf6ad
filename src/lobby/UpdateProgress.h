#pragma once

// The update window's figures from the byte counts the download service
// reports: the size and the speed in kilobytes of 1000 bytes, and the
// gauge's percentage. The percentage divides whole kilobytes while the total
// has any; a smaller total is divided in bytes, and before any total the
// gauge keeps where it was. 64-bit throughout, clamped to 0..100, so files
// over 2 GB and more bytes than announced read sensibly.

#include <cstdint>

class UpdateProgress
{
public:
    // The total is known: the speed's count starts again from zero.
    void setTotal(int64_t total);
    void setReceived(int64_t received);
    // A second passed: kilobytes received since the last tick.
    int64_t tick();

    int64_t sizeKB() const { return m_total / 1000; }
    int percent() const { return m_percent; }

private:
    int64_t m_total = 0;
    int64_t m_received = 0;
    int64_t m_atLastTick = 0;
    int m_percent = 0;
};
