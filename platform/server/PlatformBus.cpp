/*
 * Links the process to one Redis pub/sub channel through two threads. listen keeps a subscribing
 * connection, reconnecting with doubling back-off, and passes each payload to deliver, which
 * decodes it and drops this process's own messages. publish only queues encoded events, up to
 * MostQueued, and sendQueued sends them on a separate connection that is remade at most once a
 * second. stop sets m_stopping, shuts the listener's socket to end a blocked read, wakes and joins
 * both threads, and only then frees the publishing connection.
 */
#include "PlatformBus.h"

#include <QDateTime>
#include <QDebug>

#include <hiredis/hiredis.h>

#include <cerrno>

#include <sys/socket.h>

namespace {

// The back-off runs 100, 200, 400, 800, 1600, 3200 ms, then stays at the 5000 ms cap.
constexpr int FirstBackOffMs = 100;
constexpr int LongestBackOffMs = 5000;
// How often a publisher without a connection tries to make one.
constexpr int64_t PublishRetryMs = 1000;

// Lets Reply free hiredis reply objects with freeReplyObject.
struct ReplyDone
{
    void operator()(void* reply) const { freeReplyObject(reply); }
};
using Reply = std::unique_ptr<redisReply, ReplyDone>;

// Wall-clock milliseconds, used only to space out publish connection attempts.
int64_t nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

} // namespace

PlatformBus::PlatformBus(QString self, Receiver receiver, Reconnected reconnected)
    : m_self(std::move(self)), m_receiver(std::move(receiver)),
      m_reconnected(std::move(reconnected))
{
}

PlatformBus::~PlatformBus()
{
    stop();
}

std::optional<std::pair<QString, uint16_t>> PlatformBus::parseAddress(const QString& address)
{
    const qsizetype colon = address.lastIndexOf(u':');
    if (colon <= 0)
        return std::nullopt;
    bool ok = false;
    const uint port = address.mid(colon + 1).toUInt(&ok);
    if (!ok || port == 0 || port > 0xFFFF)
        return std::nullopt;
    return std::pair{address.left(colon), static_cast<uint16_t>(port)};
}

bool PlatformBus::start(const QString& address, QString* error)
{
    const auto parts = parseAddress(address);
    if (!parts) {
        *error = QStringLiteral("the Redis address must read like 127.0.0.1:6379");
        return false;
    }
    m_host = parts->first.toUtf8();
    m_port = parts->second;
    // Cleared before the threads start, since both of them loop until it is set.
    m_stopping = false;
    m_listener = std::thread([this] { listen(); });
    m_sender = std::thread([this] { sendQueued(); });
    return true;
}

void PlatformBus::stop()
{
    m_stopping = true;
    {
        const std::lock_guard lock(m_listenMutex);
        // Ends a read the listener is blocked in.
        if (m_listenSocket >= 0)
            ::shutdown(m_listenSocket, SHUT_RDWR);
    }
    m_wake.notify_all();
    if (m_listener.joinable())
        m_listener.join();
    {
        // Notifying under the queue mutex means the sender is either about to test the predicate,
        // where it sees m_stopping, or already waiting, so it cannot miss the wake.
        const std::lock_guard lock(m_queueMutex);
        m_queued.notify_all();
    }
    if (m_sender.joinable())
        m_sender.join();
    // Freed only after the sender has joined, because only the sender uses this connection.
    if (m_publisher)
        redisFree(m_publisher);
    m_publisher = nullptr;
}

void PlatformBus::pause(int milliseconds)
{
    std::unique_lock lock(m_listenMutex);
    // The wait ends early once stop sets m_stopping and notifies.
    m_wake.wait_for(lock, std::chrono::milliseconds(milliseconds),
                    [this] { return m_stopping.load(); });
}

