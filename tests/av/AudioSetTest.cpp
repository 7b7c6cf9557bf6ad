// The sound settings over mixers held in memory: the lines each number
// takes, the stereo mix by its names, the multiplexer rule, the modes, the
// boost, and cards that lack what a call needs; the control frame's
// volumes and mutes on them.

#include "AlsaMixer.h"
#include "ImageList.h"
#include "MemoryMixerCards.h"
#include "RecordingLauncher.h"
#include "TAudioSet.h"
#include "TframeControl.h"
#include "TfrmExpertSettings.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace Mixer;
using namespace MemoryCards;

// A backend with no devices: reads must give 0, and the writes, the mode and the boost must go
// through without touching anything.
TEST(AudioSet, WithoutACardEverythingReadsZeroAndNothingIsWritten)
{
    MemoryBackend none;
    const TAudioSet audio(none);
    // The numbers 0 to 4 are the five lines that TAudioSet addresses.
    for (int number = 0; number < 5; ++number) {
        EXPECT_EQ(audio.GetVolume(number), 0) << number;
        audio.SetVolume(number, 1000);
        audio.SetMute(number, true);
    }
    audio.SetSpeechMode();
    audio.SetMicBoost(true);
    EXPECT_FALSE(audio.GetMicBoost());
}

TEST(AudioSet, EachNumberReadsItsLineAndTheLargestChannel)
{
    MemoryBackend mixer;
    mixer.devices = {UsualCard()};
    const TAudioSet audio(mixer);
    // Each value is the larger channel of the first control of the line that the number maps to.
    // Master, for example, reads 31000.
    const int expected[] = {31000, 5000, 10000, 20000, 7000};
    for (int number = 0; number < 5; ++number)
        EXPECT_EQ(audio.GetVolume(number), expected[number]) << number;
    audio.SetVolume(TAudioSet::PlaybackMaster, 12345);
    // One value is copied to every channel of the line.
    EXPECT_EQ(mixer.at({0, 0})->controls[0].values, (QList<int>{12345, 12345})) << "every channel";
    audio.SetVolume(TAudioSet::RecordingStereoMix, 70000);
    // 70000 is beyond the mixer range and is stored as 65535.
    EXPECT_EQ(mixer.at(StereoMix)->controls[0].values, (QList<int>{65535, 65535}));
}

TEST(AudioSet, RecordingLinesWithoutTheirSourceTakeTheWaveInsOwnVolume)
{
    MemoryBackend mixer;
    MemoryBackend::Device card = UsualCard();
    // Index 2 is removed before index 0 so that 2 still names "Stereo MIX"; in the other order,
    // removing 0 first would shift it to 1.
    card.destinations[1].sources.removeAt(2); // no "Stereo MIX"
    card.destinations[1].sources.removeAt(0); // no microphone
    mixer.devices = {card};
    const TAudioSet audio(mixer);
    // With the microphone and the mix gone, both recording numbers fall back to the wave-in's own
    // volume of 40000.
    EXPECT_EQ(audio.GetVolume(TAudioSet::RecordingMicrophone), 40000);
    EXPECT_EQ(audio.GetVolume(TAudioSet::RecordingStereoMix), 40000) << "\"Line In\" is no mix";

    // A stereo mix by a Chinese name, but without a volume of its own.
    mixer.devices[0].destinations[1].sources.append(
        line(LineType::Analog, QStringLiteral("立体声混音"), {mute()}));
    EXPECT_EQ(audio.GetVolume(TAudioSet::RecordingStereoMix), 40000);
    audio.SetMute(TAudioSet::RecordingMicrophone, true); // no microphone: nothing to mute
    // After the removals the sources are "Line In" at 0 and the appended mix at 1, so {0, 1, 1} is
    // the mix.
    EXPECT_EQ(mixer.at({0, 1, 1})->controls[0].values, (QList<int>{0})) << "not the mix";
    EXPECT_EQ(mixer.at({0, 1})->controls[0].values, (QList<int>{40000, 40000}));
    // The mix is marked muted so that the music mode's unmute can be seen; it is found by its
    // Chinese name.
    mixer.at({0, 1, 1})->controls[0].values = {1};
    audio.SetMusicMode();
    EXPECT_EQ(mixer.at({0, 1, 1})->controls[0].values, (QList<int>{0})) << "the mix unmuted";
}

