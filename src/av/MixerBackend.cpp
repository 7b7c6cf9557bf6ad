/*
 * Keeps the program's mixer and provides an in-memory mixer for tests. The program's mixer is a
 * function-local static, made on first use as an empty MemoryBackend, so SystemMixer works before
 * anything is handed in. MemoryBackend resolves every address through at(), so all of its reads
 * and writes share the same checks on device, readability, destination and source.
 */
#include "MixerBackend.h"

namespace Mixer {

namespace {

std::unique_ptr<Backend>& systemMixer()
{
    static std::unique_ptr<Backend> mixer = std::make_unique<MemoryBackend>();
    return mixer;
}

} // namespace

Backend& SystemMixer()
{
    return *systemMixer();
}

void UseSystemMixer(std::unique_ptr<Backend> backend)
{
    // A null backend leaves the current one in place; a real one frees the one it replaces, so
    // references to the old one taken earlier dangle.
    if (backend)
        systemMixer() = std::move(backend);
}

MemoryBackend::Line* MemoryBackend::at(const LineAddress& address)
{
    if (address.device < 0 || address.device >= devices.size() || !devices[address.device].readable)
        return nullptr;
    QList<Line>& destinations = devices[address.device].destinations;
    if (address.destination < 0 || address.destination >= destinations.size())
        return nullptr;
    Line& destination = destinations[address.destination];
    if (address.source < 0)
        return &destination;
    return address.source < destination.sources.size() ? &destination.sources[address.source]
                                                       : nullptr;
}

int MemoryBackend::destinationCount(int device)
{
    if (device < 0 || device >= devices.size() || !devices[device].readable)
        return 0;
    return static_cast<int>(devices[device].destinations.size());
}

std::optional<LineInfo> MemoryBackend::line(const LineAddress& address)
{
    const Line* found = at(address);
    if (!found)
        return std::nullopt;
    LineInfo info = found->info;
    // Only a destination reports its source count: one with three source lines gives 3, while a
    // source gives 0.
    info.sources = address.source < 0 ? static_cast<int>(found->sources.size()) : 0;
    return info;
}

QList<ControlInfo> MemoryBackend::controls(const LineAddress& address)
{
    QList<ControlInfo> infos;
    if (const Line* found = at(address)) {
        for (const Control& control : found->controls)
            infos.append(control.info);
    }
    return infos;
}

std::optional<QList<int>> MemoryBackend::values(const LineAddress& address, int control)
{
    const Line* found = at(address);
    if (!found || control < 0 || control >= found->controls.size())
        return std::nullopt;
    return found->controls[control].values;
}

bool MemoryBackend::setValues(const LineAddress& address, int control, const QList<int>& values)
{
    Line* found = at(address);
    // The count must match the control's own: a two-channel volume rejects a one-value list.
    if (!found || control < 0 || control >= found->controls.size() ||
        values.size() != found->controls[control].values.size())
        return false;
    found->controls[control].values = values;
    return true;
}

} // namespace Mixer
