/*
 * Drives a hall server from a test through net::Peer: the constructor connects and waits up to ten
 * seconds for the first packet, setting connected only when it is ConnectionAccepted. send
 * prefixes the message with the MessageUser id, and receive returns the next MessageUser payload
 * without that byte, passing over other packets until its deadline.
 */
#pragma once

// A lobby client over the real transport: sends one hall message and waits
// for the answer.

#include "HallProtocol.h"
#include "net/Peer.h"

#include <QByteArray>

#include <chrono>

class LobbyClient
{
public:
    explicit LobbyClient(uint16_t port, const char* host = "127.0.0.1")
    {
        m_peer.Startup(1);
        m_connection = m_peer.Connect(host, port);
        auto accepted = next(std::chrono::seconds(10));
        connected = accepted && accepted->data[0] == net::PacketId::ConnectionAccepted;
    }

    bool send(const QByteArray& message)
    {
        QByteArray bytes = message;
        bytes.prepend(static_cast<char>(net::PacketId::MessageUser));
        return m_peer.Send(bytes.constData(), static_cast<size_t>(bytes.size()), m_connection);
    }

    // The next application message; empty when none came within the limit.
    QByteArray receive(std::chrono::milliseconds limit = std::chrono::seconds(10))
    {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        // Each wait gets only the time left, so the loop ends at the deadline; an empty result
        // means nothing arrived.
        while (std::chrono::steady_clock::now() < deadline) {
            auto packet = next(std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now()));
            if (packet && packet->data[0] == net::PacketId::MessageUser)
                return QByteArray(reinterpret_cast<const char*>(packet->data.data()) + 1,
                                  static_cast<qsizetype>(packet->data.size()) - 1);
        }
        return {};
    }

    QByteArray request(const QByteArray& message)
    {
        // A failed send returns an empty array without waiting.
        return send(message) ? receive() : QByteArray();
    }

    bool connected = false;

private:
    std::unique_ptr<net::Packet> next(std::chrono::milliseconds limit)
    {
        return m_peer.Receive(limit);
    }

    net::Peer m_peer;
    net::ConnectionId m_connection = 0;
};
