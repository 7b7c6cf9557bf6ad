/*
 * Encodes and decodes the relay's UDP datagrams, splits coded video frames into fragment datagrams
 * and puts them together again on the watcher's side. Encode writes the four-byte header and then
 * the kind's big-endian fields; Decode checks the length, the version, the kind and the field
 * ranges before it fills a Datagram whose payload views the input bytes. SplitFrame uses Encode
 * for each fragment. FrameAssembler keeps at most HeldFrames partial frames, orders frames by
 * serial-number comparison across the 32-bit wrap, counts lost frames and, after any loss, holds
 * back everything but keyframes.
 */
#include "MediaProtocol.h"

#include <algorithm>

namespace MediaProtocol {

namespace {

// The two magic bytes that open every datagram; Decode rejects anything else.
constexpr uint8_t Magic0 = 'T';
constexpr uint8_t Magic1 = 'M';
constexpr uint8_t KeyframeFlag = 0x01;

// Big-endian: 0x1234 is written as 0x12 then 0x34; put32 writes the high half first in the same
// way.
void put16(std::vector<uint8_t>& out, uint16_t value)
{
    out.push_back(static_cast<uint8_t>(value >> 8));
    out.push_back(static_cast<uint8_t>(value));
}

void put32(std::vector<uint8_t>& out, uint32_t value)
{
    put16(out, static_cast<uint16_t>(value >> 16));
    put16(out, static_cast<uint16_t>(value));
}

// Precondition: at + 1 lies within bytes. Decode meets it by checking the whole header's length
// before it reads any field.
uint16_t get16(std::span<const uint8_t> bytes, size_t at)
{
    return static_cast<uint16_t>(bytes[at] << 8 | bytes[at + 1]);
}

uint32_t get32(std::span<const uint8_t> bytes, size_t at)
{
    return uint32_t(get16(bytes, at)) << 16 | get16(bytes, at + 2);
}

// Serial-number order: a is after b, across the wrap of 32 bits.
bool after(uint32_t a, uint32_t b)
{
    // The difference is read as signed, so a counts as after b when it lies up to 2^31 − 1 ahead.
    // For example, 1 − 0xFFFFFFFF is 2, so frame 1 is after frame 0xFFFFFFFF.
    return static_cast<int32_t>(a - b) > 0;
}

} // namespace

// The four common header bytes plus the kind's fields: Welcome 4 + 4 = 8, Audio 4 + 4 + 4 = 12,
// Video 12 + 2 + 2 + 1 = 17.
size_t HeaderSize(Kind kind)
{
    switch (kind) {
    case Kind::Welcome:
        return 8;
    case Kind::Audio:
        return 12;
    case Kind::Video:
        return 17;
    case Kind::Hello:
    case Kind::Keepalive:
    case Kind::Bye:
    case Kind::KeyframeRequest:
        break;
    }
    return 4;
}

// Length is not checked against MaxDatagram here; SplitFrame keeps video within it, since 17 +
// MaxFragmentPayload = 1200.
std::vector<uint8_t> Encode(const Datagram& datagram)
{
    std::vector<uint8_t> out;
    out.reserve(HeaderSize(datagram.kind) + datagram.payload.size());
    out.push_back(Magic0);
    out.push_back(Magic1);
    out.push_back(Version);
    out.push_back(static_cast<uint8_t>(datagram.kind));
    switch (datagram.kind) {
    case Kind::Welcome:
        put32(out, datagram.user);
        break;
    case Kind::Audio:
        put32(out, datagram.sequence);
        put32(out, datagram.timestamp);
        break;
    case Kind::Video:
        put32(out, datagram.sequence);
        put32(out, datagram.timestamp);
        put16(out, datagram.index);
        put16(out, datagram.count);
        out.push_back(datagram.keyframe ? KeyframeFlag : 0);
        break;
    case Kind::Hello:
    case Kind::Keepalive:
    case Kind::Bye:
    case Kind::KeyframeRequest:
        // The four signalling kinds are exactly their header and ignore any payload. Welcome still
        // appends one, but Decode accepts only an 8-byte Welcome, so it must be empty to be read
        // back.
        return out;
    }
    out.insert(out.end(), datagram.payload.begin(), datagram.payload.end());
    return out;
}

std::optional<Datagram> Decode(std::span<const uint8_t> bytes)
{
    // Size is checked first, so the four header bytes read below always exist.
    if (bytes.size() < 4 || bytes.size() > MaxDatagram || bytes[0] != Magic0 ||
        bytes[1] != Magic1 || bytes[2] != Version)
        return std::nullopt;
    const uint8_t kind = bytes[3];
    // The range check relies on the Kind values running from 1 to 7 without gaps.
    if (kind < static_cast<uint8_t>(Kind::Hello) ||
        kind > static_cast<uint8_t>(Kind::KeyframeRequest))
        return std::nullopt;
    Datagram datagram;
    datagram.kind = static_cast<Kind>(kind);
    const size_t header = HeaderSize(datagram.kind);
    const bool carriesMedia = datagram.kind == Kind::Audio || datagram.kind == Kind::Video;
    // Media carries at least one byte; every other kind is exactly its header.
    if (carriesMedia ? bytes.size() <= header : bytes.size() != header)
        return std::nullopt;
    switch (datagram.kind) {
    case Kind::Welcome:
        datagram.user = get32(bytes, 4);
        break;
    case Kind::Audio:
        datagram.sequence = get32(bytes, 4);
        datagram.timestamp = get32(bytes, 8);
        break;
    case Kind::Video: {
        datagram.sequence = get32(bytes, 4);
        datagram.timestamp = get32(bytes, 8);
        datagram.index = get16(bytes, 12);
        datagram.count = get16(bytes, 14);
        const uint8_t flags = bytes[16];
        // A fragment count of zero, one above MaxFragments, an index outside the count or any flag
        // bit other than the keyframe bit makes the whole datagram malformed.
        if (datagram.count == 0 || datagram.count > MaxFragments ||
            datagram.index >= datagram.count || (flags & ~KeyframeFlag) != 0)
            return std::nullopt;
        datagram.keyframe = (flags & KeyframeFlag) != 0;
        break;
    }
    case Kind::Hello:
    case Kind::Keepalive:
    case Kind::Bye:
    case Kind::KeyframeRequest:
        break;
    }
    // The payload is a view into the caller's bytes and stays valid only while that buffer lives
    // and is unchanged.
    if (carriesMedia)
        datagram.payload = bytes.subspan(header);
    return datagram;
}

// Empty input gives no datagrams. Each fragment carries the frame number as its sequence, and
// every fragment of a frame gets the same count and keyframe flag, which FrameAssembler checks.
std::vector<std::vector<uint8_t>> SplitFrame(uint32_t frame, uint32_t timestamp, bool keyframe,
                                             std::span<const uint8_t> coded)
{
    if (coded.empty())
        return {};
    // Rounded-up division by MaxFragmentPayload (1183): 3000 bytes give 4182 / 1183 = 3 fragments.
    size_t count = (coded.size() + MaxFragmentPayload - 1) / MaxFragmentPayload;
    // A keyframe always goes in parts, so that every watcher's reassembly
    // is at work from the first frame on.
    if (keyframe && coded.size() >= 2)
        count = std::max<size_t>(count, 2);
    // MaxFragments × MaxFragmentPayload is 591,500 bytes; a larger frame is not sent at all.
    if (count > MaxFragments)
        return {};
    // The bytes are spread evenly over the count rather than filling each fragment to the maximum:
    // 3000 bytes in 3 fragments give 1000 each, and a 500-byte keyframe gives 2 of 250.
    const size_t part = (coded.size() + count - 1) / count;
    std::vector<std::vector<uint8_t>> datagrams;
    datagrams.reserve(count);
    Datagram fragment;
    fragment.kind = Kind::Video;
    fragment.sequence = frame;
    fragment.timestamp = timestamp;
    fragment.count = static_cast<uint16_t>(count);
    fragment.keyframe = keyframe;
    for (size_t i = 0; i < count; ++i) {
        fragment.index = static_cast<uint16_t>(i);
        // The last fragment takes what remains, so it may be shorter than part.
        fragment.payload = coded.subspan(i * part, std::min(part, coded.size() - i * part));
        datagrams.push_back(Encode(fragment));
    }
    return datagrams;
}

// Fragments of another kind or with an index out of range are ignored without counting a loss.
std::optional<Frame> FrameAssembler::add(const Datagram& fragment)
{
    if (fragment.kind != Kind::Video || fragment.count == 0 || fragment.index >= fragment.count)
        return std::nullopt;
    const uint32_t number = fragment.sequence;
    // Late: its frame was handed on or given up already.
    if (m_last && !after(number, *m_last))
        return std::nullopt;
    auto partial = std::find_if(m_partial.begin(), m_partial.end(),
                                [number](const Partial& p) { return p.number == number; });
    if (partial == m_partial.end()) {
        // A new frame number while HeldFrames (4) frames are held evicts the oldest by serial
        // order.
        if (m_partial.size() == HeldFrames) {
            // The oldest frame held is given up, with every frame before it.
            const auto oldest = std::min_element(
                m_partial.begin(), m_partial.end(),
                [](const Partial& a, const Partial& b) { return after(b.number, a.number); });
            // A fragment older than every held frame is dropped, and the held frames are left
            // alone.
            if (after(oldest->number, number))
                return std::nullopt; // older still than everything held
            // The loss counts the evicted frame and every number between it and m_last: with
            // m_last at 10 and the oldest at 12, frames 11 and 12 count, so 2 are lost. With
            // nothing handed on yet, only the evicted frame counts.
            lose(m_last ? oldest->number - *m_last : 1);
            m_last = oldest->number;
            m_partial.erase(oldest);
        }
        Partial fresh;
        fresh.number = number;
        fresh.timestamp = fragment.timestamp;
        fresh.keyframe = fragment.keyframe;
        // One empty slot per fragment; the frame's count, keyframe flag and timestamp are fixed by
        // the first fragment to arrive.
        fresh.fragments.resize(fragment.count);
        m_partial.push_back(std::move(fresh));
        partial = m_partial.end() - 1;
    }
    // A fragment that disagrees with its frame's first, or came before, is dropped.
    if (partial->fragments.size() != fragment.count || partial->keyframe != fragment.keyframe ||
        !partial->fragments[fragment.index].empty())
        return std::nullopt;
    partial->fragments[fragment.index].assign(fragment.payload.begin(), fragment.payload.end());
    if (++partial->received < fragment.count)
        return std::nullopt;

    Frame frame;
    frame.number = number;
    frame.timestamp = partial->timestamp;
    frame.keyframe = partial->keyframe;
    // The parts are joined in index order, whatever order they arrived in.
    for (const std::vector<uint8_t>& part : partial->fragments)
        frame.coded.insert(frame.coded.end(), part.begin(), part.end());
    m_partial.erase(partial);
    // Whatever came before this frame and is not complete now never will be of use.
    std::erase_if(m_partial, [number](const Partial& p) { return after(number, p.number); });
    // Every number skipped between the last frame and this one counts as lost: last 5 and number 8
    // lose frames 6 and 7.
    if (m_last && number - *m_last > 1)
        lose(number - *m_last - 1);
    m_last = number;
    // While a keyframe is awaited, a completed inter frame still moves m_last forward but is not
    // handed on, since the decoder lacks its reference.
    if (m_awaitingKeyframe && !frame.keyframe)
        return std::nullopt;
    m_awaitingKeyframe = false;
    return frame;
}

bool FrameAssembler::keyframeRequestDue(int64_t nowMs)
{
    // Nothing is due unless a keyframe is awaited. The first request is due at once, and later
    // ones are due only once KeyframeRequestIntervalMs (500 ms) has passed since the last one.
    if (!m_awaitingKeyframe ||
        (m_lastRequestMs && nowMs - *m_lastRequestMs < KeyframeRequestIntervalMs))
        return false;
    m_lastRequestMs = nowMs;
    return true;
}

// Every loss, including a decode failure, makes the assembler wait for a keyframe; only a
// handed-on keyframe in add() clears the wait.
void FrameAssembler::lose(uint64_t frames)
{
    m_lost += frames;
    m_awaitingKeyframe = true;
}

} // namespace MediaProtocol
