#include "UdpSocket.h"

#include "AltSignalStack.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QPointer>

#include <cstring>

namespace {

constexpr auto PacketEvent = static_cast<QEvent::Type>(UdpSocket::PacketEventType);

class PacketPostedEvent : public QEvent
{
public:
    explicit PacketPostedEvent(std::unique_ptr<net::Packet> packet)
        : QEvent(PacketEvent), m_packet(std::move(packet))
    {
    }
    std::unique_ptr<net::Packet> take() { return std::move(m_packet); }

private:
    std::unique_ptr<net::Packet> m_packet;
};

// The hidden window of a session: lives on the thread that first connected
// and hands posted packets to the session's packet handler there.
class Dispatcher : public QObject
{
public:
    explicit Dispatcher(UdpSocket* owner) : m_owner(owner)
    {
        setObjectName(QStringLiteral("Hide_Wnd"));
    }
    // Ends the dispatcher with its session. From inside its own event
    // handler (a sink released the session there) it is left to the event
    // loop, since a receiver must outlive the delivery of its event.
    void dispose()
    {
        m_owner = nullptr;
        QCoreApplication::removePostedEvents(this, PacketEvent);
        if (m_handling > 0)
            deleteLater();
        else
            delete this;
    }

protected:
    bool event(QEvent* e) override
    {
        if (e->type() != PacketEvent)
            return QObject::event(e);
        auto packet = static_cast<PacketPostedEvent*>(e)->take();
        if (m_owner) {
            ++m_handling;
            m_owner->HandlePacket(std::move(packet));
            --m_handling;
        }
        return true;
    }

private:
    UdpSocket* m_owner;
    int m_handling = 0; // nesting depth: a sink may run a nested event loop
};

} // namespace

UdpSocket::UdpSocket(net::PeerSettings settings) : m_settings(settings) {}

UdpSocket::~UdpSocket()
{
    Close(0);
    if (m_sink)
        m_sink->Release();
    if (m_dispatcher)
        static_cast<Dispatcher*>(m_dispatcher)->dispose();
}

int32_t UdpSocket::QueryInterface(const TGuid& iid, void** object)
{
    if (!object)
        return ComResult::Pointer;
    if (iid == IUnknown::IID || iid == IVeltrix::IID) {
        *object = static_cast<IVeltrix*>(this);
        AddRef();
        return ComResult::Ok;
    }
    *object = nullptr;
    return ComResult::NoInterface;
}

int32_t UdpSocket::AddRef()
{
    return ++m_refCount;
}

int32_t UdpSocket::Release()
{
    const int32_t count = --m_refCount;
    if (count == 0)
        delete this;
    return count;
}

int32_t UdpSocket::SetSink(IUnknown* sink)
{
    if (m_sink) {
        m_sink->Release();
        m_sink = nullptr;
    }
    if (!sink)
        return 0;
    void* found = nullptr;
    if (sink->QueryInterface(IVeltrixSink::IID, &found) != ComResult::Ok || !found)
        return 0;
    m_sink = static_cast<IVeltrixSink*>(found);
    return 1;
}

int32_t UdpSocket::Connect(const char* host, int32_t port)
{
    Close(0);
    m_peer = std::make_unique<net::Peer>(m_settings);
    if (!m_peer->Startup(1, m_sourceAddress))
        return 0; // the peer is released by the next Close
    if (!m_dispatcher)
        m_dispatcher = new Dispatcher(this);
    m_running = true;
    m_receiveThread = std::thread([this, peer = m_peer.get()] {
        UseAltSignalStack();
        receiveLoop(peer);
    });
    // The outcome arrives as ConnectionAccepted or ConnectionFailed.
    m_peer->Connect(host ? host : "", static_cast<uint16_t>(port));
    return 1;
}

int32_t UdpSocket::Send(const void* data, int32_t length)
{
    const auto count = static_cast<uint16_t>(length);
    if (!m_peer || !m_peer->IsActive() || count >= m_sendBuffer.size())
        return 0;
    m_sendBuffer[0] = net::PacketId::MessageUser;
    if (count > 0)
        std::memcpy(m_sendBuffer.data() + 1, data, count);
    return m_peer->Send(m_sendBuffer.data(), count + 1u) ? 1 : 0;
}

int32_t UdpSocket::Close(int32_t notify)
{
    if (!m_peer)
        return 0;
    m_running = false;
    m_peer->EndWaits(); // the receive thread stops now, not at its next poll
    if (m_receiveThread.joinable())
        m_receiveThread.join();
    if (m_dispatcher)
        QCoreApplication::removePostedEvents(m_dispatcher, PacketEvent);
    // The disconnection notice is flushed on the closing thread: the caller's
    // thread never waits for a server that is gone.
    net::ShutdownInBackground(std::move(m_peer), 500);
    if (notify && m_sink)
        m_sink->OnClose(this, m_closedByServer);
    m_closedByServer = 0;
    std::fill(std::begin(m_status), std::end(m_status), 0);
    return 1;
}

void UdpSocket::receiveLoop(net::Peer* peer)
{
    while (m_running) {
        while (m_running) {
            auto packet = peer->Receive();
            if (!packet)
                break;
            QCoreApplication::postEvent(m_dispatcher, new PacketPostedEvent(std::move(packet)));
        }
        // Wakes as soon as a packet arrives; the bound keeps the running flag polled.
        peer->WaitForPacket(std::chrono::milliseconds(10));
    }
}

void UdpSocket::HandlePacket(std::unique_ptr<net::Packet> packet)
{
    // A zero-filled copy: a packet longer than the buffer leaves it all zeros.
    uint8_t buffer[net::Peer::MaximumPacketSize] = {};
    size_t length = 0;
    if (packet && packet->data.size() <= sizeof buffer) {
        length = packet->data.size();
        std::memcpy(buffer, packet->data.data(), length);
    }
    packet.reset();

    // A sink may release the session from inside its call: keep it alive
    // until the handler is done.
    const bool counted = m_refCount > 0;
    if (counted)
        AddRef();
    dispatch(buffer, length);
    if (counted)
        Release();
}

void UdpSocket::dispatch(const uint8_t* bytes, size_t length)
{
    switch (bytes[0]) {
    case net::PacketId::ConnectionAccepted:
        if (m_sink)
            m_sink->OnConnect(0, 0, this);
        break;
    case net::PacketId::ConnectionFailed:
        Close(0);
        if (m_sink)
            m_sink->OnConnect(1, 0, this);
        break;
    case net::PacketId::DisconnectNotice:
        m_closedByServer = 1;
        if (m_sink)
            m_sink->OnClose(this, 1);
        break;
    case net::PacketId::ConnectionLost:
        if (m_sink)
            m_sink->OnClose(this, m_closedByServer);
        break;
    case net::PacketId::MessageUser:
        if (length > 1 && m_sink)
            m_sink->OnReceive(bytes + 1, static_cast<int32_t>(length - 1), this);
        break;
    default:
        break;
    }
}
