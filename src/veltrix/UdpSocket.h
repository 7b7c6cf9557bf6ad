#pragma once

// The session object behind IVeltrix: one peer with one connection to one
// server, a receive thread that takes packets from the peer and posts them to
// a hidden dispatcher object, and the packet handler that turns them into
// sink calls on the dispatcher's thread (the thread that first called
// Connect).

#include "IVeltrix.h"
#include "net/Peer.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

class QObject;

class UdpSocket final : public IVeltrix
{
public:
    // The event type of a posted packet.
    static constexpr int PacketEventType = 1034;

    explicit UdpSocket(net::PeerSettings settings = {});
    UdpSocket(const UdpSocket&) = delete;
    UdpSocket& operator=(const UdpSocket&) = delete;

    int32_t QueryInterface(const TGuid& iid, void** object) override;
    int32_t AddRef() override;
    int32_t Release() override;

    int32_t SetSink(IUnknown* sink) override;
    int32_t Reserved4(int32_t, int32_t) override { return 0; }
    int32_t Status1() override { return m_status[0]; }
    int32_t Status2() override { return m_status[1]; }
    int32_t Status3() override { return m_status[2]; }
    int32_t Status4() override { return m_status[3]; }
    int32_t Connect(const char* host, int32_t port) override;
    int32_t Reserved10(int32_t, int32_t) override { return 0; }
    int32_t Send(const void* data, int32_t length) override;
    int32_t Close(int32_t notify) override;

    // The local IPv4 address the next Connect binds to; empty for any.
    void SetSourceAddress(std::string address) { m_sourceAddress = std::move(address); }

    // The packet handler: what the dispatcher runs for each posted packet.
    void HandlePacket(std::unique_ptr<net::Packet> packet);

    // The hidden dispatcher; nullptr before the first Connect.
    QObject* dispatcher() const { return m_dispatcher; }

private:
    ~UdpSocket();
    void receiveLoop(net::Peer* peer);
    void dispatch(const uint8_t* bytes, size_t length);

    net::PeerSettings m_settings;
    std::string m_sourceAddress;
    std::atomic<int32_t> m_refCount{0};
    int32_t m_closedByServer = 0;
    std::array<uint8_t, net::Peer::MaximumPacketSize> m_sendBuffer{};
    IVeltrixSink* m_sink = nullptr;
    std::atomic<bool> m_running{false};
    std::thread m_receiveThread;
    std::unique_ptr<net::Peer> m_peer;
    int32_t m_status[4]{};
    QObject* m_dispatcher = nullptr;
};
