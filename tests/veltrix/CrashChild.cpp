// A program that loads the socket library from the path it is given and
// then crashes in the way it is told, for the crash reporting tests. Built
// with debug information and frame pointers so a debugger can name each
// crashing function in the dump.

#include "AltSignalStack.h"

#include <atomic>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <exception>
#include <fcntl.h>
#include <stdexcept>
#include <string>
#include <sys/mman.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

#define CRASHER extern "C" __attribute__((noinline))

CRASHER void crashByNullWrite()
{
    *static_cast<volatile int*>(nullptr) = 1;
}

CRASHER int crashByDivision()
{
    volatile int dividend = 7; // 1 / x would become a comparison
    volatile int zero = 0;
    return dividend / zero;
}

CRASHER void crashByInvalidInstruction()
{
    asm volatile("ud2");
}

CRASHER void crashByBreakpoint()
{
    asm volatile("int3");
}

CRASHER int crashByMisalignedRead()
{
    alignas(8) static char bytes[16] = {};
    asm volatile("pushf\n\torl $0x40000, (%%rsp)\n\tpopf" ::: "cc", "memory"); // alignment check on
    return *reinterpret_cast<volatile int*>(bytes + 1);
}

CRASHER int crashByTruncatedMapping(const char* folder)
{
    const std::string path = std::string(folder) + "/mapped.bin";
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
    if (fd < 0 || ::ftruncate(fd, 8192) != 0)
        return -1;
    auto* mapped = static_cast<volatile char*>(::mmap(nullptr, 8192, PROT_READ, MAP_SHARED, fd, 0));
    if (mapped == MAP_FAILED || ::ftruncate(fd, 0) != 0)
        return -1;
    return mapped[4096];
}

CRASHER void throwOnMain()
{
    throw std::runtime_error("nobody catches this");
}

CRASHER void throwOnWorker()
{
    throw std::runtime_error("nobody catches this either");
}

// Deeper until the stack runs out; the limit only keeps the compiler from
// calling it endless.
CRASHER int recurse(int depth)
{
    volatile char frame[1024];
    frame[0] = static_cast<char>(depth);
    if (depth == INT32_MAX)
        return 0;
    return recurse(depth + 1) + frame[0];
}

CRASHER void crashTwoThreadsAtOnce()
{
    std::atomic<int> ready{0};
    const auto crash = [&ready] {
        UseAltSignalStack();
        ++ready;
        while (ready.load() < 2) {
        }
        crashByNullWrite();
    };
    std::thread a(crash);
    std::thread b(crash);
    a.join();
    b.join();
}

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: crash-child LIBRARY CASE [FOLDER]\n");
        return 2;
    }
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    if (!::dlopen(argv[1], RTLD_NOW)) {
        std::fprintf(stderr, "crash-child: %s\n", ::dlerror());
        return 3;
    }
    const std::string what = argv[2];
    if (what == "loaded")
        return 0;
    if (what == "null-write")
        crashByNullWrite();
    else if (what == "divide")
        crashByDivision();
    else if (what == "ud2")
        crashByInvalidInstruction();
    else if (what == "int3")
        crashByBreakpoint();
    else if (what == "misaligned")
        crashByMisalignedRead();
    else if (what == "truncated-mapping")
        crashByTruncatedMapping(argc > 3 ? argv[3] : "/tmp");
    else if (what == "abort")
        std::abort();
    else if (what == "throw-main")
        throwOnMain();
    else if (what == "throw-worker")
        std::thread([] { throwOnWorker(); }).join();
    else if (what == "terminate")
        std::terminate();
    else if (what == "recurse-main")
        recurse(0);
    else if (what == "recurse-worker")
        std::thread([] {
            UseAltSignalStack();
            recurse(0);
        }).join();
    else if (what == "kill-segv")
        ::kill(::getpid(), SIGSEGV);
    else if (what == "two-threads")
        crashTwoThreadsAtOnce();
    std::fprintf(stderr, "crash-child: %s did not crash\n", what.c_str());
    return 4;
}
