#pragma once

// The COM-style base of the interfaces between the client and its libraries:
// structs of pure virtual functions whose first three slots are
// QueryInterface, AddRef and Release. No virtual destructor: it would shift
// the slots. Integers are 32-bit unless a width is named.

#include <cstdint>
#include <cstring>

struct TGuid
{
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];

    friend bool operator==(const TGuid& a, const TGuid& b)
    {
        return std::memcmp(&a, &b, sizeof(TGuid)) == 0;
    }
};

namespace ComResult {
constexpr int32_t Ok = 0;
constexpr int32_t NotImplemented = static_cast<int32_t>(0x80004001u);
constexpr int32_t NoInterface = static_cast<int32_t>(0x80004002u);
constexpr int32_t Pointer = static_cast<int32_t>(0x80004003u);
} // namespace ComResult

struct IUnknown
{
    // {00000000-0000-0000-C000-000000000046}
    static constexpr TGuid IID{
        0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

    virtual int32_t QueryInterface(const TGuid& iid, void** object) = 0;
    virtual int32_t AddRef() = 0;
    virtual int32_t Release() = 0;

protected:
    ~IUnknown() = default;
};
