// The socket library against raw ENet on 127.0.0.1, in one run:
//  - round trip of a small message: sent on the main thread through IVeltrix,
//    echoed by a server Peer, delivered by OnReceive on the main thread; and
//    the same round trip with raw ENet calls on both sides;
//  - throughput of 10239-byte messages through IVeltrix and with raw ENet,
//    at the same limit of unacknowledged messages inside ENet.

#include "BenchRun.h"
#include "UdpSocket.h"
#include "UncountedSink.h"
#include "net/Peer.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>
#include <enet/enet.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

constexpr int SmallMessage = 32;
constexpr int LargeMessage = 10239;
constexpr int MessagesPerRound = 2000;

// A server Peer on 127.0.0.1 that echoes every message, or only counts them.
class Server
{
public:
    explicit Server(bool echo) : m_echo(echo)
    {
        m_peer.Startup(4, "127.0.0.1", 0);
        m_thread = std::thread([this] { run(); });
    }
    ~Server()
    {
        m_running = false;
        m_thread.join();
    }
    uint16_t port() const { return m_peer.LocalPort(); }
    std::atomic<uint64_t> received{0};

private:
    void run()
    {
        while (m_running) {
            m_peer.WaitForPacket(std::chrono::milliseconds(10));
            while (auto packet = m_peer.Receive()) {
                if (packet->data[0] != net::PacketId::MessageUser)
                    continue;
                if (m_echo)
                    m_peer.Send(packet->data.data(), packet->data.size(), packet->connection);
                ++received;
            }
        }
    }

    net::Peer m_peer;
    bool m_echo;
    std::atomic<bool> m_running{true};
    std::thread m_thread;
};

class CountingSink final : public UncountedSink
{
public:
    int32_t OnConnect(int32_t result, int32_t, IVeltrix*) override
    {
        connected = result == 0;
        failed = result != 0;
        return 0;
    }
    int32_t OnReceive(const void*, int32_t, IVeltrix*) override
    {
        ++received;
        return 0;
    }
    int32_t OnClose(IVeltrix*, int32_t) override { return 0; }

    bool connected = false;
    bool failed = false;
    uint64_t received = 0;
};

