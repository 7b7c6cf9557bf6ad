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

// Members are initialised in declaration order, so the card map exists before the backend built
// over it, and the backend exists before the settings object that wraps it. The tests add cards
// only after construction and still expect every call to see them.
struct Fixture
{
    std::map<int, InProcessCard> cards;
    std::unique_ptr<Backend> backend = MakeAlsaBackend(std::make_unique<InProcessAlsaCards>(cards));
    TAudioSet audio{*backend};

    // Always looks in the lowest-numbered card (the map's first entry) and dereferences without a
    // check, so that card must have an element of this name.
    InProcessElement& element(const char* name) { return *cards.begin()->second.element(name); }
};

TEST(AlsaBackend, ElementsBecomeTheLinesOfTwoDestinations)
{
    Fixture f;
    // The card is numbered 2 but is addressed as device 0, because devices count the cards present
    // and do not use their numbers.
    f.cards[2] = LaptopCard();
    ASSERT_EQ(f.backend->deviceCount(), 1);
    ASSERT_EQ(f.backend->destinationCount(0), 2);

    const struct
    {
        // Written as device, destination, source; a source of -1 names the destination line
        // itself, as "Master" and "Capture" show below.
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
        // Chosen only through the capture source: muted while another is chosen.
        {{0, 1, 2}, LineType::Analog, "Line", {ControlType::Mute}},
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
    // Both destinations expect three sources: PCM, Mic and Line for playback, and Mic, Stereo Mix
    // and Line for capture.
    EXPECT_EQ(f.backend->line({0, 0, -1})->sources, 3);
    EXPECT_EQ(f.backend->line({0, 1, -1})->sources, 3);
    // The capture "Line" is reported muted (1) because the capture source has another item chosen.
    // Unmuting it writes index 1 to "Capture Source", which is "Line" in the item list checked
    // below.
    EXPECT_EQ(f.backend->values({0, 1, 2}, 0), QList<int>{1});
    EXPECT_TRUE(f.backend->setValues({0, 1, 2}, 0, {0}));
    EXPECT_EQ(f.element("Capture Source").selected, 1u);
    // Playback has only sources 0 to 2, so source 3 has no line.
    EXPECT_FALSE(f.backend->line({0, 0, 3}));
    EXPECT_EQ(f.backend->controls({0, 1, -1}).back().items,
              QStringList({"Mic", "Line", "Stereo Mix"}));
}

TEST(AlsaBackend, VolumesScaleBothWaysOnEveryChannel)
{
    Fixture f;
    f.cards[0] = LaptopCard();
    f.element("Master").playback = {20, 87};
    // The channels hold 20 and 87, the maximum is 87, and the larger channel, 87, scales to the
    // full 65535.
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
        // The read-back is checked against the stored step and not against the written value,
        // because scaling to a few steps loses precision.
        EXPECT_EQ(f.audio.GetVolume(w.line),
                  ScaleToMixer(w.stored, 0, f.element(w.element).maximum));
    }

    // The recording microphone is the capture side of "Mic".
    f.audio.SetVolume(TAudioSet::RecordingMicrophone, 65535);
    // Only the capture channels change; the playback channels keep the 0 written by the last row
    // of the table.
    EXPECT_EQ(f.element("Mic").capture, (std::vector<long>{31, 31}));
    EXPECT_EQ(f.element("Mic").playback, (std::vector<long>{0, 0}));
}

