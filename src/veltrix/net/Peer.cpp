#include "Peer.h"

#include "AltSignalStack.h"

#include <enet/enet.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <future>
#include <list>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace net {

namespace {

using Clock = std::chrono::steady_clock;

void initialiseEnetOnce()
{
    static std::once_flag once;
    std::call_once(once, [] {
        if (enet_initialize() == 0)
            std::atexit(enet_deinitialize);
    });
}

// The closing threads of ShutdownInBackground: each peer closes on a thread
// of its own, so that the notices of several peers leave at once and none
// waits for another's server. Threads that are done are joined as new peers
// come; at the end of the process every one is waited for.
class Closer
{
public:
    ~Closer()
    {
        std::lock_guard lock(m_mutex);
        for (Closing& closing : m_closing)
            closing.thread.join();
        closerGone = true;
    }

    void add(std::unique_ptr<Peer> peer, int blockMs)
    {
        std::lock_guard lock(m_mutex);
        for (auto it = m_closing.begin(); it != m_closing.end();) {
            if (*it->done) {
                it->thread.join();
                it = m_closing.erase(it);
            } else {
                ++it;
            }
        }
        auto done = std::make_shared<std::atomic<bool>>(false);
        std::thread thread([peer = std::move(peer), blockMs, done] {
            UseAltSignalStack();
            peer->Shutdown(blockMs);
            *done = true;
        });
        m_closing.push_back({std::move(thread), std::move(done)});
    }

    // Set once the closer is gone (static destruction at the end of the process).
    static inline std::atomic<bool> closerGone{false};

private:
    struct Closing
    {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };

    std::mutex m_mutex;
    std::list<Closing> m_closing;
};

// State of one connection, touched by the network thread only.
struct Connection
{
    ConnectionId id = 0;
    ENetPeer* peer = nullptr;
    bool established = false;
    bool closing = false; // closed by us: no event for it any more
    Clock::time_point connectDeadline;
    Clock::time_point lastHeard;
    enet_uint32 lastReceiveTime = 0;
    std::deque<ENetPacket*> pending; // waiting for room inside ENet
    size_t inFlight = 0;             // handed to ENet, not yet acknowledged
};

// Runs when ENet is done with a packet we handed it (acknowledged, or the
// connection was reset): it leaves the in-flight count.
void onPacketFreed(ENetPacket* packet)
{
    if (auto* connection = static_cast<Connection*>(packet->userData))
        --connection->inFlight;
}

struct Command
{
    enum Kind
    {
        Connect,
        Send,
        Close,
        Shutdown
    } kind;
    ConnectionId connection = 0;
    ENetAddress address{};
    ENetPacket* packet = nullptr;
    bool notify = false;
    int blockMs = 0;
    std::promise<void>* done = nullptr;
};

} // namespace

struct Peer::Impl
{
    explicit Impl(PeerSettings s) : settings(s) {}

    PeerSettings settings;
    ENetHost* host = nullptr;
    int wakeFd = -1;
    std::thread thread;
    std::atomic<bool> active{false};
    uint16_t localPort = 0;
    std::atomic<ConnectionId> nextId{1};

    std::mutex commandMutex;
    std::vector<Command> commands;
    bool accepting = false;

    std::mutex incomingMutex;
    std::condition_variable incomingReady;
    std::deque<std::unique_ptr<Packet>> incoming;
    bool waitsEnded = false; // EndWaits: WaitForPacket returns at once
    bool woken = false;      // Wake: the next WaitForPacket returns at once

    // Network thread only.
    std::unordered_map<ConnectionId, Connection> connections;
    bool stopping = false;

    // Hands a command to the network thread; false once shutting down. The
    // wake-up is written under the lock so the eventfd cannot be closed under it.
    bool post(Command command)
    {
        std::lock_guard lock(commandMutex);
        if (!accepting) {
            if (command.packet)
                enet_packet_destroy(command.packet);
            return false;
        }
        // The network thread drains the whole queue: wake it only for the first command.
        const bool wasEmpty = commands.empty();
        commands.push_back(command);
        if (wasEmpty) {
            const uint64_t one = 1;
            [[maybe_unused]] ssize_t written = ::write(wakeFd, &one, sizeof one);
        }
        return true;
    }

