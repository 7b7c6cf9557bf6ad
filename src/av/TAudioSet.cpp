/*
 * Maps the room's sound settings onto mixer lines. destinations() finds the speakers and wave-in
 * destinations, source() picks one of their source lines by type, and volumeOf() turns a line
 * number into a volume control. Every public call redoes this search on the backend. Writes go
 * through writeAll or SetSourceOff, which return quietly when a line, control or value is missing.
 */
#include "TAudioSet.h"

#include <algorithm>

using namespace Mixer;

namespace {

const QStringList StereoMixNames{QStringLiteral("stereo"),       QStringLiteral("立体声"),
                                 QStringLiteral("您听到的声音"), QStringLiteral("混音"),
                                 QStringLiteral("混响"),         QStringLiteral("mix"),
                                 QStringLiteral("合成")};

// Matches when the lowercased name contains any entry of StereoMixNames, so "Stereo Mix" matches
// by its "stereo".
bool isStereoMix(const QString& name)
{
    const QString lower = name.toLower();
    return std::any_of(StereoMixNames.begin(), StereoMixNames.end(),
                       [&](const QString& mix) { return lower.contains(mix); });
}

// Every channel (or item) of the control set to value.
void writeAll(const std::optional<tMsMixerControl>& control, int value)
{
    if (!control)
        return;
    // Reading first gives the channel or item count, which the written list must match; a
    // two-channel control set to 300 gets [300, 300].
    const std::optional<QList<int>> values = control->Values();
    if (!values)
        return;
    control->SetValues(QList<int>(values->size(), value));
}

} // namespace

TAudioSet::Destinations TAudioSet::destinations() const
{
    Destinations found;
    // Devices come from the highest number down; a later speakers or wave-in line replaces an
    // earlier one until a device ends with both found.
    for (const tMsMixer& mixer : m_system.Mixers()) {
        for (const tMsMixerLine& line : mixer.Lines()) {
            const std::optional<LineInfo> info = line.Info();
            if (!info)
                continue;
            if (info->type == LineType::Speakers)
                found.speakers = line;
            else if (info->type == LineType::WaveIn)
                found.waveIn = line;
        }
        if (found.speakers && found.waveIn)
            break;
    }
    return found;
}

std::optional<tMsMixerLine> TAudioSet::source(const std::optional<tMsMixerLine>& destination,
                                              LineType type)
{
    if (!destination)
        return std::nullopt;
    // Sources come from the highest index down, so of two matching sources the higher-indexed one
    // wins; sources without any control are passed over.
    for (const tMsMixerLine& source : destination->Sources()) {
        const std::optional<LineInfo> info = source.Info();
        if (!info || info->type != type || source.Controls().isEmpty())
            continue;
        if (type == LineType::Analog && !isStereoMix(info->name))
            continue;
        return source;
    }
    return std::nullopt;
}

std::optional<tMsMixerControl> TAudioSet::volumeOf(int line) const
{
    const Destinations lines = destinations();
    // A recording source without a volume gives way to the wave-in's own.
    const auto orWaveIn = [&](LineType type) -> std::optional<tMsMixerControl> {
        const std::optional<tMsMixerLine> found = source(lines.waveIn, type);
        if (found) {
            if (auto volume = found->Control(ControlType::Volume))
                return volume;
        }
        return lines.waveIn ? lines.waveIn->Control(ControlType::Volume) : std::nullopt;
    };
    const auto of = [](const std::optional<tMsMixerLine>& found) -> std::optional<tMsMixerControl> {
        return found ? found->Control(ControlType::Volume) : std::nullopt;
    };
    // Playback lines are looked for on the speakers destination, recording lines on wave-in; any
    // other number, such as 5, gives no control.
    switch (line) {
    case PlaybackMaster:
        return of(lines.speakers);
    case RecordingMicrophone:
        return orWaveIn(LineType::Microphone);
    case PlaybackMicrophone:
        return of(source(lines.speakers, LineType::Microphone));
    case PlaybackWave:
        return of(source(lines.speakers, LineType::WaveOut));
    case RecordingStereoMix:
        return orWaveIn(LineType::Analog);
    default:
        return std::nullopt;
    }
}