TEST(AudioSet, TheModesMuteAndUnmuteTheSources)
{
    MemoryBackend mixer;
    mixer.devices = {UsualCard()};
    const TAudioSet audio(mixer);
    // Control 1 of a line is its mute, and its first value is 1 when the line is muted.
    const auto muted = [&](const LineAddress& at) {
        return mixer.at(at)->controls[1].values.front();
    };
    const struct
    {
        const char* mode;
        void (TAudioSet::*set)() const;
        int waveInMic, stereoMix, speakerMic;
    } modes[] = {
        {"music", &TAudioSet::SetMusicMode, 1, 0, 1},
        {"speech", &TAudioSet::SetSpeechMode, 0, 1, 0},
        {"karaoke", &TAudioSet::SetKaraokeMode, 0, 0, 0},
    };
    for (const auto& m : modes) {
        (audio.*m.set)();
        EXPECT_EQ(muted(WaveInMic), m.waveInMic) << m.mode;
        EXPECT_EQ(muted(StereoMix), m.stereoMix) << m.mode;
        EXPECT_EQ(muted(SpeakerMic), m.speakerMic) << m.mode;
    }
    audio.SetMute(TAudioSet::PlaybackMaster, true);
    EXPECT_EQ(mixer.at({0, 0})->controls[1].values, QList<int>{1});
    audio.SetMute(TAudioSet::PlaybackMicrophone, true);
    EXPECT_EQ(muted(SpeakerMic), 1);

    EXPECT_FALSE(audio.GetMicBoost());
    audio.SetMicBoost(true);
    EXPECT_TRUE(audio.GetMicBoost());
    // The boost is control 2 of the speakers' microphone, and it has a single value.
    EXPECT_EQ(mixer.at(SpeakerMic)->controls[2].values, QList<int>{1});
}

TEST(AudioSet, AMultiplexerSelectsOneRecordingSource)
{
    MemoryBackend mixer;
    MemoryBackend::Device card = UsualCard();
    // The multiplexer becomes control 1 of the wave-in. It holds one value per item, and 1 marks
    // the selected item.
    card.destinations[1].controls.append(multiplexer(
        {QStringLiteral("Stereo MIX"), QStringLiteral("Line In"), QStringLiteral("Mic")}));
    mixer.devices = {card};
    const TAudioSet audio(mixer);
    const auto selected = [&] { return mixer.at({0, 1})->controls[1].values; };
    audio.SetMute(TAudioSet::RecordingMicrophone, true);
    // Stereo MIX, the first item, is selected at the start.
    EXPECT_EQ(selected(), (QList<int>{1, 0, 0})) << "muting changes nothing";
    // With a multiplexer present, the microphone's own mute control is also left at 0.
    EXPECT_EQ(mixer.at(WaveInMic)->controls[1].values, QList<int>{0});
    audio.SetMute(TAudioSet::RecordingMicrophone, false);
    // Unmuting selects "Mic", the third item.
    EXPECT_EQ(selected(), (QList<int>{0, 0, 1})) << "the microphone selected";
    audio.SetKaraokeMode();
    EXPECT_EQ(selected(), (QList<int>{1, 0, 0})) << "karaoke ends on the stereo mix";
}

TEST(AudioSet, DestinationsComeFromTheFirstCardThatHasBoth)
{
    MemoryBackend mixer;
    MemoryBackend::Device speakersOnly;
    speakersOnly.destinations = {line(LineType::Speakers, "Master", {volume({111, 111})})};
    MemoryBackend::Device unreadable = UsualCard();
    unreadable.readable = false;
    // Listed from the highest number: the speakers-only card, then the usual one.
    mixer.devices = {UsualCard(), unreadable, speakersOnly};
    const TAudioSet audio(mixer);
    EXPECT_EQ(audio.GetVolume(TAudioSet::PlaybackMaster), 31000);
    audio.SetVolume(TAudioSet::PlaybackMaster, 500);
    // The speakers-only card keeps its 111 values, because the write went to card 0.
    EXPECT_EQ(mixer.at({2, 0})->controls[0].values, (QList<int>{111, 111}));

    // A card plugged in later is used by the next call.
    mixer.devices.append(UsualCard());
    // The new card gets index 3, the highest, and it has both destinations. Its larger channel,
    // 900, is what the next read returns.
    mixer.at({3, 0})->controls[0].values = {900, 800};
    EXPECT_EQ(audio.GetVolume(TAudioSet::PlaybackMaster), 900);
}

