#pragma once

// Sound cards held in memory, built line by line, and the usual card most
// tests start from.

#include "MixerBackend.h"

namespace MemoryCards {

using namespace Mixer;
using Control = MemoryBackend::Control;
using Line = MemoryBackend::Line;

inline Control volume(QList<int> values)
{
    return {{ControlType::Volume, static_cast<int>(values.size()), {}}, values};
}
inline Control mute()
{
    return {{ControlType::Mute, 1, {}}, {0}};
}
inline Control onOff()
{
    return {{ControlType::OnOff, 1, {}}, {0}};
}
inline Control multiplexer(QStringList items)
{
    QList<int> values(items.size(), 0);
    values[0] = 1;
    return {{ControlType::Multiplexer, 1, items}, values};
}
inline Line line(LineType type, const QString& name, QList<Control> controls,
                 QList<Line> sources = {})
{
    return {{type, name, 2, 0}, controls, sources};
}

// A card as most are: speakers with wave-out and microphone sources,
// wave-in with the microphone, a stereo mix and a line input. Sources are
// listed by index; the search walks them from the last.
inline MemoryBackend::Device UsualCard()
{
    MemoryBackend::Device card;
    card.destinations = {
        line(LineType::Speakers, "Master", {volume({30000, 31000}), mute()},
             {line(LineType::WaveOut, "PCM", {volume({20000, 20000}), mute()}),
              line(LineType::Microphone, "Mic", {volume({10000, 10000}), mute(), onOff()})}),
        line(LineType::WaveIn, "Capture", {volume({40000, 40000})},
             {line(LineType::Microphone, "Mic", {volume({5000, 5000}), mute()}),
              line(LineType::Analog, "Line In", {volume({6000, 6000}), mute()}),
              line(LineType::Analog, "Stereo MIX", {volume({7000, 7000}), mute()})}),
    };
    return card;
}

inline const Mixer::LineAddress SpeakerMic{0, 0, 1};
inline const Mixer::LineAddress WaveInMic{0, 1, 0};
inline const Mixer::LineAddress StereoMix{0, 1, 2};

} // namespace MemoryCards