int TAudioSet::GetVolume(int line) const
{
    const std::optional<tMsMixerControl> volume = volumeOf(line);
    const std::optional<QList<int>> values = volume ? volume->Values() : std::nullopt;
    if (!values || values->isEmpty())
        return 0;
    // The loudest channel stands for the line: [1000, 4000] gives 4000.
    return *std::max_element(values->begin(), values->end());
}

void TAudioSet::SetVolume(int line, int value) const
{
    // Out-of-range values are pinned: 70000 writes 65535, and -5 writes 0.
    writeAll(volumeOf(line), std::clamp(value, 0, 65535));
}

void TAudioSet::SetMute(int line, bool muted) const
{
    const Destinations lines = destinations();
    switch (line) {
    case PlaybackMaster:
        if (lines.speakers)
            writeAll(lines.speakers->Control(ControlType::Mute), muted ? 1 : 0);
        break;
    case RecordingMicrophone:
        SetSourceOff(lines.waveIn, LineType::Microphone, muted);
        break;
    case PlaybackMicrophone:
        SetSourceOff(lines.speakers, LineType::Microphone, muted);
        break;
    default:
        break;
    }
}

void TAudioSet::SetSourceOff(const std::optional<tMsMixerLine>& destination, LineType type,
                             bool off)
{
    const std::optional<tMsMixerLine> found = source(destination, type);
    if (!found)
        return;
    // found can only be set when destination holds a line, so destination is present here.
    if (const std::optional<tMsMixerControl> multiplexer =
            destination->Control(ControlType::Multiplexer)) {
        // Recording takes one source: selecting is all there is to do.
        if (off || multiplexer->Items().isEmpty())
            return;
        const QString name = found->Info() ? found->Info()->name : QString();
        QList<int> selected;
        for (const QString& item : multiplexer->Items())
            selected.append(item == name ? 1 : 0);
        multiplexer->SetValues(selected);
        return;
    }
    writeAll(found->Control(ControlType::Mute), off ? 1 : 0);
}

void TAudioSet::SetMusicMode() const
{
    const Destinations lines = destinations();
    SetSourceOff(lines.waveIn, LineType::Microphone, true);
    // With a wave-in multiplexer, turning the microphone off does nothing, and this call selects
    // the stereo mix instead.
    SetSourceOff(lines.waveIn, LineType::Analog, false);
    SetSourceOff(lines.speakers, LineType::Microphone, true);
}

void TAudioSet::SetSpeechMode() const
{
    const Destinations lines = destinations();
    // With a multiplexer, the stereo mix's off call that follows does nothing, so the microphone
    // stays selected.
    SetSourceOff(lines.waveIn, LineType::Microphone, false);
    SetSourceOff(lines.waveIn, LineType::Analog, true);
    SetSourceOff(lines.speakers, LineType::Microphone, false);
}

void TAudioSet::SetKaraokeMode() const
{
    const Destinations lines = destinations();
    // With a wave-in multiplexer the microphone is selected first and the stereo mix then replaces
    // it, so the stereo mix ends up selected.
    SetSourceOff(lines.waveIn, LineType::Microphone, false);
    SetSourceOff(lines.waveIn, LineType::Analog, false);
    SetSourceOff(lines.speakers, LineType::Microphone, false);
}

bool TAudioSet::GetMicBoost() const
{
    const std::optional<tMsMixerLine> microphone =
        source(destinations().speakers, LineType::Microphone);
    const std::optional<tMsMixerControl> boost =
        microphone ? microphone->Control(ControlType::OnOff) : std::nullopt;
    const std::optional<QList<int>> values = boost ? boost->Values() : std::nullopt;
    // The boost is the OnOff control of the microphone source on speakers, read from its first
    // channel only; any missing piece reads as off.
    return values && !values->isEmpty() && values->front() != 0;
}

void TAudioSet::SetMicBoost(bool on) const
{
    const std::optional<tMsMixerLine> microphone =
        source(destinations().speakers, LineType::Microphone);
    if (microphone)
        writeAll(microphone->Control(ControlType::OnOff), on ? 1 : 0);
}
