// The ALSA backend over cards of in-process simple elements: which element
// becomes which line, volumes scaled both ways, mutes as inverted switches,
// the boost as a switch or a volume, the capture source as multiplexer; and
// the system's cards read without a word on standard error.

#include "InProcessAlsaCards.h"
#include "TAudioSet.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

using namespace Mixer;

struct Fixture
{
    std::map<int, InProcessCard> cards;
    std::unique_ptr<Backend> backend = MakeAlsaBackend(std::make_unique<InProcessAlsaCards>(cards));
    TAudioSet audio{*backend};

    InProcessElement& element(const char* name) { return *cards.begin()->second.element(name); }
};

TEST(AlsaBackend, ElementsBecomeTheLinesOfTwoDestinations)
{
    Fixture f;
    f.cards[2] = LaptopCard();
    ASSERT_EQ(f.backend->deviceCount(), 1);
    ASSERT_EQ(f.backend->destinationCount(0), 2);

    const struct
    {
        LineAddress address;
        LineType type;
        const char* name;
        QList<ControlType> controls;
    } lines[] = {
        {{0, 0, -1}, LineType::Speakers, "Master", {ControlType::Volume, ControlType::Mute}},
        {{0, 0, 0}, LineType::WaveOut, "PCM", {ControlType::Volume, ControlType::Mute}},
        {{0, 0, 1},
         LineType::Microphone,
         "Mic",
         {ControlType::Volume, ControlType::Mute, ControlType::OnOff}},
        {{0, 0, 2}, LineType::Analog, "Line", {ControlType::Volume, ControlType::Mute}},
        {{0, 1, -1},
         LineType::WaveIn,
         "Capture",
         {ControlType::Volume, ControlType::Mute, ControlType::Multiplexer}},
        {{0, 1, 0}, LineType::Microphone, "Mic", {ControlType::Volume, ControlType::Mute}},
        {{0, 1, 1}, LineType::Analog, "Stereo Mix", {ControlType::Volume, ControlType::Mute}},
    };
    for (const auto& l : lines) {
        const auto info = f.backend->line(l.address);
        ASSERT_TRUE(info) << l.name;
        EXPECT_EQ(info->type, l.type) << l.name;
        EXPECT_EQ(info->name, QString::fromUtf8(l.name));
        QList<ControlType> types;
        for (const ControlInfo& control : f.backend->controls(l.address))
            types.append(control.type);
        EXPECT_EQ(types, l.controls) << l.name;
    }
    EXPECT_EQ(f.backend->line({0, 0, -1})->sources, 3);
    EXPECT_EQ(f.backend->line({0, 1, -1})->sources, 2);
    EXPECT_FALSE(f.backend->line({0, 0, 3}));
    EXPECT_EQ(f.backend->controls({0, 1, -1}).back().items,
              QStringList({"Mic", "Line", "Stereo Mix"}));
}

TEST(AlsaBackend, VolumesScaleBothWaysOnEveryChannel)
{
    Fixture f;
    f.cards[0] = LaptopCard();
    f.element("Master").playback = {20, 87};
    EXPECT_EQ(f.audio.GetVolume(TAudioSet::PlaybackMaster), 65535) << "the larger channel";

    const struct
    {
        int line;
        const char* element;
        int value;
        long stored;
    } writes[] = {
        {TAudioSet::PlaybackMaster, "Master", 0, 0},
        {TAudioSet::PlaybackMaster, "Master", 65535, 87},
        {TAudioSet::PlaybackMaster, "Master", 32768, 44},
        {TAudioSet::PlaybackWave, "PCM", 65535, 255},
        {TAudioSet::PlaybackMicrophone, "Mic", 65535, 31},
        {TAudioSet::PlaybackMicrophone, "Mic", 0, 0},
    };
    for (const auto& w : writes) {
        f.audio.SetVolume(w.line, w.value);
        EXPECT_EQ(f.element(w.element).playback, (std::vector<long>{w.stored, w.stored}))
            << w.element << " at " << w.value;
        EXPECT_EQ(f.audio.GetVolume(w.line),
                  ScaleToMixer(w.stored, 0, f.element(w.element).maximum));
    }

    // The recording microphone is the capture side of "Mic".
    f.audio.SetVolume(TAudioSet::RecordingMicrophone, 65535);
    EXPECT_EQ(f.element("Mic").capture, (std::vector<long>{31, 31}));
    EXPECT_EQ(f.element("Mic").playback, (std::vector<long>{0, 0}));
}

