#include "WallClockShift.h"

#include <atomic>

#include <dlfcn.h>
#include <sys/time.h>
#include <time.h>

namespace {

std::atomic<int64_t> shift{0};

} // namespace

void WallClockShift::set(int64_t shiftMs)
{
    shift = shiftMs;
}

extern "C" int clock_gettime(clockid_t clock, struct timespec* time)
{
    using Real = int (*)(clockid_t, struct timespec*);
    static const auto real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "clock_gettime"));
    const int result = real(clock, time);
    const int64_t by = shift.load(std::memory_order_relaxed);
    if (result != 0 || by == 0 || (clock != CLOCK_REALTIME && clock != CLOCK_REALTIME_COARSE))
        return result;
    constexpr int64_t Billion = 1'000'000'000;
    const int64_t nanoseconds = time->tv_sec * Billion + time->tv_nsec + by * 1'000'000;
    time->tv_sec = static_cast<time_t>(nanoseconds / Billion);
    time->tv_nsec = static_cast<long>(nanoseconds % Billion);
    return result;
}

extern "C" int gettimeofday(struct timeval* time, void* zone)
{
    using Real = int (*)(struct timeval*, void*);
    static const auto real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "gettimeofday"));
    const int result = real(time, zone);
    const int64_t by = shift.load(std::memory_order_relaxed);
    if (result != 0 || by == 0)
        return result;
    constexpr int64_t Million = 1'000'000;
    const int64_t microseconds = time->tv_sec * Million + time->tv_usec + by * 1000;
    time->tv_sec = static_cast<time_t>(microseconds / Million);
    time->tv_usec = static_cast<suseconds_t>(microseconds % Million);
    return result;
}
