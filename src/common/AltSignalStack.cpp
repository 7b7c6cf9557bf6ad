#include "AltSignalStack.h"

#include <csignal>
#include <sys/mman.h>
#include <unistd.h>

AltSignalStack::AltSignalStack()
{
    void* memory =
        ::mmap(nullptr, Size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED)
        return;
    stack_t stack{};
    stack.ss_sp = memory;
    stack.ss_size = Size;
    if (::sigaltstack(&stack, &m_previous) != 0) {
        ::munmap(memory, Size);
        return;
    }
    m_memory = memory;
}

AltSignalStack::~AltSignalStack()
{
    if (!m_memory)
        return;
    stack_t current{};
    if (::sigaltstack(nullptr, &current) == 0 &&
        current.ss_sp == static_cast<char*>(m_memory) + m_guard) {
        stack_t before = m_previous;
        if (before.ss_flags & SS_DISABLE)
            before = {nullptr, SS_DISABLE, 0};
        ::sigaltstack(&before, nullptr);
    }
    ::munmap(m_memory, m_guard + Size);
}

void UseAltSignalStack()
{
    thread_local AltSignalStack stack;
}
