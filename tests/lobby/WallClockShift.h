#pragma once

// Sets the computer's wall clock forward or back for this test program alone:
// the program exports its own clock_gettime and gettimeofday, which every
// library of the process reaches first, and adds the shift to the real-time
// clocks. The steady clock is left alone, as when a user sets the
// computer's clock.

#include <cstdint>

namespace WallClockShift {

void set(int64_t shiftMs);

} // namespace WallClockShift
