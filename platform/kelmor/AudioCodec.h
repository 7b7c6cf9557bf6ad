#pragma once

// Sound for a microphone: Opus at 48 kHz mono in packets of 20 ms, and the
// tone a microphone sends without an audio input: 700 Hz whose loudness
// swings slowly.

#include <cstdint>
#include <vector>

struct OpusEncoder;
struct OpusDecoder;

namespace Audio {

constexpr int SampleRate = 48000;
constexpr int PacketSamples = SampleRate / 50; // 20 ms
constexpr int ToneHz = 700;

class Encoder
{
public:
    Encoder();
    ~Encoder();
    Encoder(const Encoder&) = delete;
    Encoder& operator=(const Encoder&) = delete;

    bool valid() const { return m_opus != nullptr; }
    // One packet of PacketSamples samples; empty when it fails.
    std::vector<uint8_t> encode(const int16_t* samples);

private:
    OpusEncoder* m_opus = nullptr;
};

class Decoder
{
public:
    Decoder();
    ~Decoder();
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;

    bool valid() const { return m_opus != nullptr; }
    // The samples of a packet; a lost packet (empty) is concealed. Empty
    // when it fails.
    std::vector<int16_t> decode(const std::vector<uint8_t>& packet);

private:
    OpusDecoder* m_opus = nullptr;
};

// The tone, a packet at a time.
class Tone
{
public:
    void next(int16_t* samples);

private:
    uint64_t m_sample = 0;
};

} // namespace Audio
