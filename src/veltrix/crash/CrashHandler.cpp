#include "CrashHandler.h"

#include "CrashCodes.h"
#include "Minidump.h"

#include <atomic>
#include <climits>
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
char boxProgram[PATH_MAX];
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
template <size_t Capacity> void store(char (&buffer)[Capacity], const char* text)
{
    buffer[0] = 0;
    if (!text)
        return;
    const size_t length = std::strlen(text);
    if (length < Capacity)
        std::memcpy(buffer, text, length + 1);
}

// text + decimal number into a buffer; false when it does not fit.
template <size_t Capacity> bool withNumber(char (&into)[Capacity], const char* text, uint32_t n)
{
    char digits[12];
    size_t count = 0;
    do {
        digits[count++] = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n > 0);
    const size_t length = std::strlen(text);
    if (length + 1 + count + 1 > Capacity)
        return false;
    std::memcpy(into, text, length);
    into[length] = '.';
    for (size_t i = 0; i < count; ++i)
        into[length + 1 + i] = digits[count - 1 - i];
    into[length + 1 + count] = 0;
    return true;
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

// Written under a name of this process's own and then put in place, so two
// processes crashing at once never write into one file.
void writeDump(const Minidump::Crash& crash)
{
    char partial[PathCapacity + 16];
    if (!dumpPath[0] || !withNumber(partial, dumpPath, static_cast<uint32_t>(::getpid())))
        return;
    ::unlink(partial);
    const int fd = ::open(partial, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    const bool written = Minidump::Write(fd, crash);
    ::close(fd);
    if (!written || ::rename(partial, dumpPath) != 0)
        ::unlink(partial);
}

void appendReport(uint32_t code)
{
    if (!reportPath[0])
        return;
    const int fd = ::open(reportPath, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (fd < 0)
        return;
    // One write, so lines of processes crashing at once do not mix.
    char line[512];
    const char* text = CrashCodes::Text(code);
    const size_t length = std::strlen(text);
    if (length + 2 <= sizeof line) {
        std::memcpy(line, text, length);
        std::memcpy(line + length, "\r\n", 2);
        writeAll(fd, line, length + 2);
    }
    ::close(fd);
}

void showBox()
{
    if (!boxProgram[0])
        return;
    const pid_t child = _Fork();
    if (child == 0) {
        // The box starts clean: no blocked signals, none of this process's files.
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        ::syscall(SYS_close_range, 3U, ~0U, 0U);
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
    // A crash under alignment checking: the handler's own accesses (and the
    // handler it hands over to) must not trip over it; the crashing context
    // keeps its flag. Clear of the red zone.
    asm volatile("sub $128, %%rsp\n\tpushf\n\tandl $~0x40000, (%%rsp)\n\tpopf\n\tadd $128, %%rsp" ::
                     : "cc", "memory");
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
    // A sent signal carries the sender's id where a fault has its address.
    const uint64_t fault = info->si_code > 0 ? reinterpret_cast<uint64_t>(info->si_addr) : 0;
    const auto sp = static_cast<uint64_t>(user->uc_mcontext.gregs[REG_RSP]);
    const uint32_t code =
        CrashCodes::FromCrash(signal, info->si_code, fault, sp, cppException.load());

    writeDump({signal, info->si_code, fault, self, user, processors});
    appendReport(code);
    showBox();

    // Hand over to what was there before. A handler of its own (a
    // sanitizer's) is called as the system would have; otherwise a fault
    // returns and happens again, and what does not recur by itself is
    // raised again. An ignored crash signal still ends the process.
    struct sigaction before = replaced[signal];
    if (!(before.sa_flags & SA_SIGINFO) && before.sa_handler == SIG_IGN)
        before.sa_handler = SIG_DFL;
    ::sigaction(signal, &before, nullptr);
    if (before.sa_flags & SA_SIGINFO) {
        before.sa_sigaction(signal, info, context);
        return;
    }
    if (before.sa_handler != SIG_DFL) {
        before.sa_handler(signal);
        return;
    }
    if (!CrashCodes::Recurs(signal, info->si_code))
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
