#pragma once

// The sound settings a room's user changes: playback and recording volumes,
// muted or selected recording sources, the three sound modes and the
// microphone boost, on the system's mixer. Lines, sources and controls are
// looked for at every call; whatever is missing or fails does nothing.

#include "MixerAccess.h"

class TAudioSet
{
public:
    // Line numbers of the volume and mute calls.
    enum Line
    {
        PlaybackMaster = 0,
        RecordingMicrophone = 1,
        PlaybackMicrophone = 2,
        PlaybackWave = 3,
        RecordingStereoMix = 4,
    };

    explicit TAudioSet(Mixer::Backend& backend = Mixer::SystemMixer()) : m_system(backend) {}

    // The largest channel value of the line's volume; 0 when there is none.
    int GetVolume(int line) const;
    // value (0-65535) to every channel of the line's volume.
    void SetVolume(int line, int value) const;
    void SetMute(int line, bool muted) const;
    // "只在麦上放歌，麦克风静音".
    void SetMusicMode() const;
    // "在麦上对话，只需要麦克风声音".
    void SetSpeechMode() const;
    // "在麦上唱歌，打开混音".
    void SetKaraokeMode() const;
    bool GetMicBoost() const;
    void SetMicBoost(bool on) const;

private:
    struct Destinations
    {
        std::optional<tMsMixerLine> speakers;
        std::optional<tMsMixerLine> waveIn;
    };
    Destinations destinations() const;
    // The first source of the type with a control, the stereo mix by its name.
    static std::optional<tMsMixerLine> source(const std::optional<tMsMixerLine>& destination,
                                              Mixer::LineType type);
    std::optional<tMsMixerControl> volumeOf(int line) const;
    // Mutes the source, or with a multiplexer selects it when off is false.
    static void SetSourceOff(const std::optional<tMsMixerLine>& destination, Mixer::LineType type,
                             bool off);

    tMsMixerSystem m_system;
};
