#pragma once

// A recording IVeltrixSink and a server Peer on 127.0.0.1 for the socket
// library's tests.

#include "IVeltrix.h"
#include "net/Peer.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QThread>

#include <chrono>
#include <memory>
#include <vector>

struct SinkEvent
{
    enum Kind
    {
        Connect,
        Receive,
        Close
    } kind;
    int32_t value = 0; // OnConnect result, OnClose flag
    QByteArray data;
    bool onMainThread = false;
    IVeltrix* session = nullptr;
};

class RecordingSink final : public IVeltrixSink
{
public:
    int32_t QueryInterface(const TGuid& iid, void** object) override
    {
        if (iid == IUnknown::IID || iid == IVeltrixSink::IID) {
            *object = static_cast<IVeltrixSink*>(this);
            AddRef();
            return ComResult::Ok;
        }
        *object = nullptr;
        return ComResult::NoInterface;
    }
    int32_t AddRef() override { return ++references; }
    int32_t Release() override { return --references; }

    int32_t OnConnect(int32_t result, int32_t, IVeltrix* session) override
    {
        record({SinkEvent::Connect, result, {}, false, session});
        return 0;
    }
    int32_t OnReceive(const void* data, int32_t length, IVeltrix* session) override
    {
        record({SinkEvent::Receive, length, QByteArray(static_cast<const char*>(data), length),
                false, session});
        return 0;
    }
    int32_t OnClose(IVeltrix* session, int32_t closedByServer) override
    {
        record({SinkEvent::Close, closedByServer, {}, false, session});
        return 0;
    }

    size_t count(SinkEvent::Kind kind) const
    {
        size_t n = 0;
        for (const SinkEvent& e : events)
            n += e.kind == kind;
        return n;
    }

    std::vector<SinkEvent> events;
    int references = 0;

private:
    void record(SinkEvent event)
    {
        event.onMainThread = QThread::currentThread() == qApp->thread();
        events.push_back(std::move(event));
    }
};

// An object that answers IUnknown only.
class NotASink final : public IUnknown
{
public:
    int32_t QueryInterface(const TGuid& iid, void** object) override
    {
        *object = iid == IUnknown::IID ? this : nullptr;
        return *object ? ComResult::Ok : ComResult::NoInterface;
    }
    int32_t AddRef() override { return 1; }
    int32_t Release() override { return 1; }
};

// A server peer on 127.0.0.1 with a chosen port, driven by the test thread.
class TestServer
{
public:
    explicit TestServer(net::PeerSettings settings = {}) : peer(settings)
    {
        started = peer.Startup(8, "127.0.0.1", 0);
    }
    uint16_t port() const { return peer.LocalPort(); }

    // The next packet, waiting up to the limit.
    std::unique_ptr<net::Packet> next(std::chrono::milliseconds limit = std::chrono::seconds(10))
    {
        return peer.Receive(limit);
    }

    // Sends an application message: 133 followed by the payload.
    bool send(net::ConnectionId to, const QByteArray& payload)
    {
        QByteArray bytes(1, char(net::PacketId::MessageUser));
        bytes += payload;
        return peer.Send(bytes.constData(), static_cast<size_t>(bytes.size()), to);
    }

    net::Peer peer;
    bool started = false;
};
