#pragma once

// The socket library's interface: one reliable, ordered message channel to
// one server over UDP. The library exports only CreateVeltrix; the caller
// implements IVeltrixSink, through which every event arrives on the thread
// that first called Connect. Integers are 32-bit; payloads are byte buffers
// valid only during the call.

#include "ComTypes.h"

struct IVeltrix;

struct IVeltrixSink : IUnknown
{
    // {55FCF8AA-526A-44C2-9AD1-040E07D68A2A}
    static constexpr TGuid IID{
        0x55FCF8AA, 0x526A, 0x44C2, {0x9A, 0xD1, 0x04, 0x0E, 0x07, 0xD6, 0x8A, 0x2A}};

    // result 0: connected; 1: the connection attempt failed (the session is closed).
    virtual int32_t OnConnect(int32_t result, int32_t reserved, IVeltrix* session) = 0;
    // One message of 1 to 10239 bytes.
    virtual int32_t OnReceive(const void* data, int32_t length, IVeltrix* session) = 0;
    // closedByServer 1: the server sent its disconnection notice.
    virtual int32_t OnClose(IVeltrix* session, int32_t closedByServer) = 0;

protected:
    ~IVeltrixSink() = default;
};

struct IVeltrix : IUnknown
{
    // {8B0E3918-5139-48DA-BF40-BA95ADCE5964}
    static constexpr TGuid IID{
        0x8B0E3918, 0x5139, 0x48DA, {0xBF, 0x40, 0xBA, 0x95, 0xAD, 0xCE, 0x59, 0x64}};

    static constexpr int MaxPayload = 10239;

    virtual int32_t SetSink(IUnknown* sink) = 0;         // slot 3
    virtual int32_t Reserved4(int32_t a, int32_t b) = 0; // slot 4
    virtual int32_t Status1() = 0;                       // slots 5 to 8
    virtual int32_t Status2() = 0;
    virtual int32_t Status3() = 0;
    virtual int32_t Status4() = 0;
    virtual int32_t Connect(const char* host, int32_t port) = 0; // slot 9
    virtual int32_t Reserved10(int32_t a, int32_t b) = 0;        // slot 10
    virtual int32_t Send(const void* data, int32_t length) = 0;  // slot 11
    virtual int32_t Close(int32_t notify) = 0;                   // slot 12

protected:
    ~IVeltrix() = default;
};

// The library's one export, looked up by name after loading the library.
using CreateVeltrixFunction = IVeltrix* (*)();
constexpr const char* CreateVeltrixName = "CreateVeltrix";