    void deliver(const Connection& connection, uint8_t id, const uint8_t* data = nullptr,
                 size_t length = 0)
    {
        auto packet = std::make_unique<Packet>();
        packet->connection = connection.id;
        if (connection.peer) {
            packet->address = connection.peer->address.host;
            packet->port = connection.peer->address.port;
        }
        if (data)
            packet->data.assign(data, data + length);
        else
            packet->data.assign(1, id);
        bool wasEmpty;
        {
            std::lock_guard lock(incomingMutex);
            wasEmpty = incoming.empty();
            incoming.push_back(std::move(packet));
        }
        // A waiter sleeps only on an empty queue.
        if (wasEmpty)
            incomingReady.notify_all();
    }

    void discardPending(Connection& connection)
    {
        for (ENetPacket* packet : connection.pending)
            enet_packet_destroy(packet);
        connection.pending.clear();
    }

    // Forgets a connection whose ENet peer has been reset (so ENet holds no
    // packet that points at it any more).
    void forget(Connection& connection)
    {
        discardPending(connection);
        if (connection.peer)
            connection.peer->data = nullptr;
        connections.erase(connection.id);
    }

    void pump(Connection& connection)
    {
        while (!connection.pending.empty() && connection.inFlight < settings.inFlightLimit &&
               connection.established && !connection.closing) {
            ENetPacket* packet = connection.pending.front();
            connection.pending.pop_front();
            packet->userData = &connection;
            ++connection.inFlight;
            if (enet_peer_send(connection.peer, 0, packet) != 0) {
                // Refused (the peer is going away): the packet is still ours.
                enet_packet_destroy(packet);
            }
        }
    }

    void queueMessage(Connection& connection, ENetPacket* packet)
    {
        connection.pending.push_back(packet);
        pump(connection);
    }

    void runCommand(Command& command)
    {
        switch (command.kind) {
        case Command::Connect: {
            ENetPeer* peer = enet_host_connect(host, &command.address, 1, 0);
            Connection connection;
            connection.id = command.connection;
            connection.peer = peer;
            if (!peer) {
                deliver(connection, PacketId::ConnectionFailed);
                return;
            }
            const auto budget =
                std::chrono::milliseconds(settings.connectAttempts * settings.attemptIntervalMs);
            connection.connectDeadline = Clock::now() + budget;
            // ENet's own limits must not end the attempt or the link before ours do.
            const auto limit = static_cast<enet_uint32>(
                std::max(settings.timeoutMs,
                         settings.connectAttempts * settings.attemptIntervalMs) +
                1000);
            enet_peer_timeout(peer, 0, limit, limit);
            auto [it, inserted] = connections.emplace(connection.id, std::move(connection));
            peer->data = &it->second;
            return;
        }
        case Command::Send: {
            if (command.connection == 0) {
                bool first = true;
                for (auto& [id, connection] : connections) {
                    if (!connection.established || connection.closing)
                        continue;
                    ENetPacket* copy =
                        first ? command.packet
                              : enet_packet_create(command.packet->data, command.packet->dataLength,
                                                   ENET_PACKET_FLAG_RELIABLE);
                    first = false;
                    copy->freeCallback = onPacketFreed;
                    queueMessage(connection, copy);
                }
                if (first)
                    enet_packet_destroy(command.packet);
                return;
            }
            const auto it = connections.find(command.connection);
            if (it == connections.end() || it->second.closing) {
                enet_packet_destroy(command.packet);
                return;
            }
            queueMessage(it->second, command.packet);
            return;
        }
        case Command::Close: {
            const auto it = connections.find(command.connection);
            if (it == connections.end())
                return;
            Connection& connection = it->second;
            connection.closing = true;
            if (command.notify && connection.established) {
                // The queued messages go first, then the notice.
                pump(connection);
                for (ENetPacket* packet : connection.pending) {
                    packet->userData = &connection;
                    ++connection.inFlight;
                    if (enet_peer_send(connection.peer, 0, packet) != 0)
                        enet_packet_destroy(packet);
                }
                connection.pending.clear();
                enet_peer_disconnect_later(connection.peer, PacketId::DisconnectNotice);
            } else {
                enet_peer_reset(connection.peer);
                forget(connection);
            }
            return;
        }
        case Command::Shutdown:
            shutdown(command.blockMs);
            stopping = true;
            command.done->set_value();
            return;
        }
    }

