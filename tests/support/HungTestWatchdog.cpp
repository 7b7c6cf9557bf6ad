#include "HungTestWatchdog.h"

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace HungTestWatchdog {

namespace {

constexpr const char* HungVariable = "TIVANO_HUNG_TESTS";

// Adds a name to a ':'-separated list of test patterns.
void appendPattern(std::string& list, const std::string& name)
{
    if (!list.empty())
        list.push_back(':');
    list.append(name);
}

class Watchdog : public ::testing::EmptyTestEventListener
{
public:
    Watchdog(int argc, char** argv) : m_arguments(argv, argv + argc)
    {
        m_thread = std::thread([this] { watch(); });
    }

    // Also when the program only lists its tests and never runs one.
    ~Watchdog() override
    {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_changed.notify_one();
        if (m_thread.joinable())
            m_thread.join();
    }

    void OnTestStart(const ::testing::TestInfo& test) override
    {
        std::lock_guard lock(m_mutex);
        m_current = std::string(test.test_suite_name()) + "." + test.name();
        m_deadline = std::chrono::steady_clock::now() + Limit();
        m_changed.notify_one();
    }

    void OnTestEnd(const ::testing::TestInfo&) override
    {
        std::lock_guard lock(m_mutex);
        m_finished.push_back(m_current);
        m_current.clear();
        m_changed.notify_one();
    }

private:
    void watch()
    {
        std::unique_lock lock(m_mutex);
        while (!m_stopping) {
            if (m_current.empty()) {
                m_changed.wait(lock);
                continue;
            }
            const std::string test = m_current;
            if (m_changed.wait_until(lock, m_deadline,
                                     [&] { return m_current != test || m_stopping; }))
                continue;
            restartWithout(test);
        }
    }

    // Never returns: reports the hung test and runs the rest anew.
    void restartWithout(const std::string& hung)
    {
        std::fprintf(
            stdout,
            "[  HUNG    ] %s did not finish within %lld s: it fails; the tests after it run anew\n",
            hung.c_str(), static_cast<long long>(Limit().count()));
        std::fflush(stdout);
        std::string hangs = EarlierHangs();
        appendPattern(hangs, hung);
        ::setenv(HungVariable, hangs.c_str(), 1);
        // The same process goes on: locks it held must not hold the rest back.
        ::unsetenv("XDG_RUNTIME_DIR");

        // The original filter, with the hung and the finished tests left out.
        std::string filter = ::testing::GTEST_FLAG(filter);
        std::string positive = filter;
        std::string negative;
        if (const size_t dash = filter.find('-'); dash != std::string::npos) {
            positive = filter.substr(0, dash);
            negative = filter.substr(dash + 1);
        }
        if (positive.empty())
            positive.assign(1, '*');
        for (const std::string& done : m_finished)
            appendPattern(negative, done);
        appendPattern(negative, hung);

        std::vector<std::string> arguments;
        for (const std::string& argument : m_arguments) {
            if (argument.rfind("--gtest_filter=", 0) != 0)
                arguments.push_back(argument);
        }
        arguments.push_back("--gtest_filter=" + positive + "-" + negative);
        std::vector<char*> argv;
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        ::execv("/proc/self/exe", argv.data());
        std::perror("restart after a hung test");
        std::_Exit(1);
    }

    std::vector<std::string> m_arguments;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::string m_current;
    std::chrono::steady_clock::time_point m_deadline;
    std::vector<std::string> m_finished;
    bool m_stopping = false;
};

} // namespace

std::chrono::seconds Limit()
{
    const char* text = std::getenv("TIVANO_TEST_HANG_LIMIT_S");
    const long seconds = text ? std::strtol(text, nullptr, 10) : 0;
    return std::chrono::seconds(seconds > 0 ? seconds : 120);
}

void Install(int argc, char** argv)
{
    ::testing::UnitTest::GetInstance()->listeners().Append(new Watchdog(argc, argv));
}

std::string EarlierHangs()
{
    const char* hangs = std::getenv(HungVariable);
    return hangs ? hangs : "";
}

} // namespace HungTestWatchdog
