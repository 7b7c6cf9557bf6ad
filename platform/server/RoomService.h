#pragma once

// The room service: every room on one UDP port, and the media relay of their
// microphones on the same address. A worker thread takes the packets from
// the transport and hands them to the rooms; the rooms answer through the
// transport. Each turn's writes are committed together and what
// the turn says is held until they are: a client is never told of a gift the
// store could still lose. Stopping sends every client the disconnection
// notice, which their engines report as a lost link.

#include "MediaRelay.h"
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
    RoomService(Store& database, const ServerConfig& config);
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
    // Takes up to MaxTurnPackets waiting packets in one batch of the store;
    // false when none was waiting.
    bool turn();
    void handle(const net::Packet& packet);
    // One message or bundle to a connection, with the transport's leading byte.
    void transmit(ConnectionId connection, QByteArray message);
    void send(ConnectionId connection, const RoomProtocol::Envelope& message) override;
    void close(ConnectionId connection) override;

    Store& m_database;
    const ServerConfig& m_config;
    net::Peer m_peer;
    // Before the house, which holds its ports, and after it on the way down.
    MediaRelay m_media;
    RoomHouse m_house;
    std::atomic<bool> m_running{false};
    // What the present turn sends (encoded messages) or closes (empty).
    struct Held
    {
        ConnectionId connection;
        QByteArray packet;
    };
    bool m_holding = false;
    std::vector<Held> m_held;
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
