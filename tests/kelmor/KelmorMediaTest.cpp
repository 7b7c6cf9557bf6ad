// The AV control's media without devices: the test pattern read back after
// VP8 coding and scaling, keyframes when due and when asked, Opus carrying
// the tone, the spectrum's bands, and the own microphone's sources forced to
// the generated ones.

#include "AudioCodec.h"
#include "CaptureSources.h"
#include "Spectrum.h"
#include "TestPattern.h"
#include "Vp8Codec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

TEST(TestPattern, ReadsBackItsNumbersAfterCodingAndScaling)
{
    Vp8Encoder encoder(TestPattern::Width, TestPattern::Height);
    Vp8Decoder decoder;
    ASSERT_TRUE(encoder.valid() && decoder.valid());
    const uint32_t user = 10001;
    // Twenty pattern frames for user 10001 go through VP8, and only the first is a keyframe. Each
    // decoded picture, scaled down as far as 160 × 120, still reads back its user and counter.
    for (uint32_t counter = 0; counter < 20; ++counter) {
        const std::optional<CodedFrame> coded = encoder.encode(TestPattern::Frame(user, counter));
        ASSERT_TRUE(coded) << counter;
        EXPECT_EQ(coded->keyframe, counter == 0);
        const QImage picture = decoder.decode(coded->bytes);
        ASSERT_FALSE(picture.isNull()) << counter;
        for (const QSize size : {QSize(320, 240), QSize(240, 180), QSize(160, 120)}) {
            const auto reading = TestPattern::Read(
                picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
            ASSERT_TRUE(reading) << counter << " at " << size.width();
            EXPECT_EQ(reading->user, user);
            EXPECT_EQ(reading->counter, counter);
        }
    }
    QImage grey(320, 240, QImage::Format_RGB32);
    grey.fill(qRgb(128, 128, 128));
    // A flat grey picture has no blocks, so Read returns nothing.
    EXPECT_FALSE(TestPattern::Read(grey)) << "no blocks";
}

TEST(Vp8, KeyframesComeEveryTwoSecondsAndWhenAsked)
{
    Vp8Encoder encoder(TestPattern::Width, TestPattern::Height);
    std::vector<int> keyframes;
    for (int i = 0; i < 70; ++i) {
        // A keyframe is requested just before frame 40. Over 70 frames, keyframes must fall at 0
        // and at 40, never more than KeyframeEveryFrames apart, and number at least three.
        if (i == 40)
            encoder.requestKeyframe();
        const auto coded = encoder.encode(TestPattern::Frame(1, static_cast<uint32_t>(i)));
        ASSERT_TRUE(coded);
        if (coded->keyframe)
            keyframes.push_back(i);
    }
    ASSERT_GE(keyframes.size(), 3u);
    EXPECT_EQ(keyframes.front(), 0);
    EXPECT_NE(std::find(keyframes.begin(), keyframes.end(), 40), keyframes.end()) << "asked";
    for (size_t i = 1; i < keyframes.size(); ++i)
        EXPECT_LE(keyframes[i] - keyframes[i - 1], Vp8Encoder::KeyframeEveryFrames);
    Vp8Decoder decoder;
    // Three arbitrary bytes decode to a null image rather than a picture.
    EXPECT_TRUE(decoder.decode({1, 2, 3}).isNull()) << "garbage decodes to nothing";
}

TEST(Vp8, APictureLargerThanTheBoundIsNotDecoded)
{
    // A keyframe 16 pixels wider than MaxWidth gives a null image. The same decoder then still
    // decodes a normal keyframe, frame 0 of a fresh encoder.
    Vp8Encoder large(Vp8Decoder::MaxWidth + 16, 64);
    QImage picture(Vp8Decoder::MaxWidth + 16, 64, QImage::Format_RGB32);
    picture.fill(Qt::darkGray);
    const auto coded = large.encode(picture);
    ASSERT_TRUE(coded && coded->keyframe);
    Vp8Decoder decoder;
    EXPECT_TRUE(decoder.decode(coded->bytes).isNull());
    // Within the bound, the same decoder goes on.
    Vp8Encoder usual(TestPattern::Width, TestPattern::Height);
    EXPECT_FALSE(decoder.decode(usual.encode(TestPattern::Frame(1, 0))->bytes).isNull());
}

TEST(Spectrum, EachBandsMiddleFallsInItsBand)
{
    // The midpoint between a band's two edges must land in that band.
    for (int band = 0; band < SpectrumAnalyser::Bands; ++band) {
        const double middle =
            (SpectrumAnalyser::EdgesHz[band] + SpectrumAnalyser::EdgesHz[band + 1]) / 2.0;
        EXPECT_EQ(SpectrumAnalyser::BandOf(middle), band) << middle;
    }
    // 125 Hz, being an edge, opens band 1, and 24001 Hz gives -1.
    EXPECT_EQ(SpectrumAnalyser::BandOf(125), 1) << "an edge starts its band";
    EXPECT_EQ(SpectrumAnalyser::BandOf(24001), -1);
}

// A sine in the middle of each band peaks in that band; silence shows nothing.
TEST(Spectrum, ASineShowsInItsBandAtItsLevel)
{
    const struct
    {
        double hz;
        double amplitude;
        int band;
        int least;
        int most;
    } cases[] = {
        {700, 1.0, 3, 250, 255},   // full scale: 0 dBFS
        {700, 0.001, 3, 0, 15},    // -60 dBFS
        {3000, 0.1, 5, 160, 175},  // -20 dBFS: 170
        {12000, 0.5, 7, 222, 236}, // -6 dBFS: 229.5
        {180, 0.5, 1, 215, 236},   // between two bins: a little lower
    };
    for (const auto& c : cases) {
        SpectrumAnalyser analyser;
        std::vector<int16_t> samples(SpectrumAnalyser::WindowSamples);
        // One analysis window of samples at 48000 Hz, scaled to the 16-bit peak of 32767 times the
        // amplitude.
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = static_cast<int16_t>(std::lround(
                32767 * c.amplitude * std::sin(2 * std::numbers::pi * c.hz * i / 48000)));
        analyser.add(samples.data(), samples.size());
        const auto bands = analyser.bands();
        const auto loudest = std::max_element(bands.begin(), bands.end()) - bands.begin();
        // The −60 dBFS case may read 0 in every band, where max_element would pick the first band,
        // so its loudest band is not checked.
        if (c.least > 0) {
            EXPECT_EQ(loudest, c.band) << c.hz;
        }
        EXPECT_GE(bands[c.band], c.least) << c.hz << " at " << c.amplitude;
        EXPECT_LE(bands[c.band], c.most) << c.hz << " at " << c.amplitude;
    }
    // With no samples added, every band reads 0.
    SpectrumAnalyser silent;
    for (const uint8_t value : silent.bands())
        EXPECT_EQ(value, 0);
}

TEST(Audio, TheToneSurvivesOpusAndPeaksInBandThree)
{
    Audio::Encoder encoder;
    Audio::Decoder decoder;
    ASSERT_TRUE(encoder.valid() && decoder.valid());
    Audio::Tone tone;
    SpectrumAnalyser analyser;
    std::vector<int16_t> packet(Audio::PacketSamples);
    // Ten tone packets pass through Opus. Each coded packet is at most 400 bytes and decodes to
    // exactly PacketSamples.
    for (int i = 0; i < 10; ++i) {
        tone.next(packet.data());
        const std::vector<uint8_t> coded = encoder.encode(packet.data());
        ASSERT_FALSE(coded.empty());
        EXPECT_LE(coded.size(), 400u);
        const std::vector<int16_t> decoded = decoder.decode(coded);
        ASSERT_EQ(decoded.size(), size_t(Audio::PacketSamples));
        analyser.add(decoded.data(), decoded.size());
    }
    const auto bands = analyser.bands();
    // The decoded tone must peak above 200 in band 3.
    EXPECT_EQ(std::max_element(bands.begin(), bands.end()) - bands.begin(), 3);
    EXPECT_GT(bands[3], 200);
    // An empty packet is treated as lost and concealed with a full packet of samples.
    EXPECT_EQ(decoder.decode({}).size(), size_t(Audio::PacketSamples))
        << "a lost packet is concealed";
}

} // namespace

