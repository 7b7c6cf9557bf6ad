#pragma once

// An alternate signal stack for the calling thread, so that a crash handler
// still runs when the thread has used up its own stack. A thread the program
// starts calls UseAltSignalStack() first; the stack lasts until the thread
// ends. Threads without one cannot report running out of stack.

#include <csignal>
#include <cstddef>

class AltSignalStack
{
public:
    static constexpr size_t Size = 64 * 1024; // SIGSTKSZ is no constant here

    AltSignalStack();  // installs it for the calling thread
    ~AltSignalStack(); // the thread's earlier one again, then the memory goes
    AltSignalStack(const AltSignalStack&) = delete;
    AltSignalStack& operator=(const AltSignalStack&) = delete;

private:
    void* m_memory = nullptr; // the guard page, then the stack
    size_t m_guard = 0;
    stack_t m_previous{};
};

// Gives the calling thread an AltSignalStack for the rest of its life (once).
void UseAltSignalStack();
