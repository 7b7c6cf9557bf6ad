#pragma once

// The sound mixer as the system offers it: devices, each with destination
// lines (speakers, wave-in) that have source lines, and controls on every
// line (volume per channel, mute, on/off, a single-select multiplexer with
// item names). Every call reads afresh. A backend for ALSA and one in memory
// (for tests) sit behind it; the program uses the one handed in at start-up.

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace Mixer {

enum class LineType
{
    Speakers,
    WaveIn,
    Microphone,
    WaveOut,
    Analog,
    Other,
};

enum class ControlType
{
    Volume,      // 0-65535 per channel
    Mute,        // 0 or 1 per channel
    OnOff,       // 0 or 1 per channel
    Multiplexer, // 0 or 1 per item, one item set
};

// A destination line (source -1) or one of its sources.
struct LineAddress
{
    int device = 0;
    int destination = 0;
    int source = -1;
};

struct LineInfo
{
    LineType type = LineType::Other;
    QString name;
    int channels = 1;
    int sources = 0; // a destination's source count
};

struct ControlInfo
{
    ControlType type = ControlType::Volume;
    int channels = 1;  // 1 for a uniform control
    QStringList items; // a multiplexer's item names
};

class Backend
{
public:
    virtual ~Backend() = default;

    virtual int deviceCount() = 0;
    virtual int destinationCount(int device) = 0;
    virtual std::optional<LineInfo> line(const LineAddress& address) = 0;
    virtual QList<ControlInfo> controls(const LineAddress& address) = 0;
    // A control's values: one per channel, a multiplexer's one per item;
    // nullopt when they cannot be read.
    virtual std::optional<QList<int>> values(const LineAddress& address, int control) = 0;
    // False when they could not be written.
    virtual bool setValues(const LineAddress& address, int control, const QList<int>& values) = 0;
};

// The mixer the program uses: handed in at start-up, before any window
// holds it (the one it replaces is freed); without one, a system without
// devices.
Backend& SystemMixer();
void UseSystemMixer(std::unique_ptr<Backend> backend);

// A mixer held in memory: its devices are filled in by whoever makes it.
class MemoryBackend final : public Backend
{
public:
    struct Control
    {
        ControlInfo info;
        QList<int> values;
    };
    struct Line
    {
        LineInfo info;
        QList<Control> controls;
        QList<Line> sources; // by source index
    };
    struct Device
    {
        QList<Line> destinations;
        bool readable = true; // false: nothing of it can be read
    };

    QList<Device> devices;

    int deviceCount() override { return static_cast<int>(devices.size()); }
    int destinationCount(int device) override;
    std::optional<LineInfo> line(const LineAddress& address) override;
    QList<ControlInfo> controls(const LineAddress& address) override;
    std::optional<QList<int>> values(const LineAddress& address, int control) override;
    bool setValues(const LineAddress& address, int control, const QList<int>& values) override;

    // The line at the address, for filling in and reading back; nullptr when none.
    Line* at(const LineAddress& address);
};

} // namespace Mixer
