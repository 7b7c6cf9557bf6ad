#include "InProcessAlsaCards.h"

#include <alsa/asoundlib.h>
// The header names a parameter "class".
#define class class_
#include <alsa/mixer_abst.h>
#undef class

#include <cstring>

static_assert(ElementHas::PlaybackVolume == SM_CAP_PVOLUME &&
              ElementHas::PlaybackSwitch == SM_CAP_PSWITCH &&
              ElementHas::CaptureVolume == SM_CAP_CVOLUME &&
              ElementHas::CaptureSwitch == SM_CAP_CSWITCH &&
              ElementHas::CaptureEnum == SM_CAP_CENUM);

namespace {

// The element's simple-element header first: alsa-lib reads it through the
// element's private data.
struct Selem
{
    sm_selem_t base;
    InProcessElement* element;
};

InProcessElement& of(snd_mixer_elem_t* elem)
{
    return *static_cast<Selem*>(snd_mixer_elem_get_private(elem))->element;
}

bool validChannel(const InProcessElement& e, snd_mixer_selem_channel_id_t channel)
{
    return channel >= 0 && channel < e.channels;
}

int is(snd_mixer_elem_t* elem, int, int cmd, int value)
{
    const InProcessElement& e = of(elem);
    switch (cmd) {
    case SM_OPS_IS_ACTIVE:
        return 1;
    case SM_OPS_IS_MONO:
        return e.channels == 1;
    case SM_OPS_IS_CHANNEL:
        return value >= 0 && value < e.channels;
    case SM_OPS_IS_ENUMERATED:
        return !e.items.empty();
    case SM_OPS_IS_ENUMCNT:
        return static_cast<int>(e.items.size());
    }
    return 0;
}

int getRange(snd_mixer_elem_t* elem, int, long* minimum, long* maximum)
{
    *minimum = of(elem).minimum;
    *maximum = of(elem).maximum;
    return 0;
}

int getVolume(snd_mixer_elem_t* elem, int dir, snd_mixer_selem_channel_id_t channel, long* value)
{
    InProcessElement& e = of(elem);
    if (!validChannel(e, channel))
        return -EINVAL;
    *value = (dir == SM_PLAY ? e.playback : e.capture)[size_t(channel)];
    return 0;
}

int setVolume(snd_mixer_elem_t* elem, int dir, snd_mixer_selem_channel_id_t channel, long value)
{
    InProcessElement& e = of(elem);
    if (!validChannel(e, channel) || value < e.minimum || value > e.maximum)
        return -EINVAL;
    (dir == SM_PLAY ? e.playback : e.capture)[size_t(channel)] = value;
    return 0;
}

int getSwitch(snd_mixer_elem_t* elem, int dir, snd_mixer_selem_channel_id_t channel, int* value)
{
    InProcessElement& e = of(elem);
    if (!validChannel(e, channel))
        return -EINVAL;
    *value = (dir == SM_PLAY ? e.playbackOn : e.captureOn)[size_t(channel)];
    return 0;
}

int setSwitch(snd_mixer_elem_t* elem, int dir, snd_mixer_selem_channel_id_t channel, int value)
{
    InProcessElement& e = of(elem);
    if (!validChannel(e, channel))
        return -EINVAL;
    (dir == SM_PLAY ? e.playbackOn : e.captureOn)[size_t(channel)] = value != 0;
    return 0;
}

int itemName(snd_mixer_elem_t* elem, unsigned item, size_t length, char* buffer)
{
    const InProcessElement& e = of(elem);
    if (item >= e.items.size() || length == 0)
        return -EINVAL;
    std::strncpy(buffer, e.items[item].c_str(), length - 1);
    buffer[length - 1] = '\0';
    return 0;
}

int getItem(snd_mixer_elem_t* elem, snd_mixer_selem_channel_id_t, unsigned* item)
{
    *item = of(elem).selected;
    return 0;
}

int setItem(snd_mixer_elem_t* elem, snd_mixer_selem_channel_id_t, unsigned item)
{
    InProcessElement& e = of(elem);
    if (item >= e.items.size())
        return -EINVAL;
    e.selected = item;
    return 0;
}

sm_elem_ops operations = [] {
    sm_elem_ops ops{};
    ops.is = is;
    ops.get_range = getRange;
    ops.get_volume = getVolume;
    ops.set_volume = setVolume;
    ops.get_switch = getSwitch;
    ops.set_switch = setSwitch;
    ops.enum_item_name = itemName;
    ops.get_enum_item = getItem;
    ops.set_enum_item = setItem;
    return ops;
}();

void freeSelem(snd_mixer_elem_t* elem)
{
    auto* selem = static_cast<Selem*>(snd_mixer_elem_get_private(elem));
    snd_mixer_selem_id_free(selem->base.id);
    delete selem;
}

} // namespace

