#include "AudioCodec.h"

#include <opus/opus.h>

#include <cmath>
#include <numbers>

namespace Audio {

namespace {

constexpr int MaxPacketBytes = 1000;

} // namespace

Encoder::Encoder()
{
    int error = 0;
    m_opus = opus_encoder_create(SampleRate, 1, OPUS_APPLICATION_VOIP, &error);
    if (error != OPUS_OK)
        m_opus = nullptr;
}

Encoder::~Encoder()
{
    if (m_opus)
        opus_encoder_destroy(m_opus);
}

std::vector<uint8_t> Encoder::encode(const int16_t* samples)
{
    if (!m_opus)
        return {};
    std::vector<uint8_t> packet(MaxPacketBytes);
    // opus_encode returns the packet's length in bytes or a negative error, so the vector is cut
    // to that length, or to nothing on error.
    const int size = opus_encode(m_opus, samples, PacketSamples, packet.data(), MaxPacketBytes);
    packet.resize(size > 0 ? static_cast<size_t>(size) : 0);
    return packet;
}

Decoder::Decoder()
{
    int error = 0;
    m_opus = opus_decoder_create(SampleRate, 1, &error);
    if (error != OPUS_OK)
        m_opus = nullptr;
}

Decoder::~Decoder()
{
    if (m_opus)
        opus_decoder_destroy(m_opus);
}

std::vector<int16_t> Decoder::decode(const std::vector<uint8_t>& packet)
{
    if (!m_opus)
        return {};
    std::vector<int16_t> samples(PacketSamples);
    // An empty packet passes a null pointer, which makes Opus conceal a lost packet by filling all
    // PacketSamples from its own state.
    const int decoded =
        opus_decode(m_opus, packet.empty() ? nullptr : packet.data(),
                    static_cast<opus_int32>(packet.size()), samples.data(), PacketSamples, 0);
    samples.resize(decoded > 0 ? static_cast<size_t>(decoded) : 0);
    return samples;
}

void Tone::next(int16_t* samples)
{
    // m_sample carries on across calls, so packets join without a jump in phase. At sample 48000
    // (t = 1 s) the loudness is 0.5 + 0.25 × sin(π/2) = 0.75.
    for (int i = 0; i < PacketSamples; ++i, ++m_sample) {
        const double t = static_cast<double>(m_sample) / SampleRate;
        // Between a quarter and three quarters of full scale, once in four seconds.
        const double loudness = 0.5 + 0.25 * std::sin(2 * std::numbers::pi * t / 4);
        samples[i] = static_cast<int16_t>(
            std::lround(32767 * loudness * std::sin(2 * std::numbers::pi * ToneHz * t)));
    }
}

} // namespace Audio
