/*
 * Runs the relay's single network thread. Callers on any thread open a bound UDP socket or ask for
 * a revocation; post queues a Command under m_commandsMutex and writes the eventfd. The thread
 * applies those commands between epoll waits, so m_ports is touched only by it, and by stop after
 * the join. receive drains each ready port: it ties the port to the first accepted hello's
 * address, forwards the holder's media unchanged to every watcher of the same microphone, and
 * turns watcher hellos and keyframe requests into throttled requests to the holder. housekeeping
 * runs after every wait to forget silent sources and send keepalives.
 */
#include "MediaRelay.h"

#include "MediaProtocol.h"

#include <QDebug>

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <optional>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace MediaProtocol;

namespace {

// The relay says something to a quiet source this often, so that neither
// side forgets the other.
constexpr auto KeepaliveEvery = std::chrono::seconds(1);
// However many watchers ask, a holder is asked for a keyframe at most this often.
constexpr auto KeyframeAskEvery = std::chrono::milliseconds(500);

// Compares only the address and the port, both as stored in network order.
bool sameSource(const sockaddr_in& a, const sockaddr_in& b)
{
    return a.sin_addr.s_addr == b.sin_addr.s_addr && a.sin_port == b.sin_port;
}

} // namespace

struct MediaRelay::Port
{
    int fd = -1;
    uint16_t number = 0;
    MicKey mic = 0;
    int32_t user = 0;
    bool publisher = false;
    uint32_t allowed = 0; // the only address a hello may come from; 0: any
    // Empty until a hello is accepted; a bye or m_silence without traffic empties it again, and
    // the port then waits for a new hello.
    std::optional<sockaddr_in> source;
    Clock::time_point lastHeard;
    Clock::time_point lastSent;
    // Set only on a holder's port by askKeyframe, and only after a request actually went out.
    Clock::time_point lastKeyframeAsked; // a holder's, by any watcher

    // Sends at once to the port's source, or drops; false when nothing went.
    bool send(std::span<const uint8_t> data) const
    {
        // MSG_DONTWAIT makes a full socket buffer fail at once instead of stalling the network
        // thread; a short write also counts as failure, and with no source nothing is sent.
        return source && sendto(fd, data.data(), data.size(), MSG_DONTWAIT,
                                reinterpret_cast<const sockaddr*>(&*source),
                                sizeof *source) == static_cast<ssize_t>(data.size());
    }
    bool send(Kind kind) const
    {
        // Only the kind is set, for the bare bye, keepalive and keyframe request.
        Datagram bare;
        bare.kind = kind;
        return send(Encode(bare));
    }
};

struct MediaRelay::Command
{
    enum class Kind
    {
        Add,
        Revoke,
        RevokeMic,
    } kind = Kind::Add;
    // The socket is already bound; apply registers it with epoll, or stop closes it if the thread
    // never took it.
    Port port;           // Add: the port opened by the caller
    uint16_t number = 0; // Revoke
    MicKey mic = 0;      // RevokeMic
};

MediaRelay::MediaRelay(QString host, std::chrono::milliseconds silence)
    : m_host(std::move(host)), m_silence(silence)
{
}

MediaRelay::~MediaRelay()
{
    stop();
}

bool MediaRelay::start(QString* error)
{
    // The eventfd goes into epoll before the thread starts, so that posts and stop can cut an
    // epoll_wait short.
    m_epoll = epoll_create1(EPOLL_CLOEXEC);
    m_wake = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.fd = m_wake;
    if (m_epoll < 0 || m_wake < 0 || epoll_ctl(m_epoll, EPOLL_CTL_ADD, m_wake, &event) != 0) {
        *error = QStringLiteral("cannot start the media relay: %1").arg(strerror(errno));
        return false;
    }
    m_running = true;
    m_thread = std::thread([this] { run(); });
    return true;
}

void MediaRelay::stop()
{
    // exchange lets only the first stop join the thread; once it has joined, the ports below can
    // be closed from this thread.
    if (m_running.exchange(false)) {
        wake();
        m_thread.join();
    }
    // close also sends bye to each port's source before its socket goes.
    for (Port& port : m_ports)
        close(port);
    m_ports.clear();
    // Ports opened for a thread that never took them.
    for (const Command& command : m_commands) {
        if (command.kind == Command::Kind::Add)
            ::close(command.port.fd);
    }
    m_commands.clear();
    if (m_wake >= 0)
        ::close(m_wake);
    if (m_epoll >= 0)
        ::close(m_epoll);
    m_wake = m_epoll = -1;
}

void MediaRelay::post(Command command)
{
    {
        // The lock covers only the push; the wake happens outside it.
        const std::lock_guard lock(m_commandsMutex);
        m_commands.push_back(std::move(command));
    }
    wake();
}