    void runCommands()
    {
        std::vector<Command> batch;
        {
            std::lock_guard lock(commandMutex);
            batch.swap(commands);
        }
        for (Command& command : batch) {
            if (stopping) { // after the shut-down nothing runs
                if (command.packet)
                    enet_packet_destroy(command.packet);
                continue;
            }
            runCommand(command);
        }
    }

    void handle(const ENetEvent& event)
    {
        auto* connection = event.peer ? static_cast<Connection*>(event.peer->data) : nullptr;
        switch (event.type) {
        case ENET_EVENT_TYPE_CONNECT:
            if (!connection) { // somebody connected to us
                Connection incomingConnection;
                incomingConnection.id = nextId++;
                incomingConnection.peer = event.peer;
                incomingConnection.established = true;
                incomingConnection.lastHeard = Clock::now();
                const auto limit = static_cast<enet_uint32>(settings.timeoutMs + 1000);
                enet_peer_timeout(event.peer, 0, limit, limit);
                auto [it, inserted] =
                    connections.emplace(incomingConnection.id, std::move(incomingConnection));
                event.peer->data = &it->second;
                deliver(it->second, PacketId::NewIncoming);
            } else if (!connection->closing) {
                connection->established = true;
                connection->lastHeard = Clock::now();
                deliver(*connection, PacketId::ConnectionAccepted);
                pump(*connection);
            }
            break;
        case ENET_EVENT_TYPE_RECEIVE:
            if (connection && !connection->closing && event.packet->dataLength > 0 &&
                event.packet->data[0] >= PacketId::MessageUser) {
                // Bytes below MessageUser name transport events: a sender
                // cannot forge those.
                connection->lastHeard = Clock::now();
                deliver(*connection, 0, event.packet->data, event.packet->dataLength);
            }
            enet_packet_destroy(event.packet);
            break;
        case ENET_EVENT_TYPE_DISCONNECT:
            if (!connection)
                break;
            if (!connection->closing) {
                if (!connection->established)
                    deliver(*connection, PacketId::ConnectionFailed);
                else
                    deliver(*connection, event.data == PacketId::DisconnectNotice
                                             ? PacketId::DisconnectNotice
                                             : PacketId::ConnectionLost);
            }
            forget(*connection);
            break;
        case ENET_EVENT_TYPE_NONE:
            break;
        }
    }

    void checkDeadlines()
    {
        const auto now = Clock::now();
        std::vector<ConnectionId> expired;
        for (auto& [id, connection] : connections) {
            if (connection.closing)
                continue;
            if (connection.peer->lastReceiveTime != connection.lastReceiveTime) {
                connection.lastReceiveTime = connection.peer->lastReceiveTime;
                connection.lastHeard = now;
            }
            if (!connection.established
                    ? now >= connection.connectDeadline
                    : now - connection.lastHeard >= std::chrono::milliseconds(settings.timeoutMs))
                expired.push_back(id);
        }
        for (ConnectionId id : expired) {
            Connection& connection = connections.at(id);
            const uint8_t event =
                connection.established ? PacketId::ConnectionLost : PacketId::ConnectionFailed;
            enet_peer_reset(connection.peer);
            deliver(connection, event);
            forget(connection);
        }
    }

    Clock::duration untilNextDeadline() const
    {
        Clock::duration wait = std::chrono::milliseconds(10); // ENet's timers need servicing
        const auto now = Clock::now();
        for (const auto& [id, connection] : connections) {
            if (!connection.established && !connection.closing)
                wait = std::min(
                    wait, std::max(Clock::duration::zero(), connection.connectDeadline - now));
        }
        return wait;
    }

