#pragma once

// The lobby: answers the hello with a version notice, the login request with
// a login reply, and the personal bank's requests, on one UDP port. A
// worker thread takes the packets from the transport and handles them, so
// the password hashing never stalls the network thread.

#include "ServerConfig.h"
#include "net/Peer.h"

#include <QByteArray>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

class Store;

class LobbyService
{
public:
    // Told of an account's balances after the bank moved its gold, from the
    // lobby's worker thread.
    using BalanceListener = std::function<void(int32_t account, int32_t gold, int32_t score)>;

    LobbyService(Store& database, const ServerConfig& config, BalanceListener balanceChanged = {});
    ~LobbyService();

    bool start(QString* error);
    void stop();
    uint16_t port() const { return m_peer.LocalPort(); }

    // The reply to one received message; empty when nothing is to be sent.
    // Public for tests: the whole protocol without the transport.
    QByteArray reply(QByteArrayView message);

private:
    void run();
    QByteArray login(QByteArrayView message);
    QByteArray bank(QByteArrayView message);

    Store& m_database;
    const ServerConfig& m_config;
    BalanceListener m_balanceChanged;
    net::Peer m_peer;
    std::atomic<bool> m_running{false};
    std::thread m_worker;
};
