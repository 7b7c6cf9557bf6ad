#pragma once

// A room client over the real transport, for tests of running servers:
// enters a room as a demo account and collects what the room sends, the
// messages of a bundle one by one.

#include "Digest.h"
#include "LobbyClient.h"
#include "RoomProtocol.h"

#include <deque>

class RoomClient
{
public:
    RoomClient(uint16_t port, const char* host = "127.0.0.1") : m_link(port, host) {}

    bool connected() const { return m_link.connected; }

    bool send(const RoomProtocol::Envelope& message)
    {
        return m_link.send(RoomProtocol::encodeMessage(message));
    }

    // Enters with the demo password; true once the room said so.
    bool enter(int32_t room, int32_t user)
    {
        RoomProtocol::Envelope message;
        RoomProtocol::EnterRequest* request = message.mutable_enter();
        request->set_version(RoomProtocol::Version);
        request->set_room(room);
        request->set_user(user);
        request->set_password_digest(Md5Hex("demo123").toStdString());
        return send(message) && waitFor(RoomProtocol::Envelope::kEntered).has_value();
    }

    // The first message of that kind not taken yet (those of other kinds
    // stay for their own waits); nullopt when none came within the limit.
    std::optional<RoomProtocol::Envelope>
    waitFor(RoomProtocol::Envelope::BodyCase kind,
            std::chrono::milliseconds limit = std::chrono::seconds(10))
    {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (true) {
            for (auto it = m_pending.begin(); it != m_pending.end(); ++it) {
                if (it->body_case() != kind)
                    continue;
                RoomProtocol::Envelope found = std::move(*it);
                m_pending.erase(it);
                return found;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return std::nullopt;
            const QByteArray bytes = m_link.receive(left);
            RoomProtocol::Envelope message;
            if (bytes.isEmpty() || !RoomProtocol::decodeMessage(bytes, &message))
                continue;
            if (!message.has_bundle()) {
                m_pending.push_back(std::move(message));
                continue;
            }
            // A turn's messages in one packet, in their order.
            for (const std::string& part : message.bundle().messages()) {
                RoomProtocol::Envelope inner;
                if (RoomProtocol::decodeMessage(
                        QByteArrayView(part.data(), static_cast<qsizetype>(part.size())), &inner))
                    m_pending.push_back(std::move(inner));
            }
        }
    }

private:
    LobbyClient m_link;
    std::deque<RoomProtocol::Envelope> m_pending;
};
