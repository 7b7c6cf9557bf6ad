#include "TestSupport.h"
#include "UdpSocket.h"
#include "UncountedSink.h"
#include "VeltrixSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <enet/enet.h>

#include <atomic>
#include <cstring>
#include <thread>

#include <dlfcn.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using TestSupport::waitUntil;

// A session with its caller's reference, released at the end of the test.
struct Session
{
    explicit Session(net::PeerSettings settings = {}) : socket(new UdpSocket(settings))
    {
        socket->AddRef();
    }
    ~Session()
    {
        if (socket)
            socket->Release();
    }
    UdpSocket* operator->() const { return socket; }
    UdpSocket* socket;
};

class Veltrix : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(server.started); }

    // Connects the session to the server and returns the server's side of it.
    net::ConnectionId connect(Session& session, RecordingSink& sink)
    {
        EXPECT_EQ(session->SetSink(&sink), 1);
        EXPECT_EQ(session->Connect("127.0.0.1", server.port()), 1);
        EXPECT_TRUE(waitUntil([&] { return sink.count(SinkEvent::Connect) == 1; }));
        EXPECT_EQ(sink.events.back().value, 0);
        auto incoming = server.next();
        EXPECT_TRUE(incoming && incoming->data[0] == net::PacketId::NewIncoming);
        return incoming ? incoming->connection : 0;
    }

    TestServer server;
};

TEST_F(Veltrix, ConnectsAndExchangesMessagesOnTheCallersThread)
{
    RecordingSink sink; // outlives the session, which holds a reference to it
    Session session;
    const net::ConnectionId client = connect(session, sink);

    EXPECT_EQ(session->Send("hello", 5), 1);
    auto message = server.next();
    ASSERT_TRUE(message);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(message->data.data()),
                         static_cast<int>(message->data.size())),
              QByteArray("\x85hello"));

    ASSERT_TRUE(server.send(client, "world"));
    ASSERT_TRUE(waitUntil([&] { return sink.count(SinkEvent::Receive) == 1; }));
    const SinkEvent& received = sink.events.back();
    EXPECT_EQ(received.data, QByteArray("world"));
    EXPECT_EQ(received.value, 5);
    EXPECT_EQ(received.session, session.socket);
    for (const SinkEvent& e : sink.events)
        EXPECT_TRUE(e.onMainThread);
    EXPECT_NE(session->dispatcher(), nullptr);
    EXPECT_EQ(session->dispatcher()->thread(), QThread::currentThread());
}

TEST_F(Veltrix, MessageSizeLimits)
{
    RecordingSink sink; // outlives the session, which holds a reference to it
    Session session;
    const net::ConnectionId client = connect(session, sink);

    QByteArray largest(IVeltrix::MaxPayload, '\0');
    for (int i = 0; i < largest.size(); ++i)
        largest[i] = static_cast<char>(i * 31 + 7);
    EXPECT_EQ(session->Send(largest.constData(), largest.size()), 1);
    EXPECT_EQ(session->Send(largest.constData(), largest.size() + 1), 0);
    // Only the low 16 bits of the length count.
    EXPECT_EQ(session->Send("abcdef", 0x10000 + 3), 1);
    // An empty payload goes out as the single identifier byte.
    EXPECT_EQ(session->Send(nullptr, 0), 1);

    auto first = server.next();
    ASSERT_TRUE(first);
    ASSERT_EQ(first->data.size(), 10240u);
    EXPECT_EQ(first->data[0], net::PacketId::MessageUser);
    EXPECT_EQ(0, std::memcmp(first->data.data() + 1, largest.constData(), largest.size()));
    auto second = server.next();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->data, (std::vector<uint8_t>{133, 'a', 'b', 'c'}));
    auto third = server.next();
    ASSERT_TRUE(third);
    EXPECT_EQ(third->data, std::vector<uint8_t>{133});

    // An incoming identifier with no payload is not delivered; the message
    // after it (same ordered channel) is.
    const uint8_t bare = net::PacketId::MessageUser;
    ASSERT_TRUE(server.peer.Send(&bare, 1, client));
    ASSERT_TRUE(server.send(client, largest));
    ASSERT_TRUE(waitUntil([&] { return sink.count(SinkEvent::Receive) >= 1; }));
    QCoreApplication::processEvents();
    ASSERT_EQ(sink.count(SinkEvent::Receive), 1u);
    EXPECT_EQ(sink.events.back().data, largest);
}