TEST(ControlFrameVolumes, SlidersAndMutesMoveTheMixersLines)
{
    MemoryBackend mixer;
    mixer.devices = {UsualCard()};
    // The speakers' microphone is set above the wave-in microphone, so the send slider has to show
    // 12000.
    mixer.at(SpeakerMic)->controls[0].values = {12000, 9000};
    const ImageList pictures{16, 16};
    TframeControl control(pictures, mixer);
    EXPECT_EQ(control.tbReceiveVolume->value(), 31000) << "the master's larger channel";
    EXPECT_EQ(control.tbSendVolume->value(), 12000) << "the larger of both microphones";

    // One send slider drives both microphone lines and writes the same value to every channel.
    control.tbSendVolume->setValue(30000);
    EXPECT_EQ(mixer.at(WaveInMic)->controls[0].values, (QList<int>{30000, 30000}));
    EXPECT_EQ(mixer.at(SpeakerMic)->controls[0].values, (QList<int>{30000, 30000}));
    control.tbReceiveVolume->setValue(65535);
    EXPECT_EQ(mixer.at({0, 0})->controls[0].values, (QList<int>{65535, 65535}));

    // The send mute button mutes both microphones together.
    control.btnSendMute->click();
    EXPECT_EQ(mixer.at(WaveInMic)->controls[1].values, QList<int>{1});
    EXPECT_EQ(mixer.at(SpeakerMic)->controls[1].values, QList<int>{1});
    control.btnReceiveMute->click();
    EXPECT_EQ(mixer.at({0, 0})->controls[1].values, QList<int>{1});
    control.btnSendMute->click();
    EXPECT_EQ(mixer.at(WaveInMic)->controls[1].values, QList<int>{0}) << "released: unmuted";
}

TEST(ExpertSettings, ShowingReadsTheMixerAndWritesNothing)
{
    MemoryBackend mixer;
    mixer.devices = {UsualCard()};
    mixer.at(SpeakerMic)->controls[2].values = {1}; // boosted
    mixer.at(WaveInMic)->controls[1].values = {1};  // muted: karaoke would unmute it
    TfrmExpertSettings dialog(mixer);
    // Karaoke is already checked at construction, before any showing, while the mixer still has
    // the wave-in microphone muted.
    EXPECT_TRUE(dialog.rbKaraoke->isChecked());
    dialog.show();
    EXPECT_TRUE(dialog.ckMicBoost->isChecked());
    EXPECT_EQ(dialog.tbMaster->value(), 31000);
    EXPECT_EQ(dialog.tbWave->value(), 20000);
    EXPECT_EQ(dialog.tbStereoMix->value(), 7000);
    dialog.hide();
    // These changes are made while the dialog is hidden. The next show must pick them up.
    mixer.at(SpeakerMic)->controls[2].values = {0};
    mixer.at({0, 0})->controls[0].values = {1234, 1000};
    dialog.show();
    EXPECT_FALSE(dialog.ckMicBoost->isChecked());
    EXPECT_EQ(dialog.tbMaster->value(), 1234) << "read again at every showing";
    EXPECT_EQ(mixer.at(WaveInMic)->controls[1].values, QList<int>{1}) << "no mode on opening";
    EXPECT_EQ(mixer.at(SpeakerMic)->controls[2].values, QList<int>{0}) << "the boost untouched";
    // Showing writes nothing back: the uneven channels 1234 and 1000 remain.
    EXPECT_EQ(mixer.at({0, 0})->controls[0].values, (QList<int>{1234, 1000}));

    // What the user changes is written at once.
    dialog.rbSpeech->click();
    EXPECT_EQ(mixer.at(StereoMix)->controls[1].values, QList<int>{1}) << "speech mutes the mix";
    dialog.tbWave->setValue(5000);
    // The wave slider writes to source 0 of playback, on both channels.
    EXPECT_EQ(mixer.at({0, 0, 0})->controls[0].values, (QList<int>{5000, 5000}));
    dialog.ckMicBoost->click();
    EXPECT_EQ(mixer.at(SpeakerMic)->controls[2].values, QList<int>{1});
}

