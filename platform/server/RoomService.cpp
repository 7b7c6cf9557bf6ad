/*
 * Runs the room service's worker, one thread that takes packets from the transport in turns of up
 * to 256 and hands them to the RoomHouse inside one store batch. Only after the batch commits does
 * it release the replies, closes and events the turn produced. Events from other threads queue
 * under a mutex and are applied between turns. After each round the house ticks, and keepAlive
 * renews the room claims and publishes the online counts. start must bind, name the owner and
 * claim rooms before the worker starts, and stop joins the worker before the transport and relay
 * go down.
 */
#include "RoomService.h"

#include <QDateTime>
#include <QDebug>

#include <unordered_map>

namespace {

// How often the claims are renewed and the counts published.
constexpr int64_t KeepAliveMs = 5000;

int64_t nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

} // namespace

RoomService::RoomService(Store& database, const ServerConfig& config, PlatformBus* bus)
    : m_database(database), m_config(config), m_media(config.host), m_house(database, *this),
      m_bus(bus)
{
    // Events raised during a turn are held in m_heldEvents so they go out only after the turn's
    // writes are kept. Without a bus they are dropped.
    m_house.setPublisher([this](const PlatformEvents::Event& event) {
        if (!m_bus)
            return;
        if (m_holding)
            return m_heldEvents.push_back(event);
        m_bus->publish(event);
    });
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
    // A failed bind happens before anything else is set up, so returning is all that is needed.
    if (!m_peer.Startup(4000, m_config.host.toStdString(), m_config.roomPort)) {
        *error = QStringLiteral("cannot bind the room service to %1:%2")
                     .arg(m_config.host)
                     .arg(m_config.roomPort);
        return false;
    }
    // Known before the transport goes, so the claims are released under it.
    m_owner = QStringLiteral("%1:%2").arg(m_config.host).arg(port());
    // A claim failure may already have claimed some rooms, and a relay failure follows a full
    // claim. Both release whatever this owner holds before the transport goes.
    if (!claimRooms(error) || !m_media.start(error)) {
        if (sharesStore())
            m_database.releaseClaims(owner());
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
    // The exchange makes any second call return at once, including the destructor's call after an
    // explicit stop.
    if (!m_running.exchange(false))
        return;
    // The worker is joined before the transport shuts down, so it no longer receives or sends on
    // it.
    m_worker.join();
    m_peer.Shutdown(300);
    m_media.stop();
    if (sharesStore())
        m_database.releaseClaims(owner());
}

QString RoomService::owner() const
{
    return m_owner;
}

bool RoomService::claimRooms(QString* error)
{
    // A process on its own serves its rooms (every room unless told) without asking.
    if (!sharesStore()) {
        if (!m_config.rooms.isEmpty())
            m_house.setServedRooms(QSet<int32_t>(m_config.rooms.begin(), m_config.rooms.end()));
        return true;
    }
    // With no rooms configured, every room in the store is tried. A room held by another process
    // is skipped with a warning, and the start fails only when none was claimed.
    QList<int32_t> wanted = m_config.rooms;
    if (wanted.isEmpty()) {
        for (const Room& room : m_database.rooms())
            wanted.append(room.number);
    }
    const int64_t now = nowMs();
    QSet<int32_t> served;
    for (const int32_t room : wanted) {
        // The stale cutoff passed is now minus ClaimLifetimeMs.
        if (m_database.claimRoom(room, owner(), port(), now, now - Store::ClaimLifetimeMs))
            served.insert(room);
        else if (!m_database.room(room))
            qWarning().noquote() << "room: there is no room" << room << "to serve";
        else
            qWarning().noquote() << "room: room" << room
                                 << "is served by another process; not serving it here";
    }
    if (served.isEmpty() && !wanted.isEmpty()) {
        *error = QStringLiteral("no room to serve: every room asked for is another process's "
                                "or missing");
        return false;
    }
    m_claimed = served;
    m_house.setServedRooms(served);
    m_lastKeepAliveMs = now;
    return true;
}

void RoomService::keepAlive(int64_t now)
{
    // A standalone process never sets m_lastKeepAliveMs, so its first round is due at once.
    // m_republish starts true, so the counts go out on the first round either way.
    const bool due = now - m_lastKeepAliveMs >= KeepAliveMs;
    const bool asked = m_republish.exchange(false);
    if (due) {
        if (sharesStore())
            renewClaims(now);
        m_lastKeepAliveMs = now;
    }
    if (m_bus && (due || asked))
        m_bus->publish(PlatformEvents::Online{m_house.onlineCounts()});
}

void RoomService::renewClaims(int64_t now)
{
    const std::optional<QSet<int32_t>> kept = m_database.renewClaims(owner(), now);
    // A failed renewal keeps the current rooms and is retried at the next due round; an unchanged
    // set needs nothing.
    if (!kept || *kept == m_claimed)
        return;
    // Silent too long, this process lost rooms to another: their users are
    // sent away, and nobody enters them here any more.
    for (const int32_t room : m_claimed - *kept)
        qCritical().noquote() << "room: room" << room << "was taken over by another process";
    m_claimed = *kept;
    m_house.setServedRooms(m_claimed);
}

bool RoomService::sharesStore() const
{
    return m_bus || m_config.role == ServerConfig::Role::Rooms;
}

void RoomService::run()
{
    while (m_running) {
        // The 50 ms wait happens only when no packet was waiting, and eventArrived's Wake cuts it
        // short.
        if (!turn())
            m_peer.WaitForPacket(std::chrono::milliseconds(50));
        std::vector<PlatformEvents::Event> events;
        {
            const std::lock_guard lock(m_eventsMutex);
            // Swapped out under the lock so the events are applied without holding it, and other
            // threads can queue meanwhile.
            events.swap(m_events);
        }
        for (const PlatformEvents::Event& event : events)
            applyEvent(event);
        m_house.tick();
        keepAlive(nowMs());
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
        // taken counts handled packets, so at most MaxTurnPackets go in one turn. After the 256th,
        // ++taken reaches 256 and the loop ends, leaving the rest for the next turn.
        for (int taken = 0; packet;
             packet = ++taken < MaxTurnPackets ? m_peer.Receive() : nullptr) {
            // Only connections that sent user messages are recorded, for disconnection if the turn
            // is lost.
            if (!packet->data.empty() && packet->data[0] == net::PacketId::MessageUser)
                senders.push_back(packet->connection);
            handle(*packet);
        }
        // Cleared before the commit, so anything sent from here on goes out directly.
        m_holding = false;
        stored = batch.commit();
    }
    std::vector<Held> held;
    held.swap(m_held);
    std::vector<PlatformEvents::Event> events;
    events.swap(m_heldEvents);
    // The others hear of the turn once its writes are kept. Of a lost turn
    // they hear only which accounts to read again: part of it may have been
    // kept (a deadlock commits a turn early), and such an event moves nothing.
    if (m_bus) {
        for (const PlatformEvents::Event& event : events) {
            // A WorldGift tells of something that only happened if the turn was kept, so it goes
            // out only then. The other events ask readers to reload an account, which is harmless
            // either way.
            if (stored || !std::holds_alternative<PlatformEvents::WorldGift>(event))
                m_bus->publish(event);
        }
    }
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
    // A close is a Held with an empty packet. Its connection's queued messages are flushed first
    // so they reach the client before the close.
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
    // Connections are flushed in the order they first spoke in the turn.
    for (const ConnectionId connection : order)
        flush(connection);
    return true;
}

void RoomService::transmit(ConnectionId connection, QByteArray message)
{
    // The transport's first byte marks a user message; handle strips the same byte on the way in.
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
        // The leading packet-id byte is skipped so the house sees only the message bytes.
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
    // Goes through the same queue as other processes' events, so the worker applies it on its own
    // thread.
    eventArrived(PlatformEvents::Balance{account, gold, score});
}

void RoomService::eventArrived(const PlatformEvents::Event& event)
{
    {
        const std::lock_guard lock(m_eventsMutex);
        m_events.push_back(event);
    }
    // The worker applies it now rather than after its wait for packets.
    m_peer.Wake();
}

void RoomService::applyEvent(const PlatformEvents::Event& event)
{
    if (const auto* balance = std::get_if<PlatformEvents::Balance>(&event))
        return m_house.accountChangedElsewhere(balance->account);
    if (const auto* seal = std::get_if<PlatformEvents::Seal>(&event))
        return m_house.sealChangedElsewhere(seal->account);
    if (const auto* profile = std::get_if<PlatformEvents::Profile>(&event))
        return m_house.profileChangedElsewhere(profile->account);
    if (const auto* gift = std::get_if<PlatformEvents::WorldGift>(&event)) {
        RoomProtocol::Envelope tip;
        // A tip that does not decode is dropped.
        if (RoomProtocol::decodeMessage(gift->tip, &tip))
            m_house.worldGiftElsewhere(tip, gift->from, gift->to);
    }
}

void RoomService::send(ConnectionId connection, const RoomProtocol::Envelope& message)
{
    QByteArray packet = RoomProtocol::encodeMessage(message);
    // During a turn, replies are held until the turn's writes commit, and are dropped if they do
    // not.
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
