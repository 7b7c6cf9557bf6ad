/*
 * Builds the mixer's object tree on request: the system lists devices, a device lists its
 * destination addresses (source -1), a destination lists its sources, and any line lists its
 * controls, each object holding the same backend plus an address.
 */
#include "MixerAccess.h"

using namespace Mixer;

QList<tMsMixerLine> tMsMixerLine::Sources() const
{
    QList<tMsMixerLine> sources;
    const std::optional<LineInfo> info = Info();
    // A source line (source index 0 or more) has no sources of its own, so only a destination
    // yields any.
    if (!info || m_address.source >= 0)
        return sources;
    for (int source = info->sources - 1; source >= 0; --source)
        sources.append(tMsMixerLine(*m_backend, {m_address.device, m_address.destination, source}));
    return sources;
}

QList<tMsMixerControl> tMsMixerLine::Controls() const
{
    QList<tMsMixerControl> controls;
    const QList<ControlInfo> infos = m_backend->controls(m_address);
    // Position i in the backend's list is the index the control later reads and writes by.
    for (int i = 0; i < infos.size(); ++i)
        controls.append(tMsMixerControl(*m_backend, m_address, i, infos[i]));
    return controls;
}

std::optional<tMsMixerControl> tMsMixerLine::Control(ControlType type) const
{
    for (const tMsMixerControl& control : Controls()) {
        if (control.type() == type)
            return control;
    }
    return std::nullopt;
}

QList<tMsMixerLine> tMsMixer::Lines() const
{
    QList<tMsMixerLine> lines;
    const int count = m_backend->destinationCount(m_number);
    for (int destination = 0; destination < count; ++destination)
        lines.append(tMsMixerLine(*m_backend, {m_number, destination, -1}));
    return lines;
}

QList<tMsMixer> tMsMixerSystem::Mixers() const
{
    QList<tMsMixer> mixers;
    for (int device = m_backend->deviceCount() - 1; device >= 0; --device)
        mixers.append(tMsMixer(*m_backend, device));
    return mixers;
}