void waitForEvents(const std::function<bool()>& done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// A connected session; null when the connection failed.
UdpSocket* openSession(CountingSink& sink, uint16_t port, size_t inFlightLimit)
{
    net::PeerSettings settings;
    settings.inFlightLimit = inFlightLimit;
    auto* session = new UdpSocket(settings);
    session->AddRef();
    session->SetSink(&sink);
    session->Connect("127.0.0.1", port);
    waitForEvents([&] { return sink.connected || sink.failed; });
    if (sink.failed) {
        session->Release();
        return nullptr;
    }
    return session;
}

void BM_RoundTripVeltrix(benchmark::State& state)
{
    Server server(true);
    CountingSink sink;
    UdpSocket* session = openSession(sink, server.port(), net::PeerSettings{}.inFlightLimit);
    if (!session) {
        state.SkipWithError("no connection");
        return;
    }
    const std::vector<char> message(SmallMessage, 'r');
    for (auto _ : state) {
        const uint64_t before = sink.received;
        session->Send(message.data(), SmallMessage);
        waitForEvents([&] { return sink.received != before; });
    }
    session->Close(0);
    session->Release();
}
BENCHMARK(BM_RoundTripVeltrix)
    ->UseRealTime()
    ->MinTime(BenchMinTime(0.5))
    ->Repetitions(BenchRepetitions(5))
    ->ReportAggregatesOnly(true);

// Raw ENet: one host per side, the server serviced by its own thread.
class RawServer
{
public:
    explicit RawServer(bool echo) : m_echo(echo)
    {
        ENetAddress address{};
        enet_address_set_host_ip(&address, "127.0.0.1");
        m_host = enet_host_create(&address, 4, 1, 0, 0);
        m_host->maximumPacketSize = net::Peer::MaximumPacketSize;
        ENetAddress bound{};
        enet_socket_get_address(m_host->socket, &bound);
        port = bound.port;
        m_thread = std::thread([this] { run(); });
    }
    ~RawServer()
    {
        m_running = false;
        m_thread.join();
        enet_host_destroy(m_host);
    }
    uint16_t port = 0;
    std::atomic<uint64_t> received{0};

private:
    void run()
    {
        ENetEvent event;
        while (m_running) {
            if (enet_host_service(m_host, &event, 1) <= 0)
                continue;
            do {
                if (event.type != ENET_EVENT_TYPE_RECEIVE)
                    continue;
                ++received;
                if (m_echo)
                    enet_peer_send(event.peer, 0, event.packet);
                else
                    enet_packet_destroy(event.packet);
            } while (enet_host_service(m_host, &event, 0) > 0);
            enet_host_flush(m_host);
        }
    }

    ENetHost* m_host = nullptr;
    bool m_echo;
    std::atomic<bool> m_running{true};
    std::thread m_thread;
};

struct RawClient
{
    explicit RawClient(uint16_t port)
    {
        host = enet_host_create(nullptr, 1, 1, 0, 0);
        host->maximumPacketSize = net::Peer::MaximumPacketSize;
        ENetAddress address{};
        enet_address_set_host_ip(&address, "127.0.0.1");
        address.port = port;
        peer = enet_host_connect(host, &address, 1, 0);
        ENetEvent event;
        for (int i = 0; i < 500 && !connected; ++i)
            connected =
                enet_host_service(host, &event, 10) > 0 && event.type == ENET_EVENT_TYPE_CONNECT;
    }
    ~RawClient()
    {
        enet_peer_reset(peer);
        enet_host_destroy(host);
    }
    ENetHost* host;
    ENetPeer* peer;
    bool connected = false;
};

void BM_RoundTripRawEnet(benchmark::State& state)
{
    RawServer server(true);
    RawClient client(server.port);
    if (!client.connected) {
        state.SkipWithError("no connection");
        return;
    }
    const std::vector<char> message(SmallMessage + 1, 'r');
    for (auto _ : state) {
        enet_peer_send(
            client.peer, 0,
            enet_packet_create(message.data(), message.size(), ENET_PACKET_FLAG_RELIABLE));
        enet_host_flush(client.host);
        ENetEvent event;
        bool back = false;
        while (!back) {
            if (enet_host_service(client.host, &event, 1) > 0 &&
                event.type == ENET_EVENT_TYPE_RECEIVE) {
                enet_packet_destroy(event.packet);
                back = true;
            }
        }
    }
}
BENCHMARK(BM_RoundTripRawEnet)
    ->UseRealTime()
    ->MinTime(BenchMinTime(0.5))
    ->Repetitions(BenchRepetitions(5))
    ->ReportAggregatesOnly(true);

void BM_ThroughputVeltrix(benchmark::State& state)
{
    Server server(false);
    CountingSink sink;
    UdpSocket* session = openSession(sink, server.port(), static_cast<size_t>(state.range(0)));
    if (!session) {
        state.SkipWithError("no connection");
        return;
    }
    const std::vector<char> message(LargeMessage, 't');
    uint64_t target = 0;
    for (auto _ : state) {
        for (int i = 0; i < MessagesPerRound; ++i)
            session->Send(message.data(), LargeMessage);
        target += MessagesPerRound;
        while (server.received < target)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * MessagesPerRound *
                            (LargeMessage + 1));
    session->Close(0);
    session->Release();
}

int rawInFlight = 0;
void rawPacketFreed(ENetPacket*)
{
    --rawInFlight;
}

void BM_ThroughputRawEnet(benchmark::State& state)
{
    RawServer server(false);
    RawClient client(server.port);
    if (!client.connected) {
        state.SkipWithError("no connection");
        return;
    }
    const int cap = static_cast<int>(state.range(0));
    const std::vector<char> message(LargeMessage + 1, 't');
    uint64_t target = 0;
    rawInFlight = 0;
    for (auto _ : state) {
        int sent = 0;
        target += MessagesPerRound;
        ENetEvent event;
        while (sent < MessagesPerRound || server.received < target) {
            while (sent < MessagesPerRound && rawInFlight < cap) {
                ENetPacket* packet =
                    enet_packet_create(message.data(), message.size(), ENET_PACKET_FLAG_RELIABLE);
                packet->freeCallback = rawPacketFreed;
                ++rawInFlight;
                enet_peer_send(client.peer, 0, packet);
                ++sent;
            }
            enet_host_service(client.host, &event, 1);
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * MessagesPerRound *
                            (LargeMessage + 1));
}

// Limits of unacknowledged messages inside ENet to choose from.
void Caps(benchmark::internal::Benchmark* b)
{
    for (int cap : {32, 64, 128, 256, 512, 1024})
        b->Arg(cap);
    b->UseRealTime()
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(BenchRepetitions(5))
        ->ReportAggregatesOnly(true);
}
BENCHMARK(BM_ThroughputVeltrix)->Apply(Caps);
BENCHMARK(BM_ThroughputRawEnet)->Apply(Caps);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    enet_initialize();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    enet_deinitialize();
    return 0;
}