TEST(AlsaBackend, AnOddRangeBelowZeroScales)
{
    Fixture f;
    InProcessCard card;
    card.elements = {PlaybackVolume("Master", -6, 25)};
    f.cards[0] = card;
    f.audio.SetVolume(TAudioSet::PlaybackMaster, 65535);
    EXPECT_EQ(f.element("Master").playback, (std::vector<long>{25, 25}));
    f.audio.SetVolume(TAudioSet::PlaybackMaster, 0);
    EXPECT_EQ(f.element("Master").playback, (std::vector<long>{-6, -6}));
    f.element("Master").playback = {-6, 10};
    EXPECT_EQ(f.audio.GetVolume(TAudioSet::PlaybackMaster), ScaleToMixer(10, -6, 25));
}

TEST(AlsaBackend, AMuteIsTheSwitchTurnedOff)
{
    Fixture f;
    f.cards[0] = LaptopCard();
    f.audio.SetMute(TAudioSet::PlaybackMaster, true);
    EXPECT_EQ(f.element("Master").playbackOn, (std::vector<int>{0, 0}));
    f.audio.SetMute(TAudioSet::PlaybackMaster, false);
    EXPECT_EQ(f.element("Master").playbackOn, (std::vector<int>{1, 1}));
    f.audio.SetMute(TAudioSet::PlaybackMicrophone, true);
    EXPECT_EQ(f.element("Mic").playbackOn, (std::vector<int>{0, 0}));
    EXPECT_EQ(f.element("Mic").captureOn, (std::vector<int>{1, 1}));
}

TEST(AlsaBackend, TheBoostIsASwitchOrAVolume)
{
    Fixture f;
    f.cards[0] = LaptopCard();
    EXPECT_FALSE(f.audio.GetMicBoost());
    f.audio.SetMicBoost(true);
    EXPECT_EQ(f.element("Mic Boost").playbackOn, std::vector<int>{1});
    EXPECT_TRUE(f.audio.GetMicBoost());

    // A boost with levels: on is one step above the minimum.
    InProcessElement levels = CaptureVolume("Mic Boost", 0, 3);
    levels.capabilities = ElementHas::CaptureVolume;
    *f.cards[0].element("Mic Boost") = levels;
    EXPECT_FALSE(f.audio.GetMicBoost());
    f.audio.SetMicBoost(true);
    EXPECT_EQ(f.element("Mic Boost").capture, (std::vector<long>{1, 1}));
    EXPECT_TRUE(f.audio.GetMicBoost());
    f.element("Mic Boost").capture = {3, 3};
    EXPECT_TRUE(f.audio.GetMicBoost()) << "any level above the minimum";
    f.audio.SetMicBoost(false);
    EXPECT_EQ(f.element("Mic Boost").capture, (std::vector<long>{0, 0}));
}

TEST(AlsaBackend, TheCaptureSourceIsTheMultiplexer)
{
    Fixture f;
    f.cards[0] = LaptopCard();
    f.element("Capture Source").selected = 1;
    f.audio.SetMute(TAudioSet::RecordingMicrophone, true);
    EXPECT_EQ(f.element("Capture Source").selected, 1u) << "muting selects nothing";
    f.audio.SetMute(TAudioSet::RecordingMicrophone, false);
    EXPECT_EQ(f.element("Capture Source").selected, 0u) << "the microphone";
    f.audio.SetKaraokeMode();
    EXPECT_EQ(f.element("Capture Source").selected, 2u) << "the stereo mix";
}

TEST(AlsaBackend, ACardThatDoesNotOpenHasNoLines)
{
    Fixture f;
    f.cards[0] = LaptopCard();
    f.cards[1] = LaptopCard();
    f.cards[1].opens = false;
    EXPECT_EQ(f.backend->deviceCount(), 2);
    EXPECT_EQ(f.backend->destinationCount(1), 0);
    EXPECT_FALSE(f.backend->line({1, 0, -1}));
    // The search starts at the highest card and goes on past it.
    f.audio.SetVolume(TAudioSet::PlaybackMaster, 65535);
    EXPECT_EQ(f.cards[0].element("Master")->playback, (std::vector<long>{87, 87}));
}

TEST(AlsaBackend, TheSystemsCardsAreReadSilently)
{
    const auto cards =
        QDir(QStringLiteral("/dev/snd")).entryList({QStringLiteral("controlC*")}, QDir::System);
    testing::internal::CaptureStderr();
    const std::unique_ptr<Backend> backend = MakeAlsaBackend();
    const int devices = backend->deviceCount();
    TAudioSet(*backend).SetVolume(TAudioSet::PlaybackMaster, 0);
    for (int device = 0; device < devices; ++device)
        backend->destinationCount(device);
    // A card that does not open is quiet too.
    EXPECT_FALSE(SystemAlsaCards()->open(99));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(devices, cards.size());
}

} // namespace