TEST_F(Veltrix, SendOnAClosedSessionIsRefused)
{
    Session session;
    EXPECT_EQ(session->Send("x", 1), 0);
}

TEST_F(Veltrix, ClosedPortReportsAFailedAttempt)
{
    // A port that was just free: nothing answers there.
    const int probe = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    socklen_t size = sizeof address;
    ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &size);
    ::close(probe);

    RecordingSink sink; // outlives the session, which holds a reference to it
    Session session;
    session->SetSink(&sink);
    QElapsedTimer clock;
    clock.start();
    ASSERT_EQ(session->Connect("127.0.0.1", ntohs(address.sin_port)), 1);
    ASSERT_TRUE(waitUntil([&] { return !sink.events.empty(); }, 45000));
    const qint64 elapsed = clock.elapsed();
    EXPECT_GE(elapsed, 4000); // three attempts, 1500 ms apart
    ASSERT_EQ(sink.events.size(), 1u);
    EXPECT_EQ(sink.events[0].kind, SinkEvent::Connect);
    EXPECT_EQ(sink.events[0].value, 1);
    // The session is already closed.
    EXPECT_EQ(session->Send("x", 1), 0);
    EXPECT_EQ(session->Close(1), 0);
    EXPECT_EQ(sink.events.size(), 1u);
}

TEST_F(Veltrix, UnresolvableHostReportsAFailedAttempt)
{
    RecordingSink sink; // outlives the session, which holds a reference to it
    Session session;
    session->SetSink(&sink);
    ASSERT_EQ(session->Connect("", 7400), 1);
    ASSERT_TRUE(waitUntil([&] { return !sink.events.empty(); }));
    EXPECT_EQ(sink.events[0].kind, SinkEvent::Connect);
    EXPECT_EQ(sink.events[0].value, 1);
}

TEST_F(Veltrix, ConnectWhileConnectedEndsTheOldSessionSilently)
{
    TestServer second;
    ASSERT_TRUE(second.started);
    RecordingSink sink; // outlives the session, which holds a reference to it
    Session session;
    connect(session, sink);
    QObject* dispatcher = session->dispatcher();

    ASSERT_EQ(session->Connect("127.0.0.1", second.port()), 1);
    ASSERT_TRUE(waitUntil([&] { return sink.count(SinkEvent::Connect) == 2; }));
    EXPECT_EQ(sink.count(SinkEvent::Close), 0u);
    EXPECT_EQ(sink.events.back().value, 0);
    EXPECT_EQ(session->dispatcher(), dispatcher); // the same hidden dispatcher
    // The first server heard the old session close.
    auto notice = server.next();
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->data[0], net::PacketId::DisconnectNotice);
    auto incoming = second.next();
    ASSERT_TRUE(incoming);
    EXPECT_EQ(incoming->data[0], net::PacketId::NewIncoming);
}

TEST_F(Veltrix, CloseNotifiesOnlyAnOpenSession)
{
    RecordingSink sink; // outlives the session, which holds a reference to it
    Session session;
    session->SetSink(&sink);
    EXPECT_EQ(session->Close(1), 0);
    EXPECT_TRUE(sink.events.empty());

    connect(session, sink);
    EXPECT_EQ(session->Close(1), 1);
    ASSERT_EQ(sink.events.size(), 2u);
    EXPECT_EQ(sink.events[1].kind, SinkEvent::Close);
    EXPECT_EQ(sink.events[1].value, 0);
    EXPECT_EQ(session->Close(1), 0);
    EXPECT_EQ(sink.events.size(), 2u);
}

