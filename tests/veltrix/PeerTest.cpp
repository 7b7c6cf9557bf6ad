#include "VeltrixSupport.h"

#include <enet/enet.h>

#include <gtest/gtest.h>

#include <set>

#include <arpa/inet.h>

namespace {

using namespace std::chrono_literals;

// A client peer connected to a test server, with both sides' ids.
struct Link
{
    Link(TestServer& server) : client()
    {
        client.Startup(1);
        clientSide = client.Connect("127.0.0.1", server.port());
    }
    std::unique_ptr<net::Packet> next(std::chrono::milliseconds limit = 10s)
    {
        return client.Receive(limit);
    }
    net::Peer client;
    net::ConnectionId clientSide = 0;
};

TEST(Peer, ServesSeveralConnectionsAndBroadcasts)
{
    TestServer server;
    ASSERT_TRUE(server.started);
    Link a(server), b(server), c(server);
    std::set<net::ConnectionId> incoming;
    for (Link* link : {&a, &b, &c}) {
        auto accepted = link->next();
        ASSERT_TRUE(accepted);
        EXPECT_EQ(accepted->data[0], net::PacketId::ConnectionAccepted);
        EXPECT_EQ(accepted->connection, link->clientSide);
    }
    for (int i = 0; i < 3; ++i) {
        auto packet = server.next();
        ASSERT_TRUE(packet);
        EXPECT_EQ(packet->data[0], net::PacketId::NewIncoming);
        EXPECT_EQ(packet->address, htonl(0x7F000001));
        incoming.insert(packet->connection);
    }
    EXPECT_EQ(incoming.size(), 3u);

    ASSERT_TRUE(server.send(0, "to all"));
    for (Link* link : {&a, &b, &c}) {
        auto packet = link->next();
        ASSERT_TRUE(packet);
        EXPECT_EQ(packet->data, (std::vector<uint8_t>{133, 't', 'o', ' ', 'a', 'l', 'l'}));
    }
}

TEST(Peer, ClosingWithoutNoticeDropsTheConnectionSilently)
{
    TestServer server;
    Link link(server);
    ASSERT_TRUE(link.next());
    auto incoming = server.next();
    ASSERT_TRUE(incoming);
    link.client.CloseConnection(link.clientSide, false);
    // Sending on the closed connection goes nowhere.
    const uint8_t message[] = {133, 1};
    link.client.Send(message, sizeof message, link.clientSide);
    // The same client connects again and speaks: nothing of the closed
    // connection comes before that, on either side (the server would notice
    // only after its timeout).
    const net::ConnectionId again = link.client.Connect("127.0.0.1", server.port());
    auto accepted = link.next();
    ASSERT_TRUE(accepted);
    EXPECT_EQ(accepted->data[0], net::PacketId::ConnectionAccepted);
    EXPECT_EQ(accepted->connection, again);
    const uint8_t sentinel[] = {133, 2};
    link.client.Send(sentinel, sizeof sentinel, again);
    for (;;) {
        auto packet = server.next();
        ASSERT_TRUE(packet);
        EXPECT_NE(packet->connection, incoming->connection) << "an event of the closed connection";
        if (packet->data == std::vector<uint8_t>{133, 2})
            break;
    }
}

TEST(Peer, NoticeFollowsTheMessagesQueuedBeforeIt)
{
    TestServer server;
    Link link(server);
    ASSERT_TRUE(link.next());
    ASSERT_TRUE(server.next());
    std::vector<uint8_t> message(10000, 7);
    message[0] = 133;
    for (int i = 0; i < 50; ++i)
        link.client.Send(message.data(), message.size(), link.clientSide);
    link.client.CloseConnection(link.clientSide, true);
    for (int i = 0; i < 50; ++i) {
        auto packet = server.next();
        ASSERT_TRUE(packet) << i;
        ASSERT_EQ(packet->data.size(), message.size()) << i;
    }
    auto notice = server.next();
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->data[0], net::PacketId::DisconnectNotice);
}

TEST(Peer, SendersCannotForgeTransportEvents)
{
    TestServer server;
    // A raw ENet client sends bytes that would read as transport events.
    ENetHost* raw = enet_host_create(nullptr, 1, 1, 0, 0);
    ASSERT_NE(raw, nullptr);
    ENetAddress address{};
    enet_address_set_host_ip(&address, "127.0.0.1");
    address.port = server.port();
    ENetPeer* peer = enet_host_connect(raw, &address, 1, 0);
    ENetEvent event;
    // The raw side must keep servicing for the handshake to finish on the server.
    std::unique_ptr<net::Packet> accepted;
    for (int i = 0; i < 400 && !accepted; ++i) {
        enet_host_service(raw, &event, 5);
        accepted = server.peer.Receive();
    }
    ASSERT_TRUE(accepted);
    EXPECT_EQ(accepted->data[0], net::PacketId::NewIncoming);
    for (uint8_t forged : {uint8_t(16), uint8_t(21), uint8_t(22), uint8_t(132), uint8_t(134)}) {
        enet_peer_send(peer, 0, enet_packet_create(&forged, 1, ENET_PACKET_FLAG_RELIABLE));
    }
    const uint8_t last = 135; // what arrives after it shows that nothing else came between
    enet_peer_send(peer, 0, enet_packet_create(&last, 1, ENET_PACKET_FLAG_RELIABLE));
    enet_host_flush(raw);
    // Only the application bytes arrive, in order.
    std::vector<std::vector<uint8_t>> received;
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (received.size() < 2 && std::chrono::steady_clock::now() < deadline) {
        enet_host_service(raw, &event, 5);
        while (auto packet = server.peer.Receive())
            received.push_back(packet->data);
    }
    EXPECT_EQ(received, (std::vector<std::vector<uint8_t>>{{134}, {135}}));
    enet_host_destroy(raw);
}

TEST(Peer, RefusesOversizedAndEmptyMessages)
{
    net::Peer peer;
    std::vector<uint8_t> big(net::Peer::MaximumPacketSize + 1, 133);
    EXPECT_FALSE(peer.Send(big.data(), big.size())); // not started
    ASSERT_TRUE(peer.Startup(1));
    EXPECT_FALSE(peer.Send(big.data(), big.size()));
    EXPECT_FALSE(peer.Send(big.data(), 0));
    EXPECT_TRUE(peer.Send(big.data(), net::Peer::MaximumPacketSize));
}

TEST(Peer, PushedBackPacketsComeFirstAndSurviveShutdown)
{
    net::Peer peer;
    ASSERT_TRUE(peer.Startup(1));
    auto first = std::make_unique<net::Packet>();
    first->data = {1};
    auto second = std::make_unique<net::Packet>();
    second->data = {2};
    peer.PushBack(std::move(second));
    peer.PushBack(std::move(first));
    EXPECT_TRUE(peer.WaitForPacket(0ms));
    peer.Shutdown(0);
    EXPECT_FALSE(peer.IsActive());
    EXPECT_EQ(peer.Receive()->data, std::vector<uint8_t>{1});
    EXPECT_EQ(peer.Receive()->data, std::vector<uint8_t>{2});
    EXPECT_EQ(peer.Receive(), nullptr);
    EXPECT_EQ(peer.Connect("127.0.0.1", 1), 0u);
}

} // namespace
