#pragma once

// Crash reporting for every process that loads the socket library: a
// handler for the signals of a crash (SIGSEGV, SIGBUS, SIGILL, SIGFPE,
// SIGTRAP, SIGABRT) and for std::terminate that writes a minidump, appends
// the crash's line to the report, shows the crash box through a helper
// program and lets the signal end the process as it would have.
//
// The first crashing thread writes; any other that crashes meanwhile waits
// for the process to end. A fault inside the handler ends the process at
// once. Everything the handler needs is prepared before it runs: it uses
// system calls only.

#include <cstddef>

namespace CrashHandler {

constexpr size_t PathCapacity = 1024;

// Stores the paths (nullptr or "" switches that output off; a path that does
// not fit its buffer too, rather than naming another file) and installs the
// handlers, keeping the actions they replace.
void InstallCrashHandler(const char* dumpPath, const char* reportPath);

// The program that shows the crash box and its arguments; nullptr or ""
// shows none.
void SetBoxProgram(const char* program);

} // namespace CrashHandler