TEST_F(Veltrix, ServerNoticeSetsTheFlagUntilClose)
{
    RecordingSink sink; // outlives the session, which holds a reference to it
    Session session;
    const net::ConnectionId client = connect(session, sink);

    server.peer.CloseConnection(client, true);
    ASSERT_TRUE(waitUntil([&] { return sink.count(SinkEvent::Close) == 1; }));
    EXPECT_EQ(sink.events.back().value, 1);
    // Nothing follows a disconnect on the transport; a later loss is fed in.
    auto lost = std::make_unique<net::Packet>();
    lost->data = {net::PacketId::ConnectionLost};
    session->HandlePacket(std::move(lost));
    EXPECT_EQ(sink.events.back().kind, SinkEvent::Close);
    EXPECT_EQ(sink.events.back().value, 1);

    EXPECT_EQ(session->Close(1), 1); // still holds the peer: reports the flag once more
    EXPECT_EQ(sink.events.back().value, 1);
    auto lostAgain = std::make_unique<net::Packet>();
    lostAgain->data = {net::PacketId::ConnectionLost};
    session->HandlePacket(std::move(lostAgain));
    EXPECT_EQ(sink.events.back().value, 0);
}

// A raw ENet server that can die without a word, as a killed process would.
class SilentServer
{
public:
    SilentServer()
    {
        ENetAddress address{};
        enet_address_set_host_ip(&address, "127.0.0.1");
        m_host = enet_host_create(&address, 4, 1, 0, 0);
        ENetAddress bound{};
        if (m_host)
            enet_socket_get_address(m_host->socket, &bound);
        port = bound.port;
        m_thread = std::thread([this] {
            while (m_running) {
                ENetEvent event;
                if (enet_host_service(m_host, &event, 5) > 0 &&
                    event.type == ENET_EVENT_TYPE_CONNECT)
                    connected = true;
                if (event.type == ENET_EVENT_TYPE_RECEIVE)
                    enet_packet_destroy(event.packet);
            }
        });
    }
    ~SilentServer() { kill(); }
    void kill()
    {
        m_running = false;
        if (m_thread.joinable())
            m_thread.join();
        if (m_host)
            enet_host_destroy(m_host); // resets its peers and sends nothing
        m_host = nullptr;
    }
    uint16_t port = 0;
    std::atomic<bool> connected{false};

private:
    ENetHost* m_host = nullptr;
    std::atomic<bool> m_running{true};
    std::thread m_thread;
};

TEST_F(Veltrix, KilledServerIsReportedAsALoss)
{
    net::PeerSettings quick;
    quick.timeoutMs = 1500; // shipped: 45000 ms
    RecordingSink sink;
    Session session(quick);
    SilentServer dying;
    session->SetSink(&sink);
    ASSERT_EQ(session->Connect("127.0.0.1", dying.port), 1);
    ASSERT_TRUE(waitUntil([&] { return sink.count(SinkEvent::Connect) == 1; }));
    EXPECT_EQ(sink.events.back().value, 0);
    dying.kill();
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(waitUntil([&] { return sink.count(SinkEvent::Close) == 1; }, 30000));
    EXPECT_EQ(sink.events.back().value, 0);
    EXPECT_GE(clock.elapsed(), 1000);
}

// Sequence number, pseudo-random body and checksum: a message that proves it
// arrived whole and in its place.
QByteArray numberedMessage(quint32 sequence)
{
    QByteArray message(IVeltrix::MaxPayload, '\0');
    quint32 state = sequence * 2654435761u + 1;
    for (int i = 8; i < message.size(); ++i) {
        state = state * 1103515245u + 12345u;
        message[i] = static_cast<char>(state >> 24);
    }
    std::memcpy(message.data(), &sequence, 4);
    const quint32 sum = qChecksum(QByteArrayView(message).sliced(8));
    std::memcpy(message.data() + 4, &sum, 4);
    return message;
}

