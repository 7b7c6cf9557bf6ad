#pragma once

// The event bus between processes sharing a store: Redis pub/sub over
// hiredis, one channel. A listening thread keeps a subscription and hands
// every well-formed event of another process to the receiver (on that
// thread); malformed messages are dropped and counted. A lost Redis is
// logged and reconnected with back-off; once back, the reconnected callback
// runs so the process can publish again what the others need. Publishing
// only queues the event (a bounded queue) for a thread of its own, so a
// slow or dead Redis never holds up a room. Events published while Redis is
// away are lost (money is in the store).

#include "PlatformEvents.h"

#include <QString>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

struct redisContext;

class PlatformBus
{
public:
    using Receiver = std::function<void(const PlatformEvents::Message&)>;
    using Reconnected = std::function<void()>;

    // self names this process in what it publishes.
    PlatformBus(QString self, Receiver receiver, Reconnected reconnected);
    ~PlatformBus();
    PlatformBus(const PlatformBus&) = delete;
    PlatformBus& operator=(const PlatformBus&) = delete;

    // Starts listening to Redis at "host:port"; false for an address that
    // is not one. An unreachable Redis is not an error: it is tried again.
    bool start(const QString& address, QString* error);
    void stop();

    // Any thread; dropped (and counted) while Redis cannot be reached or
    // when MostQueued wait already.
    void publish(const PlatformEvents::Event& event);
    static constexpr size_t MostQueued = 10000;

    const QString& self() const { return m_self; }
    uint64_t malformedCount() const { return m_malformed; }
    uint64_t droppedCount() const { return m_dropped; }
    bool connected() const { return m_connected; }

    // "host:port" as its parts; nullopt when it is not such an address.
    static std::optional<std::pair<QString, uint16_t>> parseAddress(const QString& address);

private:
    void listen();
    void sendQueued();
    // The publishing connection, made when there is none; nullptr while Redis is away.
    redisContext* publisher();
    void deliver(const QByteArray& payload);
    // Sleeps up to the back-off, less when stopping.
    void pause(int milliseconds);

    const QString m_self;
    Receiver m_receiver;
    Reconnected m_reconnected;
    QByteArray m_host;
    uint16_t m_port = 0;

    std::atomic<bool> m_stopping{false};
    std::atomic<bool> m_connected{false};
    std::atomic<uint64_t> m_malformed{0};
    std::atomic<uint64_t> m_dropped{0};
    std::mutex m_listenMutex;
    std::condition_variable m_wake;
    int m_listenSocket = -1;
    std::thread m_listener;

    std::mutex m_queueMutex;
    std::condition_variable m_queued;
    std::deque<QByteArray> m_queue;
    std::thread m_sender;
    redisContext* m_publisher = nullptr; // the sender thread's
    int64_t m_nextPublishAttemptMs = 0;
};
