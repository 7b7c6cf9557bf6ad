// The hung-test watchdog, tried on itself: run by CheckWatchdog.cmake with a
// short limit, one test here hangs on purpose; the check expects it named as
// hung, the test after it run, and the program's status a failure.

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

TEST(WatchdogSelfTest, RunsBeforeTheHang)
{
    SUCCEED();
}

TEST(WatchdogSelfTest, Hangs)
{
    if (qEnvironmentVariableIsEmpty("TIVANO_WATCHDOG_SELF_TEST"))
        GTEST_SKIP() << "hangs only when the watchdog check runs it";
    for (;;)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
}

TEST(WatchdogSelfTest, RunsAfterTheHang)
{
    SUCCEED();
}

} // namespace
