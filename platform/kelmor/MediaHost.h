#pragma once

// The process's one UDP socket for media and the network thread that reads
// it: each stream attaches to a relay port and gets what comes from there.
// Made at first use, it lives as long as the process.

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <span>
#include <thread>

class MediaHost
{
public:
    using Receiver = std::function<void(std::span<const uint8_t> datagram)>;

    static MediaHost& instance();

    // Datagrams from the relay's address and port (network order) go to the
    // receiver, on the network thread; -1 when the socket could not be made.
    int attach(uint32_t address, uint16_t port, Receiver receiver);
    // No call of the attachment's receiver runs or starts after this returns.
    void detach(int attachment);
    // Sends at once or drops; any thread.
    void send(uint32_t address, uint16_t port, std::span<const uint8_t> datagram);

private:
    MediaHost();
    ~MediaHost();
    void run();

    struct Attachment
    {
        uint32_t address;
        uint16_t port;
        Receiver receiver;
    };
    int m_socket = -1;
    int m_wake = -1;
    bool m_running = true;
    std::mutex m_mutex; // the attachments, and calls of their receivers
    std::map<int, Attachment> m_attachments;
    int m_next = 0;
    std::thread m_thread;
};