    void serviceUntilIdle()
    {
        ENetEvent event;
        // Service sends what is queued and takes what has arrived.
        while (enet_host_service(host, &event, 0) > 0)
            handle(event);
        for (auto& [id, connection] : connections)
            pump(connection);
        enet_host_flush(host);
    }

    void shutdown(int blockMs)
    {
        bool waiting = false;
        for (auto& [id, connection] : connections) {
            if (connection.established && !connection.closing) {
                connection.closing = true;
                enet_peer_disconnect_later(connection.peer, PacketId::DisconnectNotice);
                waiting = true;
            }
        }
        enet_host_flush(host); // the notices leave at least once
        const auto deadline = Clock::now() + std::chrono::milliseconds(blockMs);
        while (waiting && Clock::now() < deadline) {
            ENetEvent event;
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (enet_host_service(host, &event,
                                  static_cast<enet_uint32>(std::max<int64_t>(1, left.count()))) > 0)
                handle(event);
            waiting = std::any_of(connections.begin(), connections.end(),
                                  [](const auto& entry) { return entry.second.established; });
        }
        for (auto& [id, connection] : connections) {
            enet_peer_reset(connection.peer);
            discardPending(connection);
        }
        connections.clear();
    }

    void run()
    {
        pollfd fds[2];
        fds[0].fd = host->socket;
        fds[0].events = POLLIN;
        fds[1].fd = wakeFd;
        fds[1].events = POLLIN;
        while (!stopping) {
            const auto wait =
                std::chrono::ceil<std::chrono::milliseconds>(untilNextDeadline()).count();
            fds[0].revents = fds[1].revents = 0;
            ::poll(fds, 2, static_cast<int>(wait));
            if (fds[1].revents & POLLIN) {
                uint64_t count;
                [[maybe_unused]] ssize_t got = ::read(wakeFd, &count, sizeof count);
            }
            runCommands();
            if (stopping)
                break;
            serviceUntilIdle();
            checkDeadlines();
        }
    }
};

namespace {

// Tests lower the connection timeout through TIVANO_PEER_TIMEOUT_MS, so that a
// lost link shows within seconds; every Peer of the process reads it, also
// those inside dynamically loaded libraries.
PeerSettings withTimeoutOverride(PeerSettings settings)
{
    if (const char* text = std::getenv("TIVANO_PEER_TIMEOUT_MS")) {
        char* end = nullptr;
        const long value = std::strtol(text, &end, 10);
        if (end != text && *end == '\0' && value >= 100 && value <= settings.timeoutMs)
            settings.timeoutMs = static_cast<int>(value);
    }
    return settings;
}

} // namespace

Peer::Peer(PeerSettings settings) : m_impl(std::make_unique<Impl>(withTimeoutOverride(settings))) {}

Peer::~Peer()
{
    Shutdown(0);
}

bool Peer::Startup(size_t maxConnections, const std::string& bindAddress, uint16_t port)
{
    if (m_impl->active)
        return false;
    initialiseEnetOnce();
    ENetAddress address{};
    address.host = ENET_HOST_ANY;
    address.port = port;
    if (!bindAddress.empty() && enet_address_set_host_ip(&address, bindAddress.c_str()) != 0)
        return false;
    ENetHost* host = enet_host_create(&address, maxConnections, 1, 0, 0);
    if (!host)
        return false;
    host->maximumPacketSize = MaximumPacketSize;
    ENetAddress bound{};
    enet_socket_get_address(host->socket, &bound);
    m_impl->localPort = bound.port;
    m_impl->wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (m_impl->wakeFd < 0) {
        enet_host_destroy(host);
        return false;
    }
    m_impl->host = host;
    m_impl->stopping = false;
    m_impl->accepting = true;
    m_impl->active = true;
    m_impl->thread = std::thread([impl = m_impl.get()] {
        UseAltSignalStack();
        impl->run();
    });
    return true;
}

bool Peer::IsActive() const
{
    return m_impl->active;
}

uint16_t Peer::LocalPort() const
{
    return m_impl->localPort;
}

