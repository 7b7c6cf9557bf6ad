#pragma once

// The room service: every room on one UDP port. A worker thread takes the
// packets from the transport and hands them to the rooms; the rooms answer
// through the transport. Stopping sends every client the disconnection
// notice, which their engines report as a lost link.

#include "RoomHouse.h"
#include "ServerConfig.h"
#include "net/Peer.h"

#include <atomic>
#include <thread>

class RoomService final : private RoomOutbox
{
public:
    RoomService(Database& database, const ServerConfig& config);
    ~RoomService();

    bool start(QString* error);
    void stop();
    uint16_t port() const { return m_peer.LocalPort(); }
    QHash<int32_t, int> onlineCounts() const { return m_house.onlineCounts(); }

private:
    void run();
    void send(ConnectionId connection, const RoomProtocol::Envelope& message) override;
    void close(ConnectionId connection) override;

    const ServerConfig& m_config;
    net::Peer m_peer;
    RoomHouse m_house;
    std::atomic<bool> m_running{false};
    std::thread m_worker;
};
