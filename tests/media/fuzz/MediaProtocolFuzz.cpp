// Fuzz target for the media protocol: the input is a run of datagrams (two
// bytes of length, the datagram), each decoded and, when it is video, handed
// to one frame assembler. Nothing may fault; a decoded datagram must code to
// the same bytes, and a frame handed on must be no larger than its fragments.

#include "MediaProtocol.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

using namespace MediaProtocol;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FrameAssembler assembler;
    size_t at = 0;
    int64_t nowMs = 0;
    while (at + 2 <= size) {
        const size_t length = data[at] | (size_t(data[at + 1]) << 8);
        at += 2;
        if (length > size - at)
            break;
        const std::span<const uint8_t> bytes(data + at, length);
        at += length;
        const std::optional<Datagram> datagram = Decode(bytes);
        if (!datagram)
            continue;
        if (Encode(*datagram) != std::vector<uint8_t>(bytes.begin(), bytes.end()))
            std::abort();
        if (const std::optional<Frame> frame = assembler.add(*datagram)) {
            if (frame->coded.size() > size_t(MaxFragments) * MaxFragmentPayload)
                std::abort();
        }
        nowMs += 100;
        (void)assembler.keyframeRequestDue(nowMs);
    }
    return 0;
}
