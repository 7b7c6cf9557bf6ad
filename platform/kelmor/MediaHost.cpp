/*
 * Owns one bound UDP socket and an eventfd, and runs a thread that polls both. Each datagram goes
 * to every attachment whose address and port match the sender. attach, detach and the reading loop
 * share m_mutex, and receivers are called with it held; this is what lets detach promise that no
 * call is running once it returns. The destructor clears m_running, then wakes the thread through
 * the eventfd.
 */
#include "MediaHost.h"

#include "AltSignalStack.h"
#include "MediaProtocol.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

MediaHost& MediaHost::instance()
{
    static MediaHost host;
    return host;
}

MediaHost::MediaHost()
{
    m_socket = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    m_wake = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    sockaddr_in any{};
    any.sin_family = AF_INET;
    // A zeroed address binds to any interface on a port the system picks. If binding fails, the
    // socket is closed and no thread starts, so attach returns -1.
    if (m_socket >= 0 && bind(m_socket, reinterpret_cast<const sockaddr*>(&any), sizeof any) != 0) {
        ::close(m_socket);
        m_socket = -1;
    }
    if (m_socket >= 0 && m_wake >= 0)
        m_thread = std::thread([this] {
            UseAltSignalStack();
            run();
        });
}

MediaHost::~MediaHost()
{
    if (m_thread.joinable()) {
        {
            const std::lock_guard lock(m_mutex);
            m_running = false;
        }
        // Writing to the eventfd makes poll return even when no datagram arrives, so the thread
        // sees m_running is false and exits.
        const uint64_t one = 1;
        (void)!::write(m_wake, &one, sizeof one);
        m_thread.join();
    }
    if (m_socket >= 0)
        ::close(m_socket);
    if (m_wake >= 0)
        ::close(m_wake);
}

int MediaHost::attach(uint32_t address, uint16_t port, Receiver receiver)
{
    if (!m_thread.joinable())
        return -1;
    const std::lock_guard lock(m_mutex);
    const int id = m_next++;
    m_attachments.emplace(id, Attachment{address, port, std::move(receiver)});
    return id;
}

void MediaHost::detach(int attachment)
{
    const std::lock_guard lock(m_mutex);
    m_attachments.erase(attachment);
}

void MediaHost::send(uint32_t address, uint16_t port, std::span<const uint8_t> datagram)
{
    if (m_socket < 0)
        return;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = address;
    // Both the address and the port are already in network order, as the attachments keep them.
    to.sin_port = port;
    sendto(m_socket, datagram.data(), datagram.size(), MSG_DONTWAIT,
           reinterpret_cast<const sockaddr*>(&to), sizeof to);
}

void MediaHost::run()
{
    // One byte larger than MaxDatagram: recvfrom cuts a longer datagram to this size, so it
    // arrives longer than MaxDatagram instead of looking exactly full.
    uint8_t buffer[MediaProtocol::MaxDatagram + 1];
    for (;;) {
        pollfd ready[2] = {{m_socket, POLLIN, 0}, {m_wake, POLLIN, 0}};
        poll(ready, 2, -1);
        const std::lock_guard lock(m_mutex);
        if (!m_running)
            return;
        if (ready[1].revents & POLLIN) {
            // Reading resets the eventfd's counter so that the next poll blocks again.
            uint64_t count = 0;
            (void)!::read(m_wake, &count, sizeof count);
        }
        // A bounded number at a time: closing a stream waits for this lock.
        for (int taken = 0; taken < MediaProtocol::DatagramsPerWake; ++taken) {
            sockaddr_in from{};
            socklen_t length = sizeof from;
            const ssize_t size = recvfrom(m_socket, buffer, sizeof buffer, MSG_DONTWAIT,
                                          reinterpret_cast<sockaddr*>(&from), &length);
            if (size < 0)
                break;
            for (const auto& [id, attachment] : m_attachments) {
                // Several attachments to the same relay port each get the datagram, in ascending
                // id order.
                if (attachment.address == from.sin_addr.s_addr && attachment.port == from.sin_port)
                    attachment.receiver(std::span(buffer, static_cast<size_t>(size)));
            }
        }
    }
}
