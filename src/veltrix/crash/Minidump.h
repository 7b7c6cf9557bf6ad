#pragma once

// A minidump of the crashing thread, written with system calls only (no
// allocation, no locks), so a signal handler may call it. It holds the
// streams a debugger needs to show where the thread stopped: the system,
// the thread with its registers and stack, the exception, the stack's
// memory, every executable file mapped (with its GNU build id) and the
// process id. Other threads are not in it: their registers would need a
// tracing process.

#include <cstdint>
#include <sys/types.h>
#include <ucontext.h>

namespace Minidump {

struct Crash
{
    int signal = 0;
    int code = 0;              // si_code
    uint64_t faultAddress = 0; // si_addr
    pid_t thread = 0;          // the crashing thread's id
    const ucontext_t* context = nullptr;
    uint32_t processors = 1;
};

// Writes the dump to fd (open for writing, at offset 0); false when a
// write failed.
bool Write(int fd, const Crash& crash);

} // namespace Minidump
