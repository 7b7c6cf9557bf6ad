/*
 * Maps ALSA simple mixer elements onto the Backend's device, destination, source and control
 * addresses. AlsaBackend turns a device index into a card number through AlsaCards, keeps that
 * card's mixer handle open, and at each call builds a fresh CardMixer whose destinations hold
 * TopologyLines of ElementControls. Reads and writes go through readControl and writeControl,
 * which convert between element ranges and the 0-65535 scale and between switches and mutes.
 * Because the topology is rebuilt at every call, control and source indices only stay meaningful
 * while the card's elements stay the same.
 */
#include "AlsaMixer.h"

#include <QRegularExpression>

#include <alsa/asoundlib.h>

#include <algorithm>
#include <cstdarg>
#include <functional>
#include <map>
#include <vector>

namespace Mixer {

// Rounds to nearest by adding half the range before dividing; an empty or inverted range gives 0.
// Example: range 0-31, value 16 gives (16*65535+15)/31 = 33825.
int ScaleToMixer(long value, long minimum, long maximum)
{
    if (maximum <= minimum)
        return 0;
    const long clamped = std::clamp(value, minimum, maximum);
    return static_cast<int>(
        (static_cast<long long>(clamped - minimum) * 65535 + (maximum - minimum) / 2) /
        (maximum - minimum));
}

// The inverse of ScaleToMixer, also rounding to nearest; an empty range gives minimum. Example:
// 33825 in range 0-31 gives (33825*31+32767)/65535 = 16, so the round trip keeps the step.
long ScaleFromMixer(int value, long minimum, long maximum)
{
    if (maximum <= minimum)
        return minimum;
    const long long clamped = std::clamp(value, 0, 65535);
    return minimum + static_cast<long>((clamped * (maximum - minimum) + 32767) / 65535);
}

// A word starting with "mic" in any case makes a microphone, so "Front Mic" matches but "Dmic"
// does not; exactly "PCM" is wave-out; anything else, such as "Line", is analog.
LineType SourceTypeOf(const QString& elementName)
{
    static const QRegularExpression microphone(QStringLiteral("\\bMic"),
                                               QRegularExpression::CaseInsensitiveOption);
    if (microphone.match(elementName).hasMatch())
        return LineType::Microphone;
    if (elementName.compare(QLatin1String("PCM"), Qt::CaseInsensitive) == 0)
        return LineType::WaveOut;
    return LineType::Analog;
}

namespace {

// alsa-lib prints its errors to standard error unless told otherwise.
void quiet(const char*, int, const char*, int, const char*, ...) {}

// Which half of an element a control uses; an element with both playback and capture controls
// yields one line per side.
enum class Side
{
    Playback,
    Capture,
};

// One control over one element.
struct ElementControl
{
    ControlType type;
    // Belongs to the card's mixer handle and is only usable while that handle stays open.
    snd_mixer_elem_t* element;
    Side side;
    bool boostVolume = false; // an on/off read from a volume element
    int item = -1;            // a mute that is "this capture source not selected"
};

// A destination or source line: its reported info plus its controls in the order callers index
// them.
struct TopologyLine
{
    LineInfo info;
    std::vector<ElementControl> controls;
};

struct Destination
{
    TopologyLine line;
    std::vector<TopologyLine> sources;
};

QString nameOf(snd_mixer_elem_t* element)
{
    return QString::fromUtf8(snd_mixer_selem_get_name(element));
}

// An element that reports no channel on that side still gets one mono entry, so callers never see
// an empty list and every read returns at least one value.
std::vector<snd_mixer_selem_channel_id_t> channelsOf(snd_mixer_elem_t* element, Side side)
{
    std::vector<snd_mixer_selem_channel_id_t> channels;
    for (int c = 0; c <= SND_MIXER_SCHN_LAST; ++c) {
        const auto channel = static_cast<snd_mixer_selem_channel_id_t>(c);
        const bool has = side == Side::Playback
                             ? snd_mixer_selem_has_playback_channel(element, channel)
                             : snd_mixer_selem_has_capture_channel(element, channel);
        if (has)
            channels.push_back(channel);
    }
    if (channels.empty())
        channels.push_back(SND_MIXER_SCHN_MONO);
    return channels;
}

bool hasVolume(snd_mixer_elem_t* e, Side side)
{
    return side == Side::Playback ? snd_mixer_selem_has_playback_volume(e)
                                  : snd_mixer_selem_has_capture_volume(e);
}

bool hasSwitch(snd_mixer_elem_t* e, Side side)
{
    return side == Side::Playback ? snd_mixer_selem_has_playback_switch(e)
                                  : snd_mixer_selem_has_capture_switch(e);
}

// The lines of a card's mixer as they are now, built afresh at every call.
class CardMixer
{
public:
    // A null mixer, from a card that failed to open, leaves destinations empty, so every address
    // on that card is out of range.
    explicit CardMixer(snd_mixer_t* mixer)
    {
        if (mixer)
            build(mixer);
    }