void MediaRelay::wake()
{
    // Each write adds one to the eventfd counter, so several posts before the thread reads
    // collapse into a single wake, and the thread then takes every queued command at once.
    const uint64_t one = 1;
    (void)!::write(m_wake, &one, sizeof one);
}

uint16_t MediaRelay::openPort(MicKey mic, int32_t user, bool publisher, uint32_t allowed)
{
    // sin_port stays 0, so bind lets the kernel choose a free port, and getsockname reads the
    // chosen number back.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // m_host must be a dotted IPv4 address; failure returns 0, the same as a socket that cannot be
    // opened.
    if (inet_pton(AF_INET, m_host.toLatin1().constData(), &address.sin_addr) != 1)
        return 0;
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return 0;
    socklen_t length = sizeof address;
    if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(fd);
        return 0;
    }
    Command command;
    command.kind = Command::Kind::Add;
    command.port.fd = fd;
    command.port.number = ntohs(address.sin_port);
    command.port.mic = mic;
    command.port.user = user;
    command.port.publisher = publisher;
    command.port.allowed = allowed;
    // The number is copied out before the command is moved into the queue. It goes back to the
    // caller before the thread has registered the port; datagrams that come first wait in the
    // socket buffer.
    const uint16_t number = command.port.number;
    post(std::move(command));
    return number;
}

void MediaRelay::revoke(uint16_t port)
{
    Command command;
    command.kind = Command::Kind::Revoke;
    command.number = port;
    post(std::move(command));
}

void MediaRelay::revokeMic(MicKey mic)
{
    Command command;
    command.kind = Command::Kind::RevokeMic;
    command.mic = mic;
    post(std::move(command));
}

MediaRelay::Counters MediaRelay::counters() const
{
    const std::lock_guard lock(m_countersMutex);
    return m_counters;
}

void MediaRelay::run()
{
    std::vector<epoll_event> events(64);
    while (m_running) {
        // The 250 ms timeout keeps housekeeping running with no traffic. A failed wait returns -1,
        // which skips the loop and goes straight to housekeeping.
        const int ready = epoll_wait(m_epoll, events.data(), static_cast<int>(events.size()), 250);
        // One timestamp per wait is shared by every receive and by housekeeping.
        const Clock::time_point now = Clock::now();
        for (int i = 0; i < ready; ++i) {
            const int fd = events[i].data.fd;
            if (fd == m_wake) {
                // Reading resets the counter to zero, so the next post wakes the loop again.
                uint64_t count = 0;
                (void)!::read(m_wake, &count, sizeof count);
                std::vector<Command> commands;
                {
                    const std::lock_guard lock(m_commandsMutex);
                    // The queue is swapped out under the lock and applied outside it, so callers
                    // never wait on the apply.
                    commands.swap(m_commands);
                }
                apply(commands);
                continue;
            }
            // The port is found by descriptor. A port revoked earlier in the same batch already
            // has fd -1 and is gone, so its stale event matches nothing.
            const auto port = std::find_if(m_ports.begin(), m_ports.end(),
                                           [fd](const Port& p) { return p.fd == fd; });
            if (port != m_ports.end())
                receive(*port, now);
        }
        housekeeping(now);
    }
}

// Commands run in the order they were posted. An Add followed by a Revoke of the same number in
// one batch leaves that port closed.
void MediaRelay::apply(std::vector<Command>& commands)
{
    for (Command& command : commands) {
        switch (command.kind) {
        case Command::Kind::Add: {
            epoll_event event{};
            event.events = EPOLLIN;
            event.data.fd = command.port.fd;
            // If registration fails the socket is closed; the number already returned to the
            // caller then never answers.
            if (epoll_ctl(m_epoll, EPOLL_CTL_ADD, command.port.fd, &event) != 0) {
                ::close(command.port.fd);
                break;
            }
            // m_ports grows or shrinks only here and in stop, never inside receive or
            // housekeeping, so the Port references those hold stay valid.
            m_ports.push_back(command.port);
            break;
        }
        case Command::Kind::Revoke:
        case Command::Kind::RevokeMic:
            // Each matching port gets bye and loses its socket before erase_if removes it.
            std::erase_if(m_ports, [&](Port& port) {
                const bool revoked = command.kind == Command::Kind::Revoke
                                         ? port.number == command.number
                                         : port.mic == command.mic;
                if (revoked)
                    close(port);
                return revoked;
            });
            break;
        }
    }
}

void MediaRelay::askKeyframe(MicKey mic, Clock::time_point now, Counters& counted)
{
    Port* publisher = publisherOf(mic);
    // The throttle is per holder. If three watchers say hello within 200 ms, only the first one's
    // request is sent. Without a holder, or with a holder not yet heard from, nothing is sent.
    if (!publisher || !publisher->source || now - publisher->lastKeyframeAsked < KeyframeAskEvery)
        return;
    // The time is stamped only on a successful send, so a failed request lets the next ask go at
    // once.
    if (publisher->send(Kind::KeyframeRequest)) {
        publisher->lastKeyframeAsked = now;
        ++counted.forwarded;
    }
}