// Tests run with TIVANO_AV_GENERATED: the own microphone sends the pattern
// and the tone whatever devices the machine has.
TEST(CaptureSources, TheGeneratedSourcesWhenForced)
{
    // Stops here when the override is absent, since the checks below assume generated sources.
    ASSERT_TRUE(CaptureSources::GeneratedOnly()) << "run through ctest, which sets the override";
    // Under the override, neither camera nor input is in use. picture(10001, 7) is the pattern for
    // that user and counter, and five sound packets carry the tone into band 3.
    CaptureSources sources;
    EXPECT_FALSE(sources.cameraInUse());
    EXPECT_FALSE(sources.inputInUse());
    const auto reading = TestPattern::Read(sources.picture(10001, 7));
    ASSERT_TRUE(reading);
    EXPECT_EQ(reading->user, 10001u);
    EXPECT_EQ(reading->counter, 7);
    SpectrumAnalyser analyser;
    std::vector<int16_t> packet(Audio::PacketSamples);
    for (int i = 0; i < 5; ++i) {
        sources.sound(packet.data());
        analyser.add(packet.data(), packet.size());
    }
    const auto bands = analyser.bands();
    EXPECT_EQ(std::max_element(bands.begin(), bands.end()) - bands.begin(), 3) << "the tone";
}
