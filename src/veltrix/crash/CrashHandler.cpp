#include "CrashHandler.h"

#include "CrashCodes.h"
#include "Minidump.h"

#include <atomic>
#include <csignal>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;
extern "C" pid_t _Fork(void);

namespace CrashHandler {

namespace {

const int Signals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGTRAP, SIGABRT};

char dumpPath[PathCapacity];
char reportPath[PathCapacity];
char boxProgram[PathCapacity];
char* boxArguments[2] = {boxProgram, nullptr};
uint32_t processors = 1;

struct sigaction replaced[NSIG];
std::terminate_handler replacedTerminate = nullptr;
std::atomic<pid_t> writer{0};
std::atomic<bool> cppException{false};

pid_t threadId()
{
    return static_cast<pid_t>(::syscall(SYS_gettid));
}

// Copies text into a path buffer whole, or leaves it empty.
void store(char (&buffer)[PathCapacity], const char* text)
{
    buffer[0] = 0;
    if (!text)
        return;
    const size_t length = std::strlen(text);
    if (length < PathCapacity)
        std::memcpy(buffer, text, length + 1);
}

void writeAll(int fd, const char* bytes, size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, bytes, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        bytes += written;
        size -= static_cast<size_t>(written);
    }
}

void writeDump(const Minidump::Crash& crash)
{
    if (!dumpPath[0])
        return;
    ::unlink(dumpPath);
    const int fd = ::open(dumpPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    Minidump::Write(fd, crash);
    ::close(fd);
}

void appendReport(uint32_t code)
{
    if (!reportPath[0])
        return;
    const int fd = ::open(reportPath, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (fd < 0)
        return;
    const char* text = CrashCodes::Text(code);
    writeAll(fd, text, std::strlen(text));
    writeAll(fd, "\r\n", 2);
    ::close(fd);
}

void showBox()
{
    if (!boxProgram[0])
        return;
    const pid_t child = _Fork();
    if (child == 0) {
        ::execve(boxProgram, boxArguments, environ);
        ::_exit(127);
    }
    if (child < 0)
        return;
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
}

void handle(int signal, siginfo_t* info, void* context)
{
    // A crash under alignment checking: the handler's own accesses must not
    // trip over it (the crashing context keeps its flag).
    asm volatile("pushf\n\tandl $~0x40000, (%%rsp)\n\tpopf" ::: "cc", "memory");
    const pid_t self = threadId();
    pid_t none = 0;
    if (!writer.compare_exchange_strong(none, self)) {
        if (none == self) {
            // A fault inside the handler: the default action, at once.
            ::signal(signal, SIG_DFL);
            ::syscall(SYS_tgkill, ::getpid(), self, signal);
            return;
        }
        for (;;)
            ::pause(); // another thread reports; the process ends with it
    }
    const auto* user = static_cast<const ucontext_t*>(context);
    const auto fault = reinterpret_cast<uint64_t>(info->si_addr);
    const auto sp = static_cast<uint64_t>(user->uc_mcontext.gregs[REG_RSP]);
    uint32_t code = CrashCodes::FromSignal(signal, info->si_code, fault, sp);
    if (signal == SIGABRT && cppException.load())
        code = CrashCodes::CppException;

    writeDump({signal, info->si_code, fault, self, user, processors});
    appendReport(code);
    showBox();

    // Hand over to what was there before: a fault returns and happens again;
    // what does not recur by itself is raised again.
    ::sigaction(signal, &replaced[signal], nullptr);
    const bool recurs = info->si_code > 0 && signal != SIGABRT && signal != SIGTRAP;
    if (!recurs)
        ::syscall(SYS_tgkill, ::getpid(), self, signal);
}

void terminating()
{
    if (std::current_exception())
        cppException = true;
    if (replacedTerminate)
        replacedTerminate();
    std::abort();
}

} // namespace

void InstallCrashHandler(const char* dump, const char* report)
{
    store(dumpPath, dump);
    store(reportPath, report);
    const long online = ::sysconf(_SC_NPROCESSORS_ONLN);
    processors = online > 0 ? static_cast<uint32_t>(online) : 1;
    struct sigaction action
    {
    };
    action.sa_sigaction = handle;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int signal : Signals) {
        struct sigaction current
        {
        };
        ::sigaction(signal, nullptr, &current);
        if ((current.sa_flags & SA_SIGINFO) && current.sa_sigaction == handle)
            continue; // installed already: keep what it replaced
        ::sigaction(signal, &action, &replaced[signal]);
    }
    const std::terminate_handler previous = std::set_terminate(terminating);
    if (previous != terminating)
        replacedTerminate = previous;
}

void SetBoxProgram(const char* program)
{
    store(boxProgram, program);
}

} // namespace CrashHandler