TEST(ExpertSettings, TheFullerVolumeControlIsTheFirstOnThePath)
{
    const struct
    {
        QStringList present;
        const char* program;
        // Each case gives the names the lookup finds, the program expected and its arguments;
        // "/p/" stands for the directory a found name resolves to.
        QStringList arguments;
    } cases[] = {
        {{"pavucontrol", "alsamixer", "x-terminal-emulator"}, "/p/pavucontrol", {}},
        {{"alsamixer", "x-terminal-emulator"}, "/p/x-terminal-emulator", {"-e", "/p/alsamixer"}},
        {{"alsamixer"}, nullptr, {}},
        {{}, nullptr, {}},
    };
    for (const auto& c : cases) {
        const auto call = VolumeControlProgram([&](const QString& name) {
            // An empty path means the name is not found.
            return c.present.contains(name) ? "/p/" + name : QString();
        });
        ASSERT_EQ(call.has_value(), c.program != nullptr) << c.present.join(',').toStdString();
        if (call) {
            EXPECT_EQ(call->program, QString::fromUtf8(c.program));
            EXPECT_EQ(call->arguments, c.arguments);
        }
    }

    // The link starts it through the launcher.
    QTemporaryDir bin;
    QFile program(bin.filePath(QStringLiteral("pavucontrol")));
    ASSERT_TRUE(program.open(QIODevice::WriteOnly));
    program.write("#!/bin/sh\n");
    program.close();
    program.setPermissions(QFile::ReadOwner | QFile::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", bin.path().toUtf8());
    RecordingLauncher launcher;
    MemoryBackend mixer;
    TfrmExpertSettings dialog(mixer);
    emit dialog.lblMoreVolume->linkActivated(QStringLiteral("more"));
    qputenv("PATH", path);
    // The launcher is expected to have received exactly the script's full path.
    EXPECT_EQ(launcher.started, QStringList{program.fileName()});
}

TEST(AlsaMapping, RangesScaleBothWaysAndNamesGiveTypes)
{
    const struct
    {
        long value, minimum, maximum;
        int scaled;
    } ranges[] = {
        {0, 0, 31, 0},       {31, 0, 31, 65535},  {16, 0, 31, 33825}, {-6, -6, 87, 0},
        {87, -6, 87, 65535}, {100, 0, 87, 65535}, {5, 5, 5, 0},
    };
    for (const auto& r : ranges) {
        EXPECT_EQ(ScaleToMixer(r.value, r.minimum, r.maximum), r.scaled)
            << r.value << " in " << r.minimum << ".." << r.maximum;
        // The round trip is checked only where the range is not empty and the value lies inside
        // it.
        if (r.maximum > r.minimum && r.value <= r.maximum) {
            EXPECT_EQ(ScaleFromMixer(r.scaled, r.minimum, r.maximum), r.value) << "and back";
        }
    }
    // Values outside 0 to 65535 are clamped to the ends: 70000 gives 31, and -1 gives -6.
    EXPECT_EQ(ScaleFromMixer(70000, 0, 31), 31);
    EXPECT_EQ(ScaleFromMixer(-1, -6, 87), -6);

    const struct
    {
        const char* name;
        LineType type;
    } names[] = {{"Mic", LineType::Microphone},       {"Mic Boost", LineType::Microphone},
                 {"mic2", LineType::Microphone},      {"PCM", LineType::WaveOut},
                 {"Line", LineType::Analog},          {"Stereo Mix", LineType::Analog},
                 {"Front Mic", LineType::Microphone}, {"Internal Mic", LineType::Microphone},
                 {"Dynamic Range", LineType::Analog}};
    for (const auto& n : names)
        EXPECT_EQ(SourceTypeOf(QString::fromUtf8(n.name)), n.type) << n.name;
}

} // namespace
