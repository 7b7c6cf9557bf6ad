#pragma once

// The AV control's interfaces: IAVEngine (a video frame calls it; one
// control per frame) and IAVEngineEvents (the frame implements it; the
// control calls it on the main thread), with the library's factory. Slots
// follow QueryInterface, AddRef and Release in the order given, slots 3-6
// and 11-13 held by reserved entries that are never called. Every call
// returns a status: 0 done, negative failed.

#include "ComTypes.h"

#include <cstdint>

class QWidget;

struct IAVEngine : IUnknown
{
    // {69BBFF2D-525C-4A64-863A-C9A37ADEED04}
    static constexpr TGuid IID{
        0x69BBFF2D, 0x525C, 0x4A64, {0x86, 0x3A, 0xC9, 0xA3, 0x7A, 0xDE, 0xED, 0x04}};

    virtual int32_t Reserved3() = 0;
    virtual int32_t Reserved4() = 0;
    virtual int32_t Reserved5() = 0;
    virtual int32_t Reserved6() = 0;
    // Plays the microphone at the relay's address (dotted IPv4, UTF-16) and
    // port, or captures and sends the own one; a running stream ends first.
    virtual int32_t OpenStream(const char16_t* address, uint16_t port, int32_t value,
                               uint8_t own) = 0;      // 7
    virtual int32_t CloseStream() = 0;                // 8
    virtual int32_t SetParameterA(int32_t value) = 0; // 9
    virtual int32_t SetParameterB(int32_t value) = 0; // 10
    virtual int32_t Reserved11() = 0;
    virtual int32_t Reserved12() = 0;
    virtual int32_t Reserved13() = 0;
    virtual int32_t EnableVideo(int32_t on) = 0; // 14
    virtual int32_t EnableAudio(int32_t on) = 0; // 15
    virtual int32_t ZoomIn() = 0;                // 16
    // written: 1 when a bitmap of the picture was written to the path, else 0.
    virtual int32_t SaveSnapshot(const char16_t* path, int32_t* written) = 0; // 17
};

// The control's events, in the order 201-205.
struct IAVEngineEvents
{
    virtual void OnVideoOut() = 0;                 // 201
    virtual void OnVolumeOut(uint32_t volume) = 0; // 202
    // length 16-bit values at data, read during the call only.
    virtual void OnFFTOut(const int16_t* data, int32_t length) = 0; // 203
    virtual void OnClick() = 0;                                     // 204
    virtual void OnMouseDown() = 0;                                 // 205

protected:
    ~IAVEngineEvents() = default;
};

// The library's export: a control painting in a child of host, reporting to
// events (both outlive it); released with Release.
using CreateAVEngineFunction = IAVEngine* (*)(QWidget* host, IAVEngineEvents* events);
inline constexpr const char* CreateAVEngineName = "CreateAVEngine";
