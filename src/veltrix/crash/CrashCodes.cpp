#include "CrashCodes.h"

#include <csignal>

namespace CrashCodes {

namespace {

struct Entry
{
    uint32_t code;
    const char* text;
};

// Byte for byte, trailing spaces included.
const Entry Texts[] = {
    {0xC0000005, "The thread tried to read from or write to a virtual address for which it does "
                 "not have the appropriate access. "},
    {0x80000002, "The thread tried to read or write data that is misaligned on hardware that does "
                 "not provide alignment. For example, 16-bit values must be aligned on 2-byte "
                 "boundaries; 32-bit values on 4-byte boundaries, and so on. "},
    {0x80000003, "A breakpoint was encountered. "},
    {0x80000004, "A trace trap or other single-instruction mechanism signaled that one instruction "
                 "has been executed. "},
    {0xC0000006, "The thread tried to access a page that was not present, and the system was "
                 "unable to load the page. For example, this exception might occur if a network "
                 "connection is lost while running a program over the network. "},
    {0xC000001D, "The thread tried to execute an invalid instruction. "},
    {0xC0000025,
     "The thread tried to continue execution after a noncontinuable exception occurred. "},
    {0xC0000026,
     "An exception handler returned an invalid disposition to the exception dispatcher. "
     "Programmers using a high-level language such as C should never encounter this exception. "},
    {0xC000008C, "The thread tried to access an array element that is out of bounds and the "
                 "underlying hardware supports bounds checking. "},
    {0xC000008D, "One of the operands in a floating-point operation is denormal. A denormal value "
                 "is one that is too small to represent as a standard floating-point value. "},
    {0xC000008E,
     "The thread tried to divide a floating-point value by a floating-point divisor of zero. "},
    {0xC000008F, "The result of a floating-point operation cannot be represented exactly as a "
                 "decimal fraction. "},
    {0xC0000090,
     "This exception represents any floating-point exception not included in this list. "},
    {0xC0000091, "The exponent of a floating-point operation is greater than the magnitude allowed "
                 "by the corresponding type. "},
    {0xC0000092,
     "The stack overflowed or underflowed as the result of a floating-point operation. "},
    {0xC0000093, "The exponent of a floating-point operation is less than the magnitude allowed by "
                 "the corresponding type. "},
    {0xC0000094, "The thread tried to divide an integer value by an integer divisor of zero. "},
    {0xC0000095, "The result of an integer operation caused a carry out of the most significant "
                 "bit of the result. "},
    {0xC0000096, "The thread tried to execute an instruction whose operation is not allowed in the "
                 "current machine mode. "},
    {0xC00000FD, "The thread used up its stack."},
    {0xE06D7363, "C++ Exception !"},
};

const char UnknownText[] = "Unknow code .";

} // namespace

uint32_t FromSignal(int signal, int code, uint64_t faultAddress, uint64_t stackPointer)
{
    if (code <= 0)
        return Unknown; // sent by kill, tgkill (abort) or sigqueue: no fault
    switch (signal) {
    case SIGSEGV: {
        const uint64_t distance =
            faultAddress > stackPointer ? faultAddress - stackPointer : stackPointer - faultAddress;
        return distance < StackReach ? StackOverflow : AccessViolation;
    }
    case SIGBUS:
        if (code == BUS_ADRALN)
            return 0x80000002;
        if (code == BUS_ADRERR || code == BUS_OBJERR)
            return 0xC0000006;
        return Unknown;
    case SIGILL:
        return code == ILL_PRVOPC || code == ILL_PRVREG ? 0xC0000096 : 0xC000001D;
    case SIGFPE:
        switch (code) {
        case FPE_INTDIV:
            return 0xC0000094;
        case FPE_INTOVF:
            return 0xC0000095;
        case FPE_FLTDIV:
            return 0xC000008E;
        case FPE_FLTOVF:
            return 0xC0000091;
        case FPE_FLTUND:
            return 0xC0000093;
        case FPE_FLTRES:
            return 0xC000008F;
        case FPE_FLTINV:
            return 0xC0000090;
        case FPE_FLTSUB:
            return 0xC000008C;
        default:
            return Unknown;
        }
    case SIGTRAP:
        if (code == TRAP_BRKPT || code == SI_KERNEL)
            return 0x80000003; // SI_KERNEL: int3 on x86-64
        if (code == TRAP_TRACE)
            return 0x80000004;
        return Unknown;
    default:
        return Unknown;
    }
}

uint32_t FromCrash(int signal, int code, uint64_t faultAddress, uint64_t stackPointer,
                   bool cppExceptionPending)
{
    if (signal == SIGABRT && cppExceptionPending)
        return CppException;
    return FromSignal(signal, code, faultAddress, stackPointer);
}

bool Recurs(int signal, int code)
{
    if (code <= 0)
        return false;
    switch (signal) {
    case SIGSEGV:
    case SIGILL:
    case SIGFPE:
        return true;
    case SIGBUS:
        return code != BUS_MCEERR_AO; // a machine check reported later, not by this instruction
    default:
        return false;
    }
}

const char* Text(uint32_t code)
{
    for (const Entry& entry : Texts) {
        if (entry.code == code)
            return entry.text;
    }
    return UnknownText;
}

} // namespace CrashCodes
