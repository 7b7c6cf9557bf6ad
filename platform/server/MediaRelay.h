#pragma once

// The media relay: UDP ports that the room service opens for microphones,
// one per microphone and user, so that a port is a right. The holder sends
// sound and video to its publishing port; each watcher says hello on its
// own port and gets them from there; a watcher's keyframe requests go back
// to the holder. One network thread serves every port; what cannot be sent
// at once to a watcher is dropped for that watcher, never queued.

#include <QString>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

// What the room service asks of the relay: ports opened for a microphone
// and user, and revoked.
class MediaPorts
{
public:
    // A microphone, as the room service names it.
    using MicKey = uint64_t;

    // A port for the user on the microphone, publishing (the holder) or
    // watching, that takes a hello only from the user's IPv4 address
    // (network order; 0: from anywhere); 0 when none could be opened. Any thread.
    virtual uint16_t openPort(MicKey mic, int32_t user, bool publisher, uint32_t address) = 0;
    // Sends bye to the port's source and closes it. Any thread.
    virtual void revoke(uint16_t port) = 0;
    // Every port of the microphone, as revoke does. Any thread.
    virtual void revokeMic(MicKey mic) = 0;

protected:
    ~MediaPorts() = default;
};

class MediaRelay final : public MediaPorts
{
public:
    using Clock = std::chrono::steady_clock;

    // host: the dotted IPv4 address the ports are bound to. A source that
    // says nothing for silence is forgotten and the port waits for a hello.
    explicit MediaRelay(QString host, std::chrono::milliseconds silence = std::chrono::seconds(5));
    ~MediaRelay(); // stops the thread and closes every port
    MediaRelay(const MediaRelay&) = delete;
    MediaRelay& operator=(const MediaRelay&) = delete;

    bool start(QString* error);
    void stop();

    uint16_t openPort(MicKey mic, int32_t user, bool publisher, uint32_t address = 0) override;
    void revoke(uint16_t port) override;
    void revokeMic(MicKey mic) override;

    struct Counters
    {
        uint64_t forwarded = 0; // datagrams sent on to a watcher or the holder
        uint64_t dropped = 0;   // datagrams a watcher's socket could not take at once
        uint64_t malformed = 0;
        uint64_t strangers = 0; // datagrams from a source that is not the port's
    };
    Counters counters() const;

private:
    struct Port;
    struct Command;
    void post(Command command);
    void wake();
    void run();
    void apply(std::vector<Command>& commands);
    void receive(Port& port, Clock::time_point now);
    void housekeeping(Clock::time_point now);
    void close(Port& port);
    Port* publisherOf(MicKey mic);
    // The holder of the microphone asked for a keyframe, unless it was just now.
    void askKeyframe(MicKey mic, Clock::time_point now, Counters& counted);

    QString m_host;
    std::chrono::milliseconds m_silence;
    int m_epoll = -1;
    int m_wake = -1; // an eventfd: commands are waiting, or stop
    std::atomic<bool> m_running{false};
    std::thread m_thread;
    std::mutex m_commandsMutex;
    std::vector<Command> m_commands;
    std::vector<Port> m_ports; // network thread only
    mutable std::mutex m_countersMutex;
    Counters m_counters;
};
