#include "RoomService.h"

RoomService::RoomService(Database& database, const ServerConfig& config)
    : m_config(config), m_house(database, *this)
{
    m_house.LoadGiftCatalogue(config.installDir);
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
}

void RoomService::run()
{
    while (m_running) {
        m_peer.WaitForPacket(std::chrono::milliseconds(50));
        while (auto packet = m_peer.Receive()) {
            if (packet->data.empty())
                continue;
            switch (packet->data[0]) {
            case net::PacketId::NewIncoming:
                m_house.connected(packet->connection, packet->address);
                break;
            case net::PacketId::MessageUser:
                m_house.receive(
                    packet->connection,
                    QByteArrayView(reinterpret_cast<const char*>(packet->data.data()) + 1,
                                   static_cast<qsizetype>(packet->data.size()) - 1));
                break;
            case net::PacketId::DisconnectNotice:
            case net::PacketId::ConnectionLost:
                m_house.disconnected(packet->connection);
                break;
            default:
                break;
            }
        }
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

void RoomService::balanceChanged(int32_t account, int32_t gold, int32_t score)
{
    const std::lock_guard lock(m_balancesMutex);
    m_balances.push_back({account, gold, score});
}

void RoomService::send(ConnectionId connection, const RoomProtocol::Envelope& message)
{
    QByteArray packet = RoomProtocol::encodeMessage(message);
    packet.prepend(static_cast<char>(net::PacketId::MessageUser));
    m_peer.Send(packet.constData(), static_cast<size_t>(packet.size()), connection);
}

void RoomService::close(ConnectionId connection)
{
    m_peer.CloseConnection(connection, true);
}