MediaRelay::Port* MediaRelay::publisherOf(MicKey mic)
{
    const auto found = std::find_if(m_ports.begin(), m_ports.end(),
                                    [mic](const Port& p) { return p.mic == mic && p.publisher; });
    return found == m_ports.end() ? nullptr : &*found;
}

void MediaRelay::receive(Port& port, Clock::time_point now)
{
    // The extra byte makes an oversized datagram arrive longer than MaxDatagram instead of cut to
    // exactly the maximum.
    uint8_t buffer[MaxDatagram + 1];
    // Counts are kept locally and merged under the mutex once per call, not once per datagram.
    Counters counted;
    // A bounded number per wake, so that a flood on one port holds up no
    // other and no revocation; the rest wakes the loop again.
    for (int taken = 0; taken < DatagramsPerWake; ++taken) {
        sockaddr_in from{};
        socklen_t length = sizeof from;
        const ssize_t size = recvfrom(port.fd, buffer, sizeof buffer, 0,
                                      reinterpret_cast<sockaddr*>(&from), &length);
        // On a non-blocking socket this is normally EAGAIN, meaning the queue is drained.
        if (size < 0)
            break; // nothing more waits (or the port is in trouble: the next wake tells)
        const std::span<const uint8_t> bytes(buffer, static_cast<size_t>(size));
        const std::optional<Datagram> datagram = Decode(bytes);
        if (!datagram) {
            ++counted.malformed;
            continue;
        }
        if (port.source && !sameSource(*port.source, from)) {
            ++counted.strangers;
            continue;
        }
        if (!port.source) {
            // The first hello from the user's address takes the port; nothing
            // else is heard before it.
            if (datagram->kind != Kind::Hello ||
                (port.allowed != 0 && from.sin_addr.s_addr != port.allowed)) {
                ++counted.strangers;
                continue;
            }
            // From now on, any datagram from another address or port counts as a stranger.
            port.source = from;
        }
        // Every accepted datagram from the source, of any kind, keeps it from being forgotten.
        port.lastHeard = now;
        switch (datagram->kind) {
        case Kind::Hello: {
            Datagram welcome;
            welcome.kind = Kind::Welcome;
            welcome.user = static_cast<uint32_t>(port.user);
            // lastSent moves only when the welcome actually went out.
            if (port.send(Encode(welcome)))
                port.lastSent = now;
            // A new watcher starts with a keyframe.
            if (!port.publisher)
                askKeyframe(port.mic, now, counted);
            break;
        }
        case Kind::Bye:
            // The port stays open. Any hello from the allowed address, even from a different local
            // port, can take it again.
            port.source.reset();
            break;
        case Kind::Audio:
        case Kind::Video:
            // Media sent to a watcher's port is ignored.
            if (!port.publisher)
                break;
            // The same bytes go to each watcher of this microphone that has a source. A watcher
            // whose socket cannot take them at once loses that datagram, with no retry.
            for (Port& watcher : m_ports) {
                if (watcher.mic != port.mic || watcher.publisher || !watcher.source)
                    continue;
                if (watcher.send(bytes)) {
                    watcher.lastSent = now;
                    ++counted.forwarded;
                } else {
                    ++counted.dropped;
                }
            }
            break;
        case Kind::KeyframeRequest:
            // A holder asking for a keyframe is ignored.
            if (!port.publisher)
                askKeyframe(port.mic, now, counted);
            break;
        case Kind::Welcome:
        case Kind::Keepalive:
            break;
        }
    }
    const std::lock_guard lock(m_countersMutex);
    m_counters.forwarded += counted.forwarded;
    m_counters.dropped += counted.dropped;
    m_counters.malformed += counted.malformed;
    m_counters.strangers += counted.strangers;
}

void MediaRelay::housekeeping(Clock::time_point now)
{
    // With the default 5 s of silence, a source last heard at 10.0 s is forgotten on the first
    // pass after 15.0 s. Forwarded media moves lastSent, so a busy watcher gets no keepalives,
    // while a holder's port gets one about every second.
    for (Port& port : m_ports) {
        if (!port.source)
            continue;
        if (now - port.lastHeard > m_silence) {
            port.source.reset(); // forgotten: the port waits for a hello again
            continue;
        }
        if (now - port.lastSent >= KeepaliveEvery && port.send(Kind::Keepalive))
            port.lastSent = now;
    }
}

void MediaRelay::close(Port& port)
{
    // Bye goes out only if the port has a source. The socket leaves epoll before it is closed, and
    // fd -1 marks the port as closed.
    port.send(Kind::Bye);
    epoll_ctl(m_epoll, EPOLL_CTL_DEL, port.fd, nullptr);
    ::close(port.fd);
    port.fd = -1;
}
