#pragma once

// The sound mixer of ALSA's simple elements. Each card is a device with two
// destinations: the speakers (playback element "Master", else "PCM") and the
// wave-in (capture element "Capture", with an enumerated capture source as
// its multiplexer); the other elements with playback or capture controls
// are their sources, "Mic…" a microphone, "PCM" the wave-out, the others
// analog. A microphone source of the speakers has the on/off control of a
// "Mic Boost…" element. Every call opens the card's mixer afresh.

#include "MixerBackend.h"

namespace Mixer {

std::unique_ptr<Backend> MakeAlsaBackend();

// An element's range scaled to 0-65535 and back.
int ScaleToMixer(long value, long minimum, long maximum);
long ScaleFromMixer(int value, long minimum, long maximum);
// The source type of an element by its name.
LineType SourceTypeOf(const QString& elementName);

} // namespace Mixer
