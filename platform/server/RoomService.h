#pragma once

// The room service: every room on one UDP port. A worker thread takes the
// packets from the transport and hands them to the rooms; the rooms answer
// through the transport. Stopping sends every client the disconnection
// notice, which their engines report as a lost link.

#include "RoomHouse.h"
#include "ServerConfig.h"
#include "net/Peer.h"

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

class RoomService final : private RoomOutbox
{
public:
    RoomService(Database& database, const ServerConfig& config);
    ~RoomService();

    bool start(QString* error);
    void stop();
    uint16_t port() const { return m_peer.LocalPort(); }
    QHash<int32_t, int> onlineCounts() const { return m_house.onlineCounts(); }
    // An account's balances changed elsewhere (the bank); any thread. The
    // room worker tells the account's sessions.
    void balanceChanged(int32_t account, int32_t gold, int32_t score);

private:
    void run();
    void send(ConnectionId connection, const RoomProtocol::Envelope& message) override;
    void close(ConnectionId connection) override;

    const ServerConfig& m_config;
    net::Peer m_peer;
    RoomHouse m_house;
    std::atomic<bool> m_running{false};
    std::thread m_worker;
    struct BalanceChange
    {
        int32_t account;
        int32_t gold;
        int32_t score;
    };
    std::mutex m_balancesMutex;
    std::vector<BalanceChange> m_balances; // waiting for the worker
};
