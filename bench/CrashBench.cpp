// Crash reporting's costs: installing the handlers (what every process that
// loads the socket library pays at load), and writing the minidump of a
// process with 2,000 executable file mappings (what a crash pays before the
// box shows), with the dump's size.

#include "BenchRun.h"
#include "CrashHandler.h"
#include "Minidump.h"

#include <QCoreApplication>
#include <QDir>

#include <benchmark/benchmark.h>

#include <csignal>
#include <exception>
#include <fcntl.h>
#include <iterator>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>
#include <vector>

namespace {

void BM_InstallCrashHandler(benchmark::State& state)
{
    const int crashSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGTRAP, SIGABRT};
    struct sigaction before[std::size(crashSignals)];
    for (size_t i = 0; i < std::size(crashSignals); ++i)
        sigaction(crashSignals[i], nullptr, &before[i]);
    const std::terminate_handler terminate = std::get_terminate();
    QTemporaryDir folder;
    const QByteArray dump = QFile::encodeName(folder.filePath("CrashReport.mdmp"));
    const QByteArray report = QFile::encodeName(folder.filePath("CrashReport.log"));
    for (auto _ : state) {
        CrashHandler::InstallCrashHandler(dump.constData(), report.constData());
        state.PauseTiming();
        for (size_t i = 0; i < std::size(crashSignals); ++i)
            sigaction(crashSignals[i], &before[i], nullptr);
        std::set_terminate(terminate);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_InstallCrashHandler)->Unit(benchmark::kMicrosecond);

void BM_MinidumpWith2000Mappings(benchmark::State& state)
{
    const int mappings = BenchSmoke() ? 20 : 2000;
    // An ELF file with a build id, mapped whole each time, so every module's
    // header, program headers and notes are read as a crash reads them.
    const int file = ::open(VELTRIX_LIBRARY, O_RDONLY);
    struct stat status
    {
    };
    if (file < 0 || ::fstat(file, &status) != 0) {
        state.SkipWithError("cannot open the library to map");
        return;
    }
    const auto length = static_cast<size_t>(status.st_size);
    std::vector<void*> views;
    for (int i = 0; i < mappings; ++i) {
        void* view = ::mmap(nullptr, length, PROT_READ | PROT_EXEC, MAP_PRIVATE, file, 0);
        if (view == MAP_FAILED) {
            state.SkipWithError("cannot map the library");
            return;
        }
        views.push_back(view);
    }
    QTemporaryDir folder;
    ucontext_t context;
    getcontext(&context);
    Minidump::Crash crash;
    crash.signal = SIGSEGV;
    crash.code = SEGV_MAPERR;
    crash.thread = static_cast<pid_t>(::syscall(SYS_gettid));
    crash.context = &context;
    const QByteArray dump = QFile::encodeName(folder.filePath("CrashReport.mdmp"));
    off_t size = 0;
    for (auto _ : state) {
        const int fd = ::open(dump.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0 || !Minidump::Write(fd, crash)) {
            state.SkipWithError("the dump was not written");
            break;
        }
        struct stat written
        {
        };
        ::fstat(fd, &written);
        size = written.st_size;
        ::close(fd);
    }
    for (void* view : views)
        ::munmap(view, length);
    ::close(file);
    state.counters["dump_KiB"] = static_cast<double>(size) / 1024.0;
    state.counters["mappings"] = mappings;
}
BENCHMARK(BM_MinidumpWith2000Mappings)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    return RunBenchmarks(argc, argv);
}
