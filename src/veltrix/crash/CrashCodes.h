#pragma once

// What a crash is called: the exception code a signal maps to, and the line
// of text the crash report holds for each code. Pure functions, safe to call
// from a signal handler.

#include <cstdint>

namespace CrashCodes {

constexpr uint32_t AccessViolation = 0xC0000005;
constexpr uint32_t StackOverflow = 0xC00000FD;
constexpr uint32_t CppException = 0xE06D7363;
constexpr uint32_t Unknown = 0; // any code without a text of its own

// A fault this close to the stack pointer is the stack running out.
constexpr uint64_t StackReach = 64 * 1024;

// The code for a signal with its si_code, the fault address and the
// crashing thread's stack pointer; Unknown for signals sent by a process,
// abort and anything else the table does not name.
uint32_t FromSignal(int signal, int code, uint64_t faultAddress, uint64_t stackPointer);

// The same, where an uncaught C++ exception that is ending the process
// (cppExceptionPending) names the abort that follows.
uint32_t FromCrash(int signal, int code, uint64_t faultAddress, uint64_t stackPointer,
                   bool cppExceptionPending);

// Whether the instruction faults again when the handler returns (a fault
// of the thread itself); anything else has to be raised again to end the
// process.
bool Recurs(int signal, int code);

// The report's text for a code: a static zero-terminated string.
const char* Text(uint32_t code);

} // namespace CrashCodes
