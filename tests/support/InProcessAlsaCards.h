#pragma once

// ALSA cards made of simple elements held in this process: every open
// builds a mixer whose elements read and write the values kept here, as a
// card's driver would. Tests and benchmarks hand them to the ALSA backend.

#include "AlsaMixer.h"

#include <map>
#include <string>
#include <vector>

// What an element has: the SM_CAP_* values of <alsa/mixer_abst.h>, a header
// C++ cannot include everywhere.
namespace ElementHas {
constexpr unsigned PlaybackVolume = 1u << 3;
constexpr unsigned PlaybackSwitch = 1u << 5;
constexpr unsigned CaptureVolume = 1u << 7;
constexpr unsigned CaptureSwitch = 1u << 9;
constexpr unsigned CaptureEnum = 1u << 13;
} // namespace ElementHas

struct InProcessElement
{
    std::string name;
    unsigned capabilities = 0; // ElementHas
    int channels = 2;
    long minimum = 0;
    long maximum = 100;
    std::vector<long> playback = {0, 0};
    std::vector<long> capture = {0, 0};
    std::vector<int> playbackOn = {1, 1};
    std::vector<int> captureOn = {1, 1};
    std::vector<std::string> items; // an enumerated element's
    unsigned selected = 0;
};

struct InProcessCard
{
    std::vector<InProcessElement> elements; // in the mixer's order
    bool opens = true;

    InProcessElement* element(const std::string& name);
};

class InProcessAlsaCards final : public Mixer::AlsaCards
{
public:
    // Shared with the backend: the test changes cards while it holds them.
    explicit InProcessAlsaCards(std::map<int, InProcessCard>& cards) : m_cards(cards) {}

    std::vector<int> numbers() override;
    _snd_mixer* open(int card) override;

    int opens() const { return m_opens; }

private:
    std::map<int, InProcessCard>& m_cards;
    int m_opens = 0;
};

// Elements of the usual kinds.
InProcessElement PlaybackVolume(const std::string& name, long minimum, long maximum);
InProcessElement CaptureVolume(const std::string& name, long minimum, long maximum);
InProcessElement CaptureSource(const std::string& name, std::vector<std::string> items);

// A laptop's card: master and PCM, a microphone with a boost switch, a
// line input, the stereo mix, the capture volume and the capture source
// choosing between them.
InProcessCard LaptopCard();
