#pragma once

// The room service: every room on one UDP port, and the media relay of their
// microphones on the same address. A worker thread takes the packets from
// the transport and hands them to the rooms; the rooms answer through the
// transport. Each turn's writes are committed together and what
// the turn says is held until they are: a client is never told of a gift the
// store could still lose. Stopping sends every client the disconnection
// notice, which their engines report as a lost link.
//
// With other processes sharing the store, the service serves only the rooms
// it claimed in the store (see Store::claimRoom), publishes what its turns
// changed once they are kept, and its online counts now and then, and takes
// in what the others changed (eventArrived).

#include "MediaRelay.h"
#include "PlatformBus.h"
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
    // bus: where events go to and come from; none for a process on its own.
    RoomService(Store& database, const ServerConfig& config, PlatformBus* bus = nullptr);
    ~RoomService();

    bool start(QString* error);
    void stop();
    uint16_t port() const { return m_peer.LocalPort(); }
    QHash<int32_t, int> onlineCounts() const { return m_house.onlineCounts(); }
    // An account's balances changed elsewhere (the bank); any thread. The
    // room worker tells the account's sessions what the store holds.
    void balanceChanged(int32_t account, int32_t gold, int32_t score);
    // Another process's event (any thread); the worker applies it.
    void eventArrived(const PlatformEvents::Event& event);
    // The online counts go out at the worker's next round (after the bus came back).
    void republish() { m_republish = true; }
    // Who the store knows as this service in its claims ("host:port").
    QString owner() const;

private:
    void run();
    // Claims the rooms to serve in the store; false when none could be.
    bool claimRooms(QString* error);
    void applyEvent(const PlatformEvents::Event& event);
    // Whether other processes may serve rooms of the same store: the rooms
    // are then claimed before they are served.
    bool sharesStore() const;
    // Renews the claims; rooms another process took meanwhile are served no more.
    void renewClaims(int64_t nowMs);
    // Every few seconds: the claims renewed and the counts published.
    void keepAlive(int64_t nowMs);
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
    PlatformBus* m_bus;
    // What the present turn publishes once its writes are kept.
    std::vector<PlatformEvents::Event> m_heldEvents;
    std::mutex m_eventsMutex;
    std::vector<PlatformEvents::Event> m_events; // waiting for the worker
    std::atomic<bool> m_republish{true};
    int64_t m_lastKeepAliveMs = 0;
    QSet<int32_t> m_claimed; // the rooms this process holds in the store
    QString m_owner;         // "host:port", once bound
};
