#pragma once

// The interfaces between the client and its libraries are binary contracts:
// each method must sit in its slot. On this ABI (Itanium C++, x86-64) a
// pointer to a virtual member holds 1 + the method's byte offset in the
// virtual table, which gives the slot.

#include <cstddef>
#include <cstdint>
#include <cstring>

template <typename Member> std::size_t slotOf(Member member)
{
    struct Representation
    {
        std::uintptr_t pointer;
        std::ptrdiff_t adjustment;
    };
    static_assert(sizeof(Member) == sizeof(Representation));
    Representation representation;
    std::memcpy(&representation, &member, sizeof representation);
    return (representation.pointer - 1) / sizeof(void*);
}
