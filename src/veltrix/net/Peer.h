#pragma once

// A message peer over one ENet host, offering what the socket library and the
// platform's servers need from a transport: connect with a bounded number of
// attempts, reliable ordered messages on one channel, a "last heard" timeout,
// a graceful close with a disconnection notice, and connection events
// delivered as one-byte packets (see PacketId).
//
// One network thread owns the ENet host. Other threads hand it commands
// through a locked queue and wake it with an eventfd; it waits in poll() on
// the socket and the eventfd and services ENet until idle. Received packets
// wait in a queue that any thread may take from, with a wait that wakes on
// arrival. At most inFlightLimit messages per connection sit unacknowledged
// inside ENet; the rest queue here, since a deep ENet queue collapses its
// throughput.

#include "Packet.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace net {

struct PeerSettings
{
    int connectAttempts = 3;
    int attemptIntervalMs = 1500;
    int timeoutMs = 45000;      // nothing heard for this long: the connection is lost;
                                // TIVANO_PEER_TIMEOUT_MS in the environment lowers it
    size_t inFlightLimit = 256; // unacknowledged messages inside ENet per connection
};

class Peer
{
public:
    static constexpr size_t MaximumPacketSize = 10240;

    explicit Peer(PeerSettings settings = {});
    ~Peer();
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;

    // Creates the host (bound to bindAddress, any address when empty; port 0
    // lets the system choose) and starts the network thread.
    bool Startup(size_t maxConnections, const std::string& bindAddress = {}, uint16_t port = 0);
    bool IsActive() const;
    uint16_t LocalPort() const;

    // Starts connecting; the outcome arrives as ConnectionAccepted or
    // ConnectionFailed (also for a host that does not resolve). 0 when the
    // peer is not started.
    ConnectionId Connect(const std::string& host, uint16_t port);

    // Queues one reliable, ordered message on channel 0 to target, or to every
    // connection when target is 0. The bytes are copied.
    bool Send(const void* data, size_t length, ConnectionId target = 0);

    // Ends a connection. With notify the other side gets the disconnection
    // notice after the messages queued before it; without, it is dropped at
    // once. No event follows either way.
    void CloseConnection(ConnectionId connection, bool notify);

    // The next received packet, or nullptr.
    std::unique_ptr<Packet> Receive();
    // The next received packet, waiting up to the limit for one; nullptr when none came.
    std::unique_ptr<Packet> Receive(std::chrono::milliseconds limit);
    // Returns a packet to the head of the receive queue.
    void PushBack(std::unique_ptr<Packet> packet);
    // Waits until a packet is queued or the limit passes; true when one is.
    bool WaitForPacket(std::chrono::milliseconds limit);
    // Wakes every WaitForPacket, now and later, for a reader that stops.
    void EndWaits();
    // Wakes the WaitForPacket under way (or the next one) once, for a reader
    // with other work.
    void Wake();

    // Sends the disconnection notice to every connection, waits up to blockMs
    // for them to be acknowledged, stops the network thread and destroys the
    // host. Packets not yet taken stay receivable.
    void Shutdown(int blockMs);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// Shuts the peer down as Shutdown(blockMs) does, and destroys it, on a
// closing thread of its own; returns at once, so a caller on a window thread
// never waits for a server that is gone. Peers still closing when the
// process ends are finished first.
void ShutdownInBackground(std::unique_ptr<Peer> peer, int blockMs);

} // namespace net
