#pragma once

// Turns a test that hangs into a failure that names it. A test that runs
// longer than the limit (120 s) is reported as hung; the program then starts itself
// again with that test and every finished one left out, so the tests after
// it still run and report, and the program's exit status is a failure.

#include <gtest/gtest.h>

#include <chrono>

namespace HungTestWatchdog {

// The limit; TIVANO_TEST_HANG_LIMIT_S sets another (the watchdog's own check).
std::chrono::seconds Limit();

// Installs the watchdog as a listener; call after InitGoogleTest. argv is
// kept for the restart.
void Install(int argc, char** argv);

// The tests that hung in earlier runs of this program (empty when none).
std::string EarlierHangs();

} // namespace HungTestWatchdog
