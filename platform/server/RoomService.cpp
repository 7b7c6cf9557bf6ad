#include "RoomService.h"

#include <QDebug>

#include <unordered_map>

RoomService::RoomService(Store& database, const ServerConfig& config)
    : m_database(database), m_config(config), m_media(config.host), m_house(database, *this)
{
    m_house.LoadCatalogues(config.installDir);
    m_house.setProfileRules(config.hashIterations, config.faceCount);
    if (config.luckySeed)
        m_house.SeedLuckyDraw(*config.luckySeed);
}

RoomService::~RoomService()
{
    stop();
}

bool RoomService::start(QString* error)
{
    if (!m_peer.Startup(4000, m_config.host.toStdString(), m_config.roomPort)) {
        *error = QStringLiteral("cannot bind the room service to %1:%2")
                     .arg(m_config.host)
                     .arg(m_config.roomPort);
        return false;
    }
    if (!m_media.start(error)) {
        m_peer.Shutdown(0);
        return false;
    }
    m_house.UseMediaPorts(&m_media);
    m_running = true;
    m_worker = std::thread([this] { run(); });
    return true;
}

void RoomService::stop()
{
    if (!m_running.exchange(false))
        return;
    m_worker.join();
    m_peer.Shutdown(300);
    m_media.stop();
}

void RoomService::run()
{
    while (m_running) {
        if (!turn())
            m_peer.WaitForPacket(std::chrono::milliseconds(50));
        std::vector<BalanceChange> balances;
        {
            const std::lock_guard lock(m_balancesMutex);
            balances.swap(m_balances);
        }
        for (const BalanceChange& change : balances)
            m_house.balanceChanged(change.account, change.gold, change.score);
        m_house.tick();
    }
}

bool RoomService::turn()
{
    // Bounds how long the lobby and web threads wait for the store.
    constexpr int MaxTurnPackets = 256;
    std::unique_ptr<net::Packet> packet = m_peer.Receive();
    if (!packet)
        return false;
    std::vector<ConnectionId> senders;
    bool stored = false;
    {
        Store::Batch batch(m_database);
        m_holding = true;
        for (int taken = 0; packet;
             packet = ++taken < MaxTurnPackets ? m_peer.Receive() : nullptr) {
            if (!packet->data.empty() && packet->data[0] == net::PacketId::MessageUser)
                senders.push_back(packet->connection);
            handle(*packet);
        }
        m_holding = false;
        stored = batch.commit();
    }
    std::vector<Held> held;
    held.swap(m_held);
    if (!stored) {
        // The turn's writes are gone, so what it said is dropped; its senders
        // are let go and find the store's own state when they come back.
        qWarning().noquote() << "room: the store lost a turn's writes; disconnecting"
                             << senders.size() << "senders";
        for (const ConnectionId connection : senders) {
            m_peer.CloseConnection(connection, true);
            m_house.disconnected(connection);
        }
        m_house.reloadFromStore();
        return true;
    }
    // Each session's messages of the turn go in as few packets as they fit,
    // in their order; a close follows what was said before it.
    std::unordered_map<ConnectionId, std::vector<QByteArray>> pending;
    std::vector<ConnectionId> order;
    const auto flush = [&](ConnectionId connection) {
        auto found = pending.find(connection);
        if (found == pending.end())
            return;
        for (const QByteArray& packet : RoomProtocol::bundleMessages(found->second))
            transmit(connection, packet);
        pending.erase(found);
    };
    for (Held& message : held) {
        if (message.packet.isEmpty()) {
            flush(message.connection);
            m_peer.CloseConnection(message.connection, true);
            continue;
        }
        auto& messages = pending[message.connection];
        if (messages.empty())
            order.push_back(message.connection);
        messages.push_back(std::move(message.packet));
    }
    for (const ConnectionId connection : order)
        flush(connection);
    return true;
}

void RoomService::transmit(ConnectionId connection, QByteArray message)
{
    message.prepend(static_cast<char>(net::PacketId::MessageUser));
    m_peer.Send(message.constData(), static_cast<size_t>(message.size()), connection);
}

void RoomService::handle(const net::Packet& packet)
{
    if (packet.data.empty())
        return;
    switch (packet.data[0]) {
    case net::PacketId::NewIncoming:
        m_house.connected(packet.connection, packet.address);
        break;
    case net::PacketId::MessageUser:
        m_house.receive(packet.connection,
                        QByteArrayView(reinterpret_cast<const char*>(packet.data.data()) + 1,
                                       static_cast<qsizetype>(packet.data.size()) - 1));
        break;
    case net::PacketId::DisconnectNotice:
    case net::PacketId::ConnectionLost:
        m_house.disconnected(packet.connection);
        break;
    default:
        break;
    }
}

void RoomService::balanceChanged(int32_t account, int32_t gold, int32_t score)
{
    const std::lock_guard lock(m_balancesMutex);
    m_balances.push_back({account, gold, score});
}

void RoomService::send(ConnectionId connection, const RoomProtocol::Envelope& message)
{
    QByteArray packet = RoomProtocol::encodeMessage(message);
    if (m_holding)
        return m_held.push_back({connection, std::move(packet)});
    transmit(connection, std::move(packet));
}

void RoomService::close(ConnectionId connection)
{
    if (m_holding)
        return m_held.push_back({connection, {}});
    m_peer.CloseConnection(connection, true);
}
