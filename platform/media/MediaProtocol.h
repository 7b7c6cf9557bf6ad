#pragma once

// The media protocol between the AV control and the media relay: plain UDP
// datagrams of at most MaxDatagram bytes, each a header of four bytes ("TM",
// the version, the kind) and the kind's fields in network byte order. A
// publisher sends audio and video to its port of the relay; each watcher
// says hello on a port of its own and gets them from there.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace MediaProtocol {

constexpr size_t MaxDatagram = 1200;
// Datagrams a receiving loop takes from one socket before it looks elsewhere.
constexpr int DatagramsPerWake = 64;
constexpr uint8_t Version = 1;

enum class Kind : uint8_t
{
    Hello = 1,           // to the relay: this source uses the port
    Welcome = 2,         // from the relay: the port's user
    Keepalive = 3,       // either way, so that a silent peer is not forgotten
    Bye = 4,             // either way: the port is closed, or the source goes
    Audio = 5,           // one Opus packet of 20 ms
    Video = 6,           // one fragment of a VP8 frame
    KeyframeRequest = 7, // from a watcher, passed on to the publisher
};

struct Datagram
{
    Kind kind = Kind::Keepalive;
    uint32_t user = 0;                // Welcome
    uint32_t sequence = 0;            // Audio: packet number; Video: frame number
    uint32_t timestamp = 0;           // Audio and Video: media time in 48 kHz ticks
    uint16_t index = 0;               // Video: this fragment's place in its frame
    uint16_t count = 0;               // Video: the frame's fragments
    bool keyframe = false;            // Video
    std::span<const uint8_t> payload; // Audio and Video; a view into the decoded bytes
};

// The header and fields before the payload, by kind.
size_t HeaderSize(Kind kind);
// The largest payload of a video fragment.
constexpr size_t MaxFragmentPayload = MaxDatagram - 17;
// A frame is split into at most this many fragments (about 590 KB).
constexpr uint16_t MaxFragments = 500;

std::vector<uint8_t> Encode(const Datagram& datagram);
// A datagram that is malformed (short, of another version or kind, fields
// out of range, longer than MaxDatagram) gives nullopt.
std::optional<Datagram> Decode(std::span<const uint8_t> bytes);

// A coded frame split into video datagrams; empty when the frame would need
// more than MaxFragments.
std::vector<std::vector<uint8_t>> SplitFrame(uint32_t frame, uint32_t timestamp, bool keyframe,
                                             std::span<const uint8_t> coded);

// A whole frame put together again.
struct Frame
{
    uint32_t number = 0;
    uint32_t timestamp = 0;
    bool keyframe = false;
    std::vector<uint8_t> coded;
};

// Puts a watcher's video fragments together into the frames a decoder may
// take, in order: a frame never completed, or never seen, is lost, and after
// a loss (and at the start) nothing but a keyframe is handed on. Fragments
// may come late, twice or out of order within the frames held.
class FrameAssembler
{
public:
    // Frames being put together at once; an older one is given up for a newer.
    static constexpr size_t HeldFrames = 4;
    // Keyframe requests are at least this far apart.
    static constexpr int64_t KeyframeRequestIntervalMs = 500;

    // A whole frame the decoder may take now, if this fragment completed one.
    std::optional<Frame> add(const Datagram& fragment);
    // Whether to ask the publisher for a keyframe now (time in ms, any
    // steady clock): while one is awaited, at most every interval.
    bool keyframeRequestDue(int64_t nowMs);
    // The decoder could not take the frame handed on: what follows waits
    // for a keyframe, as after a loss.
    void decodeFailed() { lose(1); }
    bool awaitingKeyframe() const { return m_awaitingKeyframe; }
    uint64_t framesLost() const { return m_lost; }

private:
    struct Partial
    {
        uint32_t number = 0;
        uint32_t timestamp = 0;
        bool keyframe = false;
        uint16_t received = 0;
        std::vector<std::vector<uint8_t>> fragments; // empty: not yet here
    };
    void lose(uint64_t frames);

    std::vector<Partial> m_partial;
    std::optional<uint32_t> m_last; // the last frame handed on or given up
    bool m_awaitingKeyframe = true;
    std::optional<int64_t> m_lastRequestMs;
    uint64_t m_lost = 0;
};

} // namespace MediaProtocol
