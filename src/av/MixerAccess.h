#pragma once

// Object access to the sound mixer: the system's devices, each device's
// destination lines, a destination's sources and every line's controls.
// Each reads the backend when asked, so nothing read goes stale.

#include "MixerBackend.h"

#include <optional>

class tMsMixerControl
{
public:
    tMsMixerControl(Mixer::Backend& backend, Mixer::LineAddress line, int index,
                    Mixer::ControlInfo info)
        : m_backend(&backend), m_line(line), m_index(index), m_info(std::move(info))
    {
    }

    Mixer::ControlType type() const { return m_info.type; }
    int Channels() const { return m_info.channels; }
    const QStringList& Items() const { return m_info.items; }
    // One value per channel (a multiplexer's per item); nullopt when unreadable.
    std::optional<QList<int>> Values() const { return m_backend->values(m_line, m_index); }
    // Sent to the device at once; false when it failed.
    bool SetValues(const QList<int>& values) const
    {
        return m_backend->setValues(m_line, m_index, values);
    }

private:
    Mixer::Backend* m_backend;
    Mixer::LineAddress m_line;
    int m_index;
    Mixer::ControlInfo m_info;
};

class tMsMixerLine
{
public:
    tMsMixerLine(Mixer::Backend& backend, Mixer::LineAddress address)
        : m_backend(&backend), m_address(address)
    {
    }

    std::optional<Mixer::LineInfo> Info() const { return m_backend->line(m_address); }
    // A destination's sources, from the highest source index down.
    QList<tMsMixerLine> Sources() const;
    QList<tMsMixerControl> Controls() const;
    // The first control of the type.
    std::optional<tMsMixerControl> Control(Mixer::ControlType type) const;

private:
    Mixer::Backend* m_backend;
    Mixer::LineAddress m_address;
};

class tMsMixer
{
public:
    tMsMixer(Mixer::Backend& backend, int number) : m_backend(&backend), m_number(number) {}

    int Number() const { return m_number; }
    // The destinations in order; none for a device without them.
    QList<tMsMixerLine> Lines() const;

private:
    Mixer::Backend* m_backend;
    int m_number;
};

class tMsMixerSystem
{
public:
    explicit tMsMixerSystem(Mixer::Backend& backend) : m_backend(&backend) {}

    // The devices, from the highest number down to 0.
    QList<tMsMixer> Mixers() const;

private:
    Mixer::Backend* m_backend;
};
