#pragma once

// The sound mixer of ALSA's simple elements. Each card is a device with up
// to two destinations, each only when the card has its element: the
// speakers (playback element "Master", else "PCM") and the wave-in (capture
// element "Capture", with an enumerated capture source as its
// multiplexer). The other elements with playback or capture controls are
// their sources: those named with the word "Mic" microphones, "PCM" the
// wave-out, the others analog; the capture source's items without an
// element of their own are wave-in sources muted while not chosen. A
// microphone of the speakers has the on/off control of its "… Mic Boost"
// element (else the first one). A card's mixer stays open and is brought
// up to date by its events at every call, so every call sees the card as
// it is.

#include "MixerBackend.h"

#include <vector>

struct _snd_mixer;

namespace Mixer {

// Where the backend finds its cards: their numbers in ascending order, and
// one card's mixer with its simple elements loaded (nullptr when it cannot
// be opened; the caller closes it). The system's cards by default; tests
// hand in mixers of their own elements.
class AlsaCards
{
public:
    virtual ~AlsaCards() = default;
    virtual std::vector<int> numbers() = 0;
    virtual _snd_mixer* open(int card) = 0;
};

std::unique_ptr<AlsaCards> SystemAlsaCards();
std::unique_ptr<Backend> MakeAlsaBackend(std::unique_ptr<AlsaCards> cards = SystemAlsaCards());

// An element's range scaled to 0-65535 and back.
int ScaleToMixer(long value, long minimum, long maximum);
long ScaleFromMixer(int value, long minimum, long maximum);
// The source type of an element (or capture source item) by its name.
LineType SourceTypeOf(const QString& elementName);

} // namespace Mixer