quint32 checkedSequence(const char* data, qsizetype length)
{
    if (length != IVeltrix::MaxPayload)
        return ~0u;
    quint32 sequence;
    quint32 sum;
    std::memcpy(&sequence, data, 4);
    std::memcpy(&sum, data + 4, 4);
    if (qChecksum(QByteArrayView(data + 8, length - 8)) != sum)
        return ~0u;
    return sequence;
}

TEST_F(Veltrix, ThousandsOfLargeMessagesArriveWholeAndInOrder)
{
    constexpr quint32 Count = 3000;
    RecordingSink sink; // outlives the session, which holds a reference to it
    Session session;
    const net::ConnectionId client = connect(session, sink);

    // Client to server.
    for (quint32 i = 0; i < Count; ++i) {
        const QByteArray message = numberedMessage(i);
        ASSERT_EQ(session->Send(message.constData(), message.size()), 1);
    }
    for (quint32 i = 0; i < Count; ++i) {
        auto packet = server.next();
        ASSERT_TRUE(packet) << "message " << i << " missing";
        ASSERT_EQ(packet->data[0], net::PacketId::MessageUser);
        ASSERT_EQ(checkedSequence(reinterpret_cast<const char*>(packet->data.data()) + 1,
                                  static_cast<qsizetype>(packet->data.size()) - 1),
                  i);
    }

    // Server to client, through the sink.
    sink.events.clear();
    for (quint32 i = 0; i < Count; ++i)
        ASSERT_TRUE(server.send(client, numberedMessage(i)));
    ASSERT_TRUE(waitUntil([&] { return sink.count(SinkEvent::Receive) == Count; }, 60000))
        << sink.count(SinkEvent::Receive) << " of " << Count;
    for (quint32 i = 0; i < Count; ++i) {
        const SinkEvent& e = sink.events[i];
        ASSERT_EQ(checkedSequence(e.data.constData(), e.data.size()), i);
    }
}

TEST_F(Veltrix, SinkManagement)
{
    RecordingSink first;
    RecordingSink second;
    RecordingSink later;
    Session session;
    EXPECT_EQ(session->SetSink(&first), 1);
    EXPECT_EQ(first.references, 1);
    EXPECT_EQ(session->SetSink(&second), 1);
    EXPECT_EQ(first.references, 0);
    EXPECT_EQ(session->SetSink(nullptr), 0);
    EXPECT_EQ(second.references, 0);
    NotASink other;
    EXPECT_EQ(session->SetSink(&other), 0);

    // A sink taken away hears nothing more, and nothing breaks without one.
    ASSERT_EQ(session->SetSink(&first), 1);
    ASSERT_EQ(session->Connect("127.0.0.1", server.port()), 1);
    auto incoming = server.next();
    ASSERT_TRUE(incoming);
    ASSERT_TRUE(waitUntil([&] { return first.count(SinkEvent::Connect) == 1; }));
    EXPECT_EQ(session->SetSink(nullptr), 0);
    ASSERT_TRUE(server.send(incoming->connection, "unheard"));
    // A sink set afterwards hears the next message; by then the first one
    // was handled too.
    ASSERT_TRUE(server.send(incoming->connection, "heard"));
    session->SetSink(&later);
    ASSERT_TRUE(
        waitUntil([&] { return !later.events.empty() && later.events.back().data == "heard"; }));
    EXPECT_EQ(first.events.size(), 1u) << "only the connection, before it was taken away";
    EXPECT_TRUE(second.events.empty());
}

TEST_F(Veltrix, ReleaseToZeroDestroysTheSession)
{
    auto* socket = new UdpSocket();
    EXPECT_EQ(socket->AddRef(), 1);
    RecordingSink sink;
    socket->SetSink(&sink);
    ASSERT_EQ(socket->Connect("127.0.0.1", server.port()), 1);
    ASSERT_TRUE(waitUntil([&] { return sink.count(SinkEvent::Connect) == 1; }));
    ASSERT_TRUE(server.next()); // the new connection
    EXPECT_EQ(socket->Release(), 0);
    EXPECT_EQ(sink.references, 0); // the destroyed session let go of its sink
    EXPECT_TRUE(sink.events.size() == 1);
    auto notice = server.next();
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->data[0], net::PacketId::DisconnectNotice);
}