    std::vector<Destination> destinations;

private:
    // Picks the destination elements by fixed names (index 0 only), turns every other active
    // element into sources, then adds the capture source items that have no element of their own.
    void build(snd_mixer_t* mixer)
    {
        std::vector<snd_mixer_elem_t*> elements;
        for (snd_mixer_elem_t* e = snd_mixer_first_elem(mixer); e; e = snd_mixer_elem_next(e)) {
            if (snd_mixer_selem_is_active(e))
                elements.push_back(e);
        }
        const auto named = [&](const QString& name) -> snd_mixer_elem_t* {
            for (snd_mixer_elem_t* e : elements) {
                if (nameOf(e) == name && snd_mixer_selem_get_index(e) == 0)
                    return e;
            }
            return nullptr;
        };
        snd_mixer_elem_t* master = named(QStringLiteral("Master"));
        // PCM stands in when Master is missing or has no playback volume; the element chosen here
        // is then not listed as a source.
        if (!master || !snd_mixer_selem_has_playback_volume(master))
            master = named(QStringLiteral("PCM"));
        snd_mixer_elem_t* capture = named(QStringLiteral("Capture"));
        snd_mixer_elem_t* source = nullptr;
        std::vector<snd_mixer_elem_t*> boosts;
        for (snd_mixer_elem_t* e : elements) {
            const QString name = nameOf(e);
            // Only the first enumerated element with either name becomes the multiplexer; any
            // later one is handled like an ordinary element.
            if ((name == QLatin1String("Capture Source") ||
                 name == QLatin1String("Input Source")) &&
                snd_mixer_selem_is_enumerated(e) && !source)
                source = e;
            // Every element whose name contains "Mic Boost" is kept for microphones and never
            // becomes a source of its own.
            if (name.contains(QLatin1String("Mic Boost"), Qt::CaseInsensitive))
                boosts.push_back(e);
        }
        // A microphone's boost: "<its name> Boost", else the first one.
        const auto boostOf = [&](const QString& microphone) -> snd_mixer_elem_t* {
            // For "Front Mic" this looks for "Front Mic Boost"; without a match, every microphone
            // shares the first boost.
            for (snd_mixer_elem_t* e : boosts) {
                if (nameOf(e) == microphone + QLatin1String(" Boost"))
                    return e;
            }
            return boosts.empty() ? nullptr : boosts.front();
        };

        // The channel count 2 is a default that addControls replaces when the element exists.
        Destination speakers{{{LineType::Speakers, QStringLiteral("Master"), 2, 0}, {}}, {}};
        Destination waveIn{{{LineType::WaveIn, QStringLiteral("Capture"), 2, 0}, {}}, {}};
        // Volume goes before mute, so on a line with both, control 0 is the volume and 1 the mute.
        // The channel count is taken from the element even when it adds no control.
        const auto addControls = [](TopologyLine& line, snd_mixer_elem_t* e, Side side) {
            if (hasVolume(e, side))
                line.controls.push_back({ControlType::Volume, e, side});
            if (hasSwitch(e, side))
                line.controls.push_back({ControlType::Mute, e, side});
            line.info.channels = static_cast<int>(channelsOf(e, side).size());
        };
        if (master)
            addControls(speakers.line, master, Side::Playback);
        if (capture)
            addControls(waveIn.line, capture, Side::Capture);
        // Appended after Capture's own controls, so the multiplexer's index depends on what
        // Capture offers.
        if (source)
            waveIn.line.controls.push_back({ControlType::Multiplexer, source, Side::Capture});
        QStringList captureSources;
        for (snd_mixer_elem_t* e : elements) {
            if (e == master || e == capture || e == source ||
                std::find(boosts.begin(), boosts.end(), e) != boosts.end())
                continue;
            // Each element is tried on both sides, so one with playback and capture controls
            // appears under the speakers and under the wave-in.
            for (const Side side : {Side::Playback, Side::Capture}) {
                if (!hasVolume(e, side) && !hasSwitch(e, side))
                    continue;
                TopologyLine line{{SourceTypeOf(nameOf(e)), nameOf(e), 1, 0}, {}};
                addControls(line, e, side);
                // Only a playback-side microphone gets the boost. boostVolume is set when the
                // boost has no switch on either side, so its volume stands in for on/off; the
                // control uses the capture side when the boost has any capture switch or volume.
                if (side == Side::Playback && line.info.type == LineType::Microphone) {
                    if (snd_mixer_elem_t* boost = boostOf(line.info.name)) {
                        const bool asSwitch = snd_mixer_selem_has_playback_switch(boost) ||
                                              snd_mixer_selem_has_capture_switch(boost);
                        const bool capturing = snd_mixer_selem_has_capture_switch(boost) ||
                                               snd_mixer_selem_has_capture_volume(boost);
                        line.controls.push_back({ControlType::OnOff, boost,
                                                 capturing ? Side::Capture : Side::Playback,
                                                 !asSwitch});
                    }
                }
                // Capture lines' names are remembered so the capture source items below do not
                // repeat them.
                if (side == Side::Capture)
                    captureSources.append(line.info.name);
                (side == Side::Playback ? speakers : waveIn).sources.push_back(line);
            }
        }
        // Inputs that only the capture source chooses are wave-in sources too,
        // muted while another is chosen.
        if (source) {
            // Each item without a capture line of the same name becomes a wave-in source whose
            // mute carries the item's index. Example: items Mic, Line, CD with only Mic as a
            // capture element add Line (item 1) and CD (item 2).
            const int items = snd_mixer_selem_get_enum_items(source);
            for (int i = 0; i < items; ++i) {
                char name[64] = {};
                snd_mixer_selem_get_enum_item_name(source, unsigned(i), sizeof name, name);
                const QString item = QString::fromUtf8(name);
                if (captureSources.contains(item))
                    continue;
                TopologyLine line{{SourceTypeOf(item), item, 1, 0}, {}};
                line.controls.push_back({ControlType::Mute, source, Side::Capture, false, i});
                waveIn.sources.push_back(line);
            }
        }
        // Set last, once both source lists are complete.
        speakers.line.info.sources = static_cast<int>(speakers.sources.size());
        waveIn.line.info.sources = static_cast<int>(waveIn.sources.size());
        // A card without an element for a destination lacks that destination.
        if (master)
            destinations.push_back(speakers);
        // The wave-in exists with a capture element or a multiplexer alone; when no master element
        // was found, it becomes destination 0.
        if (capture || source)
            destinations.push_back(waveIn);
    }
};

// Any failing ALSA call makes the whole read nullopt rather than a partial list.
std::optional<QList<int>> readControl(const ElementControl& control)
{
    snd_mixer_elem_t* e = control.element;
    const bool playback = control.side == Side::Playback;
    QList<int> values;
    switch (control.type) {
    // The selection is read from the front-left channel and returned one-hot: three items with
    // item 1 chosen give {0, 1, 0}.
    case ControlType::Multiplexer: {
        const int items = snd_mixer_selem_get_enum_items(e);
        unsigned int selected = 0;
        if (items <= 0 ||
            snd_mixer_selem_get_enum_item(e, SND_MIXER_SCHN_FRONT_LEFT, &selected) < 0)
            return std::nullopt;
        for (int i = 0; i < items; ++i)
            values.append(static_cast<unsigned int>(i) == selected ? 1 : 0);
        return values;
    }
    case ControlType::Volume: {
        long minimum = 0, maximum = 0;
        if ((playback ? snd_mixer_selem_get_playback_volume_range(e, &minimum, &maximum)
                      : snd_mixer_selem_get_capture_volume_range(e, &minimum, &maximum)) < 0)
            return std::nullopt;
        for (const auto channel : channelsOf(e, control.side)) {
            long value = 0;
            if ((playback ? snd_mixer_selem_get_playback_volume(e, channel, &value)
                          : snd_mixer_selem_get_capture_volume(e, channel, &value)) < 0)
                return std::nullopt;
            values.append(ScaleToMixer(value, minimum, maximum));
        }
        return values;
    }
    case ControlType::Mute:
    case ControlType::OnOff: {
        // A capture source item's mute reads 0 while that item is chosen and 1 otherwise.
        if (control.item >= 0) {
            unsigned int selected = 0;
            if (snd_mixer_selem_get_enum_item(e, SND_MIXER_SCHN_FRONT_LEFT, &selected) < 0)
                return std::nullopt;
            return QList<int>{static_cast<int>(selected) == control.item ? 0 : 1};
        }
        // A boost kept as a volume reads on when its front-left value is above the minimum.
        if (control.boostVolume) {
            long minimum = 0, maximum = 0, value = 0;
            if ((playback ? snd_mixer_selem_get_playback_volume_range(e, &minimum, &maximum)
                          : snd_mixer_selem_get_capture_volume_range(e, &minimum, &maximum)) < 0 ||
                (playback
                     ? snd_mixer_selem_get_playback_volume(e, SND_MIXER_SCHN_FRONT_LEFT, &value)
                     : snd_mixer_selem_get_capture_volume(e, SND_MIXER_SCHN_FRONT_LEFT, &value)) <
                    0)
                return std::nullopt;
            return QList<int>{value > minimum ? 1 : 0};
        }
        for (const auto channel : channelsOf(e, control.side)) {
            int on = 0;
            if ((playback ? snd_mixer_selem_get_playback_switch(e, channel, &on)
                          : snd_mixer_selem_get_capture_switch(e, channel, &on)) < 0)
                return std::nullopt;
            // A mute is the switch's inverse.
            values.append(control.type == ControlType::Mute ? (on ? 0 : 1) : (on ? 1 : 0));
        }
        return values;
    }
    }
    return std::nullopt;
}

// A capture source's item chosen on every channel.
bool selectItem(snd_mixer_elem_t* e, unsigned item)
{
    // The set call comes before ok, so every channel is still written after a failure; the result
    // is false if any write failed.
    bool ok = true;
    for (const auto channel : channelsOf(e, Side::Capture))
        ok = snd_mixer_selem_set_enum_item(e, channel, item) >= 0 && ok;
    return ok;
}

// Takes values in the same form readControl returns and reports whether every ALSA call it made
// succeeded.
bool writeControl(const ElementControl& control, const QList<int>& values)
{
    snd_mixer_elem_t* e = control.element;
    const bool playback = control.side == Side::Playback;
    const auto channels = channelsOf(e, control.side);
    switch (control.type) {
    case ControlType::Multiplexer: {
        // The first 1 picks the item, so {0, 0, 1} selects item 2; a list with no 1 selects
        // nothing and returns false.
        const auto one = std::find(values.begin(), values.end(), 1);
        return one != values.end() && selectItem(e, static_cast<unsigned>(one - values.begin()));
    }
    case ControlType::Volume: {
        long minimum = 0, maximum = 0;
        if ((playback ? snd_mixer_selem_get_playback_volume_range(e, &minimum, &maximum)
                      : snd_mixer_selem_get_capture_volume_range(e, &minimum, &maximum)) < 0)
            return false;
        bool ok = true;
        // Only as many channels as both lists cover are written: extra values are ignored and
        // channels without a value keep theirs.
        for (size_t i = 0; i < channels.size() && i < static_cast<size_t>(values.size()); ++i) {
            const long value = ScaleFromMixer(values[static_cast<qsizetype>(i)], minimum, maximum);
            ok = (playback ? snd_mixer_selem_set_playback_volume(e, channels[i], value)
                           : snd_mixer_selem_set_capture_volume(e, channels[i], value)) >= 0 &&
                 ok;
        }
        return ok;
    }
    case ControlType::Mute:
    case ControlType::OnOff: {
        // Decides the item and boost cases; an empty list counts as off.
        const bool first = !values.isEmpty() && values.front() != 0;
        // Muting returns true without any ALSA call.
        if (control.item >= 0) {
            // Unmuting an input chooses it; muting leaves the choice as it is.
            return first || selectItem(e, static_cast<unsigned>(control.item));
        }
        if (control.boostVolume) {
            long minimum = 0, maximum = 0;
            if ((playback ? snd_mixer_selem_get_playback_volume_range(e, &minimum, &maximum)
                          : snd_mixer_selem_get_capture_volume_range(e, &minimum, &maximum)) < 0)
                return false;
            // On: the first step above the minimum.
            const long value = first ? std::min(minimum + 1, maximum) : minimum;
            // Example: a boost with range 0-3 is set to 1 for on and 0 for off, on all channels at
            // once.
            return (playback ? snd_mixer_selem_set_playback_volume_all(e, value)
                             : snd_mixer_selem_set_capture_volume_all(e, value)) >= 0;
        }
        bool ok = true;
        // Per channel like volumes; for a Mute a value of 1 writes switch 0.
        for (size_t i = 0; i < channels.size() && i < static_cast<size_t>(values.size()); ++i) {
            const bool set = values[static_cast<qsizetype>(i)] != 0;
            const int on = control.type == ControlType::Mute ? !set : set;
            ok = (playback ? snd_mixer_selem_set_playback_switch(e, channels[i], on)
                           : snd_mixer_selem_set_capture_switch(e, channels[i], on)) >= 0 &&
                 ok;
        }
        return ok;
    }
    }
    return false;
}

// Constructing one installs the handler that silences alsa-lib's error printing for the whole
// process.
class SystemCards final : public AlsaCards
{
public:
    SystemCards() { snd_lib_error_set_handler(quiet); }