InProcessElement* InProcessCard::element(const std::string& name)
{
    for (InProcessElement& e : elements) {
        if (e.name == name)
            return &e;
    }
    return nullptr;
}

std::vector<int> InProcessAlsaCards::numbers()
{
    std::vector<int> numbers;
    for (const auto& [number, card] : m_cards)
        numbers.push_back(number);
    return numbers;
}

snd_mixer_t* InProcessAlsaCards::open(int number)
{
    const auto found = m_cards.find(number);
    if (found == m_cards.end() || !found->second.opens)
        return nullptr;
    ++m_opens;
    snd_mixer_t* mixer = nullptr;
    snd_mixer_class_t* elements = nullptr;
    if (snd_mixer_open(&mixer, 0) < 0)
        return nullptr;
    if (snd_mixer_class_malloc(&elements) < 0) {
        snd_mixer_close(mixer);
        return nullptr;
    }
    snd_mixer_class_set_compare(elements, snd_mixer_selem_compare);
    snd_mixer_class_register(elements, mixer); // the mixer frees it
    int weight = 0;
    for (InProcessElement& e : found->second.elements) {
        auto* selem = new Selem{{nullptr, &operations, e.capabilities, 0}, &e};
        snd_mixer_selem_id_malloc(&selem->base.id);
        snd_mixer_selem_id_set_name(selem->base.id, e.name.c_str());
        snd_mixer_elem_t* elem = nullptr;
        // The weight keeps the elements in the card's order.
        if (snd_mixer_elem_new(&elem, SND_MIXER_ELEM_SIMPLE, weight++, selem, freeSelem) < 0) {
            snd_mixer_selem_id_free(selem->base.id);
            delete selem;
            continue;
        }
        snd_mixer_elem_add(elem, elements);
    }
    return mixer;
}

InProcessElement PlaybackVolume(const std::string& name, long minimum, long maximum)
{
    InProcessElement e;
    e.name = name;
    e.capabilities = ElementHas::PlaybackVolume | ElementHas::PlaybackSwitch;
    e.minimum = minimum;
    e.maximum = maximum;
    e.playback = {minimum, minimum};
    return e;
}

InProcessElement CaptureVolume(const std::string& name, long minimum, long maximum)
{
    InProcessElement e;
    e.name = name;
    e.capabilities = ElementHas::CaptureVolume | ElementHas::CaptureSwitch;
    e.minimum = minimum;
    e.maximum = maximum;
    e.capture = {minimum, minimum};
    return e;
}

InProcessElement CaptureSource(const std::string& name, std::vector<std::string> items)
{
    InProcessElement e;
    e.name = name;
    e.capabilities = ElementHas::CaptureEnum;
    e.channels = 1;
    e.items = std::move(items);
    return e;
}

InProcessCard LaptopCard()
{
    InProcessElement mic = PlaybackVolume("Mic", 0, 31);
    mic.capabilities |= ElementHas::CaptureVolume | ElementHas::CaptureSwitch;
    InProcessElement boost;
    boost.name = "Mic Boost";
    boost.capabilities = ElementHas::PlaybackSwitch;
    boost.channels = 1;
    boost.playbackOn = {0};
    return {{PlaybackVolume("Master", 0, 87), PlaybackVolume("PCM", 0, 255), mic, boost,
             PlaybackVolume("Line", -6, 25), CaptureVolume("Stereo Mix", 0, 31),
             CaptureVolume("Capture", 0, 63),
             CaptureSource("Capture Source", {"Mic", "Line", "Stereo Mix"})}};
}