// A sink that ends the session from inside its own call.
class ReleasingSink final : public UncountedSink
{
public:
    int32_t OnConnect(int32_t, int32_t, IVeltrix* session) override
    {
        session->Release();
        released = true;
        return 0;
    }
    int32_t OnReceive(const void*, int32_t, IVeltrix*) override { return 0; }
    int32_t OnClose(IVeltrix*, int32_t) override { return 0; }
    bool released = false;
};

TEST_F(Veltrix, SinkMayReleaseTheSessionInsideItsCall)
{
    auto* socket = new UdpSocket();
    socket->AddRef();
    ReleasingSink sink;
    socket->SetSink(&sink);
    ASSERT_EQ(socket->Connect("127.0.0.1", server.port()), 1);
    ASSERT_TRUE(waitUntil([&] { return sink.released; }));
    // The dispatcher goes with the event loop's next turn; nothing is left running.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    auto incoming = server.next();
    ASSERT_TRUE(incoming);
    auto notice = server.next();
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->data[0], net::PacketId::DisconnectNotice);
}

TEST(VeltrixInterface, QueryInterfaceAnswersItsTwoInterfaces)
{
    auto* socket = new UdpSocket();
    socket->AddRef();
    void* object = reinterpret_cast<void*>(1);
    EXPECT_EQ(socket->QueryInterface(IUnknown::IID, &object), ComResult::Ok);
    EXPECT_EQ(object, static_cast<IVeltrix*>(socket));
    EXPECT_EQ(socket->QueryInterface(IVeltrix::IID, &object), ComResult::Ok);
    EXPECT_EQ(socket->QueryInterface(IVeltrixSink::IID, &object), ComResult::NoInterface);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(socket->QueryInterface(IVeltrix::IID, nullptr), ComResult::Pointer);
    // Two references were added by the successful queries.
    EXPECT_EQ(socket->Release(), 2);
    EXPECT_EQ(socket->Release(), 1);
    EXPECT_EQ(socket->Release(), 0);
}

TEST(VeltrixInterface, StatusAndReservedSlotsAreZero)
{
    auto* socket = new UdpSocket();
    socket->AddRef();
    IVeltrix* session = socket;
    EXPECT_EQ(session->Status1() | session->Status2() | session->Status3() | session->Status4(), 0);
    EXPECT_EQ(session->Reserved4(1, 2), 0);
    EXPECT_EQ(session->Reserved10(3, 4), 0);
    socket->Release();
}

TEST(VeltrixLibrary, LoadsByNameAndCreatesSessions)
{
    void* library = dlopen(VELTRIX_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    auto create = reinterpret_cast<CreateVeltrixFunction>(dlsym(library, CreateVeltrixName));
    ASSERT_NE(create, nullptr);
    IVeltrix* session = create();
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(session->AddRef(), 1); // created with count 0
    void* object = nullptr;
    EXPECT_EQ(session->QueryInterface(IVeltrix::IID, &object), ComResult::Ok);
    EXPECT_EQ(session->Release(), 1);
    TestServer server;
    RecordingSink sink;
    EXPECT_EQ(session->SetSink(&sink), 1);
    ASSERT_EQ(session->Connect("127.0.0.1", server.port()), 1);
    ASSERT_TRUE(waitUntil([&] { return sink.count(SinkEvent::Connect) == 1; }));
    EXPECT_EQ(sink.events[0].value, 0);
    EXPECT_EQ(session->Release(), 0);
    EXPECT_EQ(sink.references, 0);
    // The library stays loaded, as the client keeps it.
}

} // namespace