TEST(AlsaBackend, AnOddRangeBelowZeroScales)
{
    Fixture f;
    InProcessCard card;
    // The range runs from -6 to 25, so the minimum is not zero and 0 on the mixer side has to
    // become -6.
    card.elements = {PlaybackVolume("Master", -6, 25)};
    f.cards[0] = card;
    f.audio.SetVolume(TAudioSet::PlaybackMaster, 65535);
    EXPECT_EQ(f.element("Master").playback, (std::vector<long>{25, 25}));
    f.audio.SetVolume(TAudioSet::PlaybackMaster, 0);
    EXPECT_EQ(f.element("Master").playback, (std::vector<long>{-6, -6}));
    f.element("Master").playback = {-6, 10};
    // The larger channel, 10, is scaled from -6 and not from zero.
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
    // A playback mute turns off only the playback switch of "Mic"; its capture switch stays on.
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
    // On this card the boost is a single-channel playback switch.
    EXPECT_EQ(f.element("Mic Boost").playbackOn, std::vector<int>{1});
    EXPECT_TRUE(f.audio.GetMicBoost());

    // A boost with levels: on is one step above the minimum.
    Fixture levels;
    levels.cards[0] = LaptopCard();
    InProcessElement boost = CaptureVolume("Mic Boost", 0, 3);
    // Only a capture volume is left, so the backend has to treat the boost as levels and not as a
    // switch.
    boost.capabilities = ElementHas::CaptureVolume;
    *levels.cards[0].element("Mic Boost") = boost;
    EXPECT_FALSE(levels.audio.GetMicBoost());
    levels.audio.SetMicBoost(true);
    // With levels from 0 to 3, on writes 0 + 1 to both channels.
    EXPECT_EQ(levels.element("Mic Boost").capture, (std::vector<long>{1, 1}));
    EXPECT_TRUE(levels.audio.GetMicBoost());
    levels.element("Mic Boost").capture = {3, 3};
    EXPECT_TRUE(levels.audio.GetMicBoost()) << "any level above the minimum";
    levels.audio.SetMicBoost(false);
    // Off writes the minimum back, whatever level was set before.
    EXPECT_EQ(levels.element("Mic Boost").capture, (std::vector<long>{0, 0}));
}

TEST(AlsaBackend, TheCaptureSourceIsTheMultiplexer)
{
    Fixture f;
    f.cards[0] = LaptopCard();
    // Item 1 is "Line". Muting the microphone must leave this choice as it is.
    f.element("Capture Source").selected = 1;
    f.audio.SetMute(TAudioSet::RecordingMicrophone, true);
    EXPECT_EQ(f.element("Capture Source").selected, 1u) << "muting selects nothing";
    f.audio.SetMute(TAudioSet::RecordingMicrophone, false);
    // Unmuting the microphone selects item 0, the "Mic" entry of the multiplexer.
    EXPECT_EQ(f.element("Capture Source").selected, 0u) << "the microphone";
    f.audio.SetKaraokeMode();
    EXPECT_EQ(f.element("Capture Source").selected, 2u) << "the stereo mix";
}

TEST(AlsaBackend, AnHdAudioCardChoosesInputsOnlyThroughItsInputSource)
{
    Fixture f;
    InProcessElement boost = CaptureVolume("Front Mic Boost", 0, 3);
    boost.capabilities = ElementHas::CaptureVolume;
    InProcessElement internalBoost = boost;
    internalBoost.name = "Internal Mic Boost";
    // This card has no capture "Mic" element, and two boosts that are volumes only. The input
    // choice is made solely through "Input Source".
    f.cards[0].elements = {
        PlaybackVolume("Master", 0, 87),
        PlaybackVolume("Front Mic", 0, 31),
        boost,
        internalBoost,
        CaptureVolume("Capture", 0, 63),
        CaptureSource("Input Source", {"Front Mic", "Internal Mic", "Stereo Mix"})};
    f.audio.SetSpeechMode();
    EXPECT_EQ(f.element("Input Source").selected, 1u) << "the last microphone listed";
    f.audio.SetKaraokeMode();
    EXPECT_EQ(f.element("Input Source").selected, 2u);
    f.audio.SetVolume(TAudioSet::RecordingMicrophone, 65535);
    // With no capture "Mic" element, the recording microphone takes the 0 to 63 volume of
    // "Capture".
    EXPECT_EQ(f.element("Capture").capture, (std::vector<long>{63, 63})) << "the wave-in's own";
    f.audio.SetMicBoost(true);
    EXPECT_EQ(f.element("Front Mic Boost").capture, (std::vector<long>{1, 1})) << "its own boost";
    // Of the two boosts, only "Front Mic Boost" is raised; "Internal Mic Boost" stays at its
    // minimum.
    EXPECT_EQ(f.element("Internal Mic Boost").capture, (std::vector<long>{0, 0}));
}