    std::vector<int> numbers() override
    {
        std::vector<int> found;
        int card = -1;
        // snd_card_next starts from -1 and yields the next card number, then -1 after the last, so
        // the list is ascending.
        while (snd_card_next(&card) >= 0 && card >= 0)
            found.push_back(card);
        return found;
    }
    snd_mixer_t* open(int card) override
    {
        const QByteArray name = "hw:" + QByteArray::number(card);
        snd_mixer_t* mixer = nullptr;
        if (snd_mixer_open(&mixer, 0) < 0)
            return nullptr;
        // Any failed step closes the half-set-up handle, so a nullptr result leaves nothing open.
        if (snd_mixer_attach(mixer, name.constData()) < 0 ||
            snd_mixer_selem_register(mixer, nullptr, nullptr) < 0 || snd_mixer_load(mixer) < 0) {
            snd_mixer_close(mixer);
            return nullptr;
        }
        return mixer;
    }
};

// Device indices are positions in the current card list, not card numbers: with cards 0 and 2,
// device 1 is card 2.
class AlsaBackend final : public Backend
{
public:
    explicit AlsaBackend(std::unique_ptr<AlsaCards> cards) : m_cards(std::move(cards)) {}
    ~AlsaBackend() override
    {
        for (const auto& [card, mixer] : m_open)
            snd_mixer_close(mixer);
    }
    // Copies are deleted because two copies would close the same handles.
    AlsaBackend(const AlsaBackend&) = delete;
    AlsaBackend& operator=(const AlsaBackend&) = delete;