ConnectionId Peer::Connect(const std::string& host, uint16_t port)
{
    if (!m_impl->active)
        return 0;
    Command command{Command::Connect};
    command.connection = m_impl->nextId++;
    if (enet_address_set_host(&command.address, host.c_str()) != 0) {
        // A host that does not resolve fails like an attempt nobody answers.
        Connection unresolved;
        unresolved.id = command.connection;
        m_impl->deliver(unresolved, PacketId::ConnectionFailed);
        return command.connection;
    }
    command.address.port = port;
    return m_impl->post(command) ? command.connection : 0;
}

bool Peer::Send(const void* data, size_t length, ConnectionId target)
{
    if (!m_impl->active || length == 0 || length > MaximumPacketSize)
        return false;
    Command command{Command::Send};
    command.connection = target;
    command.packet = enet_packet_create(data, length, ENET_PACKET_FLAG_RELIABLE);
    if (!command.packet)
        return false;
    command.packet->freeCallback = onPacketFreed;
    return m_impl->post(command);
}

void Peer::CloseConnection(ConnectionId connection, bool notify)
{
    if (!m_impl->active)
        return;
    Command command{Command::Close};
    command.connection = connection;
    command.notify = notify;
    m_impl->post(command);
}

std::unique_ptr<Packet> Peer::Receive()
{
    std::lock_guard lock(m_impl->incomingMutex);
    if (m_impl->incoming.empty())
        return nullptr;
    auto packet = std::move(m_impl->incoming.front());
    m_impl->incoming.pop_front();
    return packet;
}

void Peer::PushBack(std::unique_ptr<Packet> packet)
{
    if (!packet)
        return;
    {
        std::lock_guard lock(m_impl->incomingMutex);
        m_impl->incoming.push_front(std::move(packet));
    }
    m_impl->incomingReady.notify_all();
}

std::unique_ptr<Packet> Peer::Receive(std::chrono::milliseconds limit)
{
    std::unique_lock lock(m_impl->incomingMutex);
    if (!m_impl->incomingReady.wait_for(lock, limit, [this] { return !m_impl->incoming.empty(); }))
        return nullptr;
    auto packet = std::move(m_impl->incoming.front());
    m_impl->incoming.pop_front();
    return packet;
}

bool Peer::WaitForPacket(std::chrono::milliseconds limit)
{
    std::unique_lock lock(m_impl->incomingMutex);
    m_impl->incomingReady.wait_for(lock, limit, [this] {
        return !m_impl->incoming.empty() || m_impl->waitsEnded || m_impl->woken;
    });
    m_impl->woken = false;
    return !m_impl->incoming.empty();
}

void Peer::Wake()
{
    {
        std::lock_guard lock(m_impl->incomingMutex);
        m_impl->woken = true;
    }
    m_impl->incomingReady.notify_all();
}

void Peer::EndWaits()
{
    {
        std::lock_guard lock(m_impl->incomingMutex);
        m_impl->waitsEnded = true;
    }
    m_impl->incomingReady.notify_all();
}

void ShutdownInBackground(std::unique_ptr<Peer> peer, int blockMs)
{
    if (!peer)
        return;
    // A peer closed by another static object's destructor, after the closer
    // went, closes here without waiting.
    if (Closer::closerGone) {
        peer->Shutdown(0);
        return;
    }
    // Made after ENet's start-up, so it is destroyed before ENet's end at exit.
    static Closer closer;
    closer.add(std::move(peer), blockMs);
}

void Peer::Shutdown(int blockMs)
{
    if (!m_impl->active)
        return;
    std::promise<void> done;
    Command command{Command::Shutdown};
    command.blockMs = blockMs;
    command.done = &done;
    m_impl->post(command);
    {
        std::lock_guard lock(m_impl->commandMutex);
        m_impl->accepting = false;
    }
    done.get_future().wait();
    m_impl->thread.join();
    // Messages that never reached the network thread.
    for (Command& left : m_impl->commands) {
        if (left.packet)
            enet_packet_destroy(left.packet);
    }
    m_impl->commands.clear();
    enet_host_destroy(m_impl->host);
    m_impl->host = nullptr;
    ::close(m_impl->wakeFd);
    m_impl->wakeFd = -1;
    m_impl->active = false;
}

} // namespace net
