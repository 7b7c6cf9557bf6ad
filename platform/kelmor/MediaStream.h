#pragma once

// One microphone's media through the relay. A publishing stream sends the
// pictures (15 a second, VP8) and sound (20 ms packets, Opus) its sources
// give; a watching stream puts frames together, decodes them and hands the
// pictures and sound on. Every stream of the process shares one UDP socket
// and one network thread (MediaHost); each stream codes on a thread of its
// own (a watcher decodes on the network thread). The events come on those
// threads, never on the caller's. A stream the relay stops hearing from for
// a while says hello again; one the relay says bye to falls silent.

#include <QImage>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

class MediaStream
{
public:
    struct Events
    {
        // The relay's welcome: the port's user.
        std::function<void(uint32_t user)> welcomed;
        // A watcher's decoded picture.
        std::function<void(const QImage& picture)> picture;
        // A watcher's decoded sound, 20 ms at 48 kHz mono.
        std::function<void(const std::vector<int16_t>& samples)> sound;
    };
    // A publisher's picture for a frame number; a null image sends nothing.
    using VideoSource = std::function<QImage(uint32_t frame)>;
    // A publisher's next 20 ms of sound into 960 samples.
    using AudioSource = std::function<void(int16_t* samples)>;

    explicit MediaStream(Events events);
    ~MediaStream(); // closes
    MediaStream(const MediaStream&) = delete;
    MediaStream& operator=(const MediaStream&) = delete;

    // Publishers only, before open: the sources (by default the test pattern
    // with the welcomed user's number, and the tone).
    void setSources(VideoSource video, AudioSource audio);
    // Starts the stream to the relay's port; false for an address that is not
    // dotted IPv4. A running stream is closed first.
    bool open(const QString& address, uint16_t port, bool publisher);
    // Says bye and stops; no event comes after it returns.
    void close();
    bool isOpen() const { return m_worker.joinable(); }
    uint32_t user() const { return m_user; }

private:
    struct Receiving;
    void work(); // the stream's thread
    void received(std::span<const uint8_t> bytes);
    void send(std::span<const uint8_t> bytes);

    Events m_events;
    VideoSource m_video;
    AudioSource m_audio;
    bool m_publisher = false;
    uint32_t m_address = 0; // network order
    uint16_t m_port = 0;
    int m_attachment = -1;
    std::atomic<uint32_t> m_user{0};
    std::atomic<int64_t> m_lastHeardMs{0};
    std::atomic<bool> m_ended{false}; // the relay said bye: its port is gone
    std::atomic<bool> m_keyframeWanted{false};
    std::unique_ptr<Receiving> m_receiving; // network thread only
    std::mutex m_stopMutex;
    std::condition_variable m_stopped;
    bool m_stop = false;
    std::thread m_worker;
};