    int deviceCount() override { return static_cast<int>(m_cards->numbers().size()); }
    int destinationCount(int device) override
    {
        return withCard<int>(
            device, [](CardMixer& card) { return int(card.destinations.size()); }, 0);
    }
    std::optional<LineInfo> line(const LineAddress& address) override
    {
        return withLine(
            address, [](const TopologyLine& line) -> std::optional<LineInfo> { return line.info; });
    }
    // Multiplexers report one channel plus their item names, boosts held as volumes one channel,
    // all others their element's channel count. A bad address gives an empty list.
    QList<ControlInfo> controls(const LineAddress& address) override
    {
        return withLine(address,
                        [](const TopologyLine& line) {
                            QList<ControlInfo> infos;
                            for (const ElementControl& control : line.controls) {
                                ControlInfo info{control.type, 1, {}};
                                if (control.type == ControlType::Multiplexer) {
                                    const int items =
                                        snd_mixer_selem_get_enum_items(control.element);
                                    for (int i = 0; i < items; ++i) {
                                        char name[64] = {};
                                        snd_mixer_selem_get_enum_item_name(
                                            control.element, unsigned(i), sizeof name, name);
                                        info.items.append(QString::fromUtf8(name));
                                    }
                                } else if (!control.boostVolume) {
                                    info.channels =
                                        int(channelsOf(control.element, control.side).size());
                                }
                                infos.append(info);
                            }
                            return std::optional<QList<ControlInfo>>(infos);
                        })
            .value_or(QList<ControlInfo>());
    }
    // An out-of-range control index gives nullopt, like a bad address.
    std::optional<QList<int>> values(const LineAddress& address, int control) override
    {
        return withLine(address, [control](const TopologyLine& line) -> std::optional<QList<int>> {
            if (control < 0 || control >= int(line.controls.size()))
                return std::nullopt;
            return readControl(line.controls[size_t(control)]);
        });
    }
    // False for a bad address or control index as well as for a failed write.
    bool setValues(const LineAddress& address, int control, const QList<int>& values) override
    {
        return withLine(address,
                        [&](const TopologyLine& line) -> std::optional<bool> {
                            if (control < 0 || control >= int(line.controls.size()))
                                return false;
                            return writeControl(line.controls[size_t(control)], values);
                        })
            .value_or(false);
    }

private:
    // Closes handles of cards that left the list before anything else, even when device turns out
    // out of range, which returns none without opening a mixer.
    template <typename Result>
    Result withCard(int device, const std::function<Result(CardMixer&)>& use, Result none)
    {
        const std::vector<int> numbers = m_cards->numbers();
        // Cards no longer listed are closed.
        for (auto it = m_open.begin(); it != m_open.end();) {
            if (std::find(numbers.begin(), numbers.end(), it->first) != numbers.end()) {
                ++it;
                continue;
            }
            snd_mixer_close(it->second);
            it = m_open.erase(it);
        }
        if (device < 0 || device >= int(numbers.size()))
            return none;
        // The topology lives only for this call, so no element pointer is kept past it.
        CardMixer card(mixerOf(numbers[size_t(device)]));
        return use(card);
    }
    // The card's mixer, kept open between calls and brought up to date by
    // its events at each; opened again when that fails (the card went away
    // and another may have its number). Reopening at every call would cost
    // dozens of opens a volume step.
    snd_mixer_t* mixerOf(int card)
    {
        if (const auto found = m_open.find(card); found != m_open.end()) {
            if (snd_mixer_handle_events(found->second) >= 0)
                return found->second;
            snd_mixer_close(found->second);
            m_open.erase(found);
        }
        // A failed open is not stored, so the next call tries again; meanwhile the null mixer
        // gives a card with no destinations.
        snd_mixer_t* mixer = m_cards->open(card);
        if (mixer)
            m_open.emplace(card, mixer);
        return mixer;
    }
    // A negative source addresses the destination's own line, otherwise an index into its sources;
    // any index out of range gives nullopt, so use must return an optional.
    template <typename Use>
    auto withLine(const LineAddress& address, Use use) -> decltype(use(TopologyLine{}))
    {
        using Result = decltype(use(TopologyLine{}));
        return withCard<Result>(
            address.device,
            [&](CardMixer& card) -> Result {
                if (address.destination < 0 || address.destination >= int(card.destinations.size()))
                    return std::nullopt;
                const Destination& destination = card.destinations[size_t(address.destination)];
                if (address.source < 0)
                    return use(destination.line);
                if (address.source >= int(destination.sources.size()))
                    return std::nullopt;
                return use(destination.sources[size_t(address.source)]);
            },
            std::nullopt);
    }

    std::unique_ptr<AlsaCards> m_cards;
    // Open mixer handles keyed by card number, closed by this backend.
    std::map<int, snd_mixer_t*> m_open;
};

} // namespace

std::unique_ptr<AlsaCards> SystemAlsaCards()
{
    return std::make_unique<SystemCards>();
}

std::unique_ptr<Backend> MakeAlsaBackend(std::unique_ptr<AlsaCards> cards)
{
    return std::make_unique<AlsaBackend>(std::move(cards));
}

} // namespace Mixer