void PlatformBus::listen()
{
    int backOffMs = FirstBackOffMs;
    bool everConnected = false;
    bool toldDown = false;
    while (!m_stopping) {
        redisContext* context = redisConnectWithTimeout(m_host.constData(), m_port, {1, 0});
        Reply subscribed;
        if (context && !context->err) {
            {
                // stop() can end a subscription that hangs from here on.
                const std::lock_guard lock(m_listenMutex);
                // The socket is recorded before SUBSCRIBE is sent, so stop can break a subscribe
                // that hangs.
                m_listenSocket = context->fd;
            }
            redisEnableKeepAlive(context);
            // Two seconds for the subscribe reply; once subscribed, a timeout of 0 removes the
            // limit on reads.
            redisSetTimeout(context, {2, 0});
            subscribed.reset(static_cast<redisReply*>(
                redisCommand(context, "SUBSCRIBE %s", PlatformEvents::Channel)));
            // Subscribed, the listener waits for messages however long they take.
            if (subscribed)
                redisSetTimeout(context, {0, 0});
        }
        if (!subscribed || subscribed->type != REDIS_REPLY_ARRAY) {
            // A failure is logged only once per outage; toldDown holds the message back until a
            // connection succeeds.
            if (!toldDown) {
                qWarning().noquote()
                    << "bus: cannot reach Redis at" << m_host << m_port
                    << (context && context->err ? context->errstr : "") << "; trying again";
                toldDown = true;
            }
            {
                const std::lock_guard lock(m_listenMutex);
                m_listenSocket = -1;
            }
            if (context)
                redisFree(context);
            pause(backOffMs);
            backOffMs = std::min(backOffMs * 2, LongestBackOffMs);
            continue;
        }
        // If stop ran before m_listenSocket was set, it could not shut the socket, so the listener
        // does it here and the read below ends at once.
        if (m_stopping) // stop() may have come before the socket was known
            ::shutdown(context->fd, SHUT_RDWR);
        m_connected = true;
        backOffMs = FirstBackOffMs;
        if (everConnected || toldDown)
            qInfo().noquote() << "bus: connected to Redis again";
        everConnected = true;
        toldDown = false;
        // Called from the listener thread after every successful subscribe, the first one
        // included.
        if (m_reconnected)
            m_reconnected();
        void* reply = nullptr;
        // m_stopping is checked only between messages; a blocked read ends through stop's shutdown
        // or a connection error.
        while (!m_stopping && redisGetReply(context, &reply) == REDIS_OK) {
            // Reply frees each message once it has been handled.
            const Reply message(static_cast<redisReply*>(reply));
            // ["message", channel, payload]
            if (message && message->type == REDIS_REPLY_ARRAY && message->elements == 3 &&
                message->element[2]->type == REDIS_REPLY_STRING)
                deliver(QByteArray(message->element[2]->str,
                                   static_cast<qsizetype>(message->element[2]->len)));
        }
        m_connected = false;
        {
            const std::lock_guard lock(m_listenMutex);
            m_listenSocket = -1;
        }
        redisFree(context);
        // backOffMs was reset on success, so the first reconnect after a loss waits 100 ms.
        if (!m_stopping) {
            qWarning().noquote() << "bus: lost Redis; reconnecting";
            toldDown = true;
            pause(backOffMs);
        }
    }
}

void PlatformBus::deliver(const QByteArray& payload)
{
    std::optional<PlatformEvents::Message> message = PlatformEvents::decode(payload);
    if (!message) {
        const uint64_t count = ++m_malformed;
        qWarning().noquote() << "bus: dropped a malformed message (" << count << "so far)";
        return;
    }
    // The subscription also receives this process's own publishes; m_self filters them out.
    if (message->from != m_self && m_receiver)
        m_receiver(*message);
}

void PlatformBus::publish(const PlatformEvents::Event& event)
{
    // The event is encoded on the caller's thread, before the queue lock is taken.
    QByteArray payload = PlatformEvents::encode({m_self, event});
    const std::lock_guard lock(m_queueMutex);
    // A full queue drops the event and counts it, so publish never blocks its caller.
    if (m_queue.size() >= MostQueued) {
        ++m_dropped;
        return;
    }
    m_queue.push_back(std::move(payload));
    m_queued.notify_one();
}

redisContext* PlatformBus::publisher()
{
    if (m_publisher)
        return m_publisher;
    // Without Redis, an attempt a second at most.
    const int64_t now = nowMs();
    // If an attempt fails at 10000 ms, the next one may come at 11000 ms; events sent before then
    // are dropped.
    if (now < m_nextPublishAttemptMs)
        return nullptr;
    // A 500 ms connect timeout, then a 1 s limit on each command.
    m_publisher = redisConnectWithTimeout(m_host.constData(), m_port, {0, 500000});
    if (!m_publisher || m_publisher->err) {
        if (m_publisher)
            redisFree(m_publisher);
        m_publisher = nullptr;
        m_nextPublishAttemptMs = now + PublishRetryMs;
        return nullptr;
    }
    redisSetTimeout(m_publisher, {1, 0});
    return m_publisher;
}

void PlatformBus::sendQueued()
{
    while (true) {
        QByteArray payload;
        {
            std::unique_lock lock(m_queueMutex);
            // Stopping wins over pending payloads: whatever is still queued is abandoned.
            m_queued.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
            if (m_stopping)
                return;
            payload = std::move(m_queue.front());
            m_queue.pop_front();
        }
        // A connection that went since the last event (Redis restarted) is
        // made again once; a reply that only came late is not sent again,
        // since Redis may still carry out the first.
        bool sent = false;
        for (int attempt = 0; attempt < 2 && !sent; ++attempt) {
            redisContext* context = publisher();
            if (!context)
                break;
            const Reply published(static_cast<redisReply*>(
                redisCommand(context, "PUBLISH %s %b", PlatformEvents::Channel, payload.constData(),
                             static_cast<size_t>(payload.size()))));
            // An error reply counts as not sent, just like no reply.
            sent = published && published->type != REDIS_REPLY_ERROR;
            if (sent)
                break;
            // EOF, or an I/O error other than EAGAIN or EWOULDBLOCK (the 1 s timeout), means the
            // connection is gone and the one retry is made; a timeout means no retry.
            const bool connectionGone =
                context->err == REDIS_ERR_EOF ||
                (context->err == REDIS_ERR_IO && errno != EAGAIN && errno != EWOULDBLOCK);
            // After any failure the connection is freed, so the next event starts with a fresh
            // one.
            redisFree(m_publisher);
            m_publisher = nullptr;
            if (!connectionGone)
                break;
        }
        // Counted in m_dropped, the same as a queue overflow.
        if (!sent)
            ++m_dropped;
    }
}