TEST(AlsaBackend, ACardWithoutADestinationLetsTheSearchGoOn)
{
    Fixture f;
    f.cards[0] = LaptopCard();
    InProcessCard hdmi; // playback only, the highest card
    hdmi.elements = {PlaybackVolume("PCM", 0, 255)};
    f.cards[1] = hdmi;
    InProcessCard webcam; // capture only
    webcam.elements = {CaptureVolume("Capture", 0, 16), CaptureVolume("Mic", 0, 16)};
    f.cards[2] = webcam;
    // The webcam has no playback side, so its only destination is the wave-in, at index 0.
    EXPECT_EQ(f.backend->destinationCount(2), 1);
    EXPECT_EQ(f.backend->line({2, 0, -1})->type, LineType::WaveIn);
    EXPECT_EQ(f.backend->line({1, 0, -1})->type, LineType::Speakers);

    // The webcam's wave-in, then the HDMI speakers: both known, the laptop untouched.
    f.audio.SetVolume(TAudioSet::PlaybackMaster, 65535);
    // With the webcam in place, the master write lands on the HDMI card's "PCM": 65535 gives its
    // maximum of 255.
    EXPECT_EQ(f.cards[1].element("PCM")->playback, (std::vector<long>{255, 255}));
    EXPECT_EQ(f.cards[0].element("Master")->playback, (std::vector<long>{0, 0}));
    f.audio.SetVolume(TAudioSet::RecordingMicrophone, 65535);
    EXPECT_EQ(f.cards[2].element("Mic")->capture, (std::vector<long>{16, 16}));

    // Without the webcam the HDMI card lacks a wave-in: the laptop has both.
    f.cards.erase(2);
    f.audio.SetVolume(TAudioSet::PlaybackMaster, 65535);
    EXPECT_EQ(f.cards[0].element("Master")->playback, (std::vector<long>{87, 87}));
}

TEST(AlsaBackend, ACardThatDoesNotOpenHasNoLines)
{
    Fixture f;
    f.cards[0] = LaptopCard();
    f.cards[1] = LaptopCard();
    f.cards[1].opens = false;
    // A card that fails to open is still counted as a device, but it offers no destinations.
    EXPECT_EQ(f.backend->deviceCount(), 2);
    EXPECT_EQ(f.backend->destinationCount(1), 0);
    EXPECT_FALSE(f.backend->line({1, 0, -1}));
    // The search starts at the highest card and goes on past it.
    f.audio.SetVolume(TAudioSet::PlaybackMaster, 65535);
    EXPECT_EQ(f.cards[0].element("Master")->playback, (std::vector<long>{87, 87}));
}

TEST(AlsaBackend, TheSystemsCardsAreReadSilently)
{
    // The control nodes are device files, so the QDir::System filter is needed to list them; their
    // number is the expected device count.
    const auto cards =
        QDir(QStringLiteral("/dev/snd")).entryList({QStringLiteral("controlC*")}, QDir::System);
    // Capture starts before the backend is made, so anything printed while the cards are
    // enumerated and read is included.
    testing::internal::CaptureStderr();
    const std::unique_ptr<Backend> backend = MakeAlsaBackend();
    const int devices = backend->deviceCount();
    TAudioSet(*backend).GetVolume(TAudioSet::PlaybackMaster); // reads only: a real card here
    for (int device = 0; device < devices; ++device)
        backend->destinationCount(device);
    // A card that does not open is quiet too.
    EXPECT_FALSE(SystemAlsaCards()->open(99));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // One device is expected for each "controlC*" node in "/dev/snd".
    EXPECT_EQ(devices, cards.size());
}

} // namespace
