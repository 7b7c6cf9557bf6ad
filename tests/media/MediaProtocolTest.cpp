// The media protocol: every kind of datagram coded and read back, malformed
// datagrams refused, frames split to fit, and frames put together again
// under loss, reordering and duplicates, with keyframe requests paced.

#include "MediaProtocol.h"

#include <gtest/gtest.h>

#include <string>

using namespace MediaProtocol;

namespace {

std::vector<uint8_t> bytesOf(std::initializer_list<int> values)
{
    std::vector<uint8_t> out;
    for (const int v : values)
        out.push_back(static_cast<uint8_t>(v));
    return out;
}

TEST(MediaDatagram, EveryKindReadsBackAsWritten)
{
    const std::vector<uint8_t> media = bytesOf({1, 2, 3, 250});
    Datagram welcome;
    welcome.kind = Kind::Welcome;
    welcome.user = 10002;
    Datagram audio;
    audio.kind = Kind::Audio;
    audio.sequence = 0xFFFFFFFE;
    audio.timestamp = 960;
    audio.payload = media;
    Datagram video;
    video.kind = Kind::Video;
    video.sequence = 77;
    video.timestamp = 3200;
    video.index = 2;
    video.count = 3;
    video.keyframe = true;
    video.payload = media;
    std::vector<Datagram> all{welcome, audio, video};
    for (const Kind bare : {Kind::Hello, Kind::Keepalive, Kind::Bye, Kind::KeyframeRequest}) {
        Datagram d;
        d.kind = bare;
        all.push_back(d);
    }
    for (const Datagram& sent : all) {
        const std::vector<uint8_t> bytes = Encode(sent);
        EXPECT_EQ(bytes.size(), HeaderSize(sent.kind) + sent.payload.size());
        const std::optional<Datagram> read = Decode(bytes);
        ASSERT_TRUE(read) << int(sent.kind);
        EXPECT_EQ(read->kind, sent.kind);
        EXPECT_EQ(read->user, sent.user);
        EXPECT_EQ(read->sequence, sent.sequence);
        EXPECT_EQ(read->timestamp, sent.timestamp);
        EXPECT_EQ(read->index, sent.index);
        EXPECT_EQ(read->count, sent.count);
        EXPECT_EQ(read->keyframe, sent.keyframe);
        EXPECT_EQ(std::vector<uint8_t>(read->payload.begin(), read->payload.end()),
                  std::vector<uint8_t>(sent.payload.begin(), sent.payload.end()));
    }
}

TEST(MediaDatagram, MalformedOnesAreRefused)
{
    const struct
    {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"short", bytesOf({'T', 'M', 1})},
        {"another magic", bytesOf({'T', 'X', 1, 1})},
        {"another version", bytesOf({'T', 'M', 2, 1})},
        {"kind 0", bytesOf({'T', 'M', 1, 0})},
        {"kind 8", bytesOf({'T', 'M', 1, 8})},
        {"hello with a tail", bytesOf({'T', 'M', 1, 1, 0})},
        {"welcome cut short", bytesOf({'T', 'M', 1, 2, 0, 0, 39})},
        {"audio without sound", bytesOf({'T', 'M', 1, 5, 0, 0, 0, 1, 0, 0, 0, 2})},
        {"video of no fragments",
         bytesOf({'T', 'M', 1, 6, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 0, 0, 9})},
        {"video index past count",
         bytesOf({'T', 'M', 1, 6, 0, 0, 0, 1, 0, 0, 0, 2, 0, 2, 0, 2, 0, 9})},
        {"video of too many fragments",
         bytesOf({'T', 'M', 1, 6, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0x01, 0xF5, 0, 9})},
        {"video with an unknown flag",
         bytesOf({'T', 'M', 1, 6, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 1, 2, 9})},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(Decode(c.bytes)) << c.what;
    std::vector<uint8_t> oversize = bytesOf({'T', 'M', 1, 5, 0, 0, 0, 1, 0, 0, 0, 2});
    oversize.resize(MaxDatagram + 1, 7);
    EXPECT_FALSE(Decode(oversize)) << "past the datagram size";
    oversize.resize(MaxDatagram);
    EXPECT_TRUE(Decode(oversize)) << "at the datagram size";
}

TEST(MediaDatagram, FramesAreSplitToFit)
{
    const struct
    {
        size_t size;
        bool keyframe;
        size_t fragments;
    } cases[] = {
        {1, false, 1},
        {1, true, 1},  // nothing to split
        {10, true, 2}, // a keyframe always goes in parts
        {MaxFragmentPayload, false, 1},
        {MaxFragmentPayload + 1, false, 2},
        {5000, true, 5},
        {size_t(MaxFragments) * MaxFragmentPayload, false, MaxFragments},
        {size_t(MaxFragments) * MaxFragmentPayload + 1, false, 0}, // too large for a frame
        {0, false, 0},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> coded(c.size);
        for (size_t i = 0; i < coded.size(); ++i)
            coded[i] = static_cast<uint8_t>(i * 7);
        const auto datagrams = SplitFrame(9, 90, c.keyframe, coded);
        ASSERT_EQ(datagrams.size(), c.fragments) << c.size;
        FrameAssembler assembler;
        std::optional<Frame> whole;
        for (const auto& bytes : datagrams) {
            EXPECT_LE(bytes.size(), MaxDatagram);
            const std::optional<Datagram> fragment = Decode(bytes);
            ASSERT_TRUE(fragment);
            whole = assembler.add(*fragment);
        }
        if (c.fragments > 0 && c.keyframe) {
            ASSERT_TRUE(whole) << c.size;
            EXPECT_EQ(whole->coded, coded);
            EXPECT_EQ(whole->timestamp, 90u);
        }
    }
}

// Frames of a stream as the publisher sends them: a number, a keyframe flag
// and a fragment count.
struct Sent
{
    uint32_t number;
    bool keyframe;
    uint16_t count;
};

struct AssemblyCase
{
    const char* name;
    std::vector<Sent> frames;
    // The fragments delivered, in order, as (frame number, index).
    std::vector<std::pair<uint32_t, uint16_t>> arrivals;
    std::vector<uint32_t> handedOn;
    uint64_t lost;
    bool awaitingKeyframe;
};

class FrameAssembly : public ::testing::TestWithParam<AssemblyCase>
{
};

TEST_P(FrameAssembly, HandsOnWhatADecoderCanTake)
{
    const AssemblyCase& c = GetParam();
    FrameAssembler assembler;
    std::vector<uint32_t> handedOn;
    std::vector<std::vector<uint8_t>> kept; // the datagrams the views point into
    for (const auto& [number, index] : c.arrivals) {
        const auto sent = std::find_if(c.frames.begin(), c.frames.end(),
                                       [n = number](const Sent& s) { return s.number == n; });
        ASSERT_NE(sent, c.frames.end());
        Datagram fragment;
        fragment.kind = Kind::Video;
        fragment.sequence = number;
        fragment.index = index;
        fragment.count = sent->count;
        fragment.keyframe = sent->keyframe;
        kept.push_back({static_cast<uint8_t>(number), static_cast<uint8_t>(index)});
        fragment.payload = kept.back();
        if (const std::optional<Frame> frame = assembler.add(fragment)) {
            handedOn.push_back(frame->number);
            ASSERT_EQ(frame->coded.size(), 2u * sent->count);
            for (uint16_t i = 0; i < sent->count; ++i)
                EXPECT_EQ(frame->coded[2 * i + 1], i) << "fragments in their order";
        }
    }
    EXPECT_EQ(handedOn, c.handedOn);
    EXPECT_EQ(assembler.framesLost(), c.lost);
    EXPECT_EQ(assembler.awaitingKeyframe(), c.awaitingKeyframe);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FrameAssembly,
    ::testing::Values(AssemblyCase{"InOrder",
                                   {{0, true, 2}, {1, false, 1}, {2, false, 1}},
                                   {{0, 0}, {0, 1}, {1, 0}, {2, 0}},
                                   {0, 1, 2},
                                   0,
                                   false},
                      AssemblyCase{"FragmentsReordered",
                                   {{0, true, 3}, {1, false, 2}},
                                   {{0, 2}, {0, 0}, {0, 1}, {1, 1}, {1, 0}},
                                   {0, 1},
                                   0,
                                   false},
                      AssemblyCase{"Duplicates",
                                   {{0, true, 2}, {1, false, 1}},
                                   {{0, 0}, {0, 0}, {0, 1}, {0, 1}, {1, 0}, {1, 0}},
                                   {0, 1},
                                   0,
                                   false},
                      AssemblyCase{"NothingBeforeTheFirstKeyframe",
                                   {{1, false, 1}, {2, false, 1}, {3, true, 2}, {4, false, 1}},
                                   {{1, 0}, {2, 0}, {3, 0}, {3, 1}, {4, 0}},
                                   {3, 4},
                                   0,
                                   false},
                      AssemblyCase{"AFragmentLost",
                                   {{0, true, 2}, {1, false, 2}, {2, false, 1}, {3, true, 2}},
                                   {{0, 0}, {0, 1}, {1, 0}, {2, 0}, {1, 1}, {3, 1}, {3, 0}},
                                   {0, 3},
                                   1,
                                   false},
                      AssemblyCase{"AFrameNeverSeen",
                                   {{0, true, 2}, {2, false, 1}},
                                   {{0, 0}, {0, 1}, {2, 0}},
                                   {0},
                                   1,
                                   true},
                      AssemblyCase{"FramesReordered",
                                   {{0, true, 2}, {1, false, 1}, {2, false, 1}},
                                   {{0, 0}, {0, 1}, {2, 0}, {1, 0}},
                                   {0},
                                   1,
                                   true},
                      AssemblyCase{
                          "TooManyFramesHeld",
                          {{0, true, 2},
                           {1, false, 2},
                           {2, false, 2},
                           {3, false, 2},
                           {4, false, 2},
                           {5, false, 2}},
                          {{0, 0}, {0, 1}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {1, 1}, {2, 1}},
                          {0},
                          1, // frame 1, given up for frame 5; frame 2 completes but is no keyframe
                          true},
                      AssemblyCase{"AcrossTheWrap",
                                   {{0xFFFFFFFF, true, 2}, {0, false, 1}, {1, false, 1}},
                                   {{0xFFFFFFFF, 1}, {0xFFFFFFFF, 0}, {0, 0}, {1, 0}},
                                   {0xFFFFFFFF, 0, 1},
                                   0,
                                   false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FrameAssembler, AsksForAKeyframeAtMostTwiceASecondWhileOneIsAwaited)
{
    FrameAssembler assembler;
    EXPECT_TRUE(assembler.keyframeRequestDue(1000)) << "at the start";
    EXPECT_FALSE(assembler.keyframeRequestDue(1499));
    EXPECT_TRUE(assembler.keyframeRequestDue(1500));
    const std::vector<uint8_t> coded{1, 2, 3, 4};
    for (const auto& bytes : SplitFrame(0, 0, true, coded))
        assembler.add(*Decode(bytes));
    EXPECT_FALSE(assembler.awaitingKeyframe());
    EXPECT_FALSE(assembler.keyframeRequestDue(5000)) << "none is awaited";

    // A frame the decoder refused: the next keyframe is awaited and asked for.
    assembler.decodeFailed();
    EXPECT_TRUE(assembler.keyframeRequestDue(6000));
    for (const auto& bytes : SplitFrame(1, 0, false, coded))
        EXPECT_FALSE(assembler.add(*Decode(bytes))) << "no frame that needs the lost one";
}

} // namespace
