// The media relay on loopback, talked to with plain UDP sockets: a holder's
// media reaches every watcher, a port belongs to its first source, revoked
// ports forward nothing, a silent source is forgotten, and a watcher that
// never reads slows no other.

#include "MediaRelay.h"
#include "MediaProtocol.h"
#include "TestSupport.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace MediaProtocol;

namespace {

// One end of the conversation, on 127.0.0.1.
class UdpEnd
{
public:
    explicit UdpEnd(int receiveBuffer = 0, uint32_t host = INADDR_LOOPBACK)
    {
        m_fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        if (receiveBuffer > 0)
            setsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(host);
        // Port zero is left in the address, so the kernel picks a free port. The host comes in
        // host byte order and is converted here; this is how a test can send from 127.0.0.2.
        bind(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    }
    ~UdpEnd() { ::close(m_fd); }
    UdpEnd(const UdpEnd&) = delete;
    UdpEnd& operator=(const UdpEnd&) = delete;

    void send(uint16_t port, const std::vector<uint8_t>& bytes) const
    {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        to.sin_port = htons(port);
        sendto(m_fd, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to),
               sizeof to);
    }
    // Only the kind is set and every other field keeps its default, which is enough for hello,
    // keyframe request and similar control datagrams.
    void send(uint16_t port, Kind kind) const
    {
        Datagram datagram;
        datagram.kind = kind;
        send(port, Encode(datagram));
    }
    // The next datagram other than a keepalive within timeoutMs.
    std::optional<std::vector<uint8_t>> receive(int timeoutMs = 5000) const
    {
        // Keepalives are skipped in a loop, and each poll starts a fresh timeoutMs wait. So while
        // keepalives keep arriving, the total wait can run past the timeout.
        for (;;) {
            pollfd ready{m_fd, POLLIN, 0};
            if (poll(&ready, 1, timeoutMs) <= 0)
                return std::nullopt;
            // The buffer is one byte larger than MaxDatagram, so an oversized datagram comes back
            // longer than any valid one instead of fitting exactly.
            std::vector<uint8_t> bytes(MaxDatagram + 1);
            const ssize_t size = recv(m_fd, bytes.data(), bytes.size(), 0);
            if (size < 0)
                return std::nullopt;
            bytes.resize(static_cast<size_t>(size));
            const std::optional<Datagram> datagram = Decode(bytes);
            // Bytes that fail to decode are returned as they are, so a test still sees what
            // arrived.
            if (!datagram || datagram->kind != Kind::Keepalive)
                return bytes;
        }
    }
    std::optional<Kind> receiveKind(int timeoutMs = 5000) const
    {
        const auto bytes = receive(timeoutMs);
        if (!bytes)
            return std::nullopt;
        const auto datagram = Decode(*bytes);
        return datagram ? std::optional<Kind>(datagram->kind) : std::nullopt;
    }
    // Says hello on the port; the user the welcome names, or 0.
    uint32_t hello(uint16_t port, int timeoutMs = 5000) const
    {
        send(port, Kind::Hello);
        const auto bytes = receive(timeoutMs);
        const auto datagram = bytes ? Decode(*bytes) : std::nullopt;
        return datagram && datagram->kind == Kind::Welcome ? datagram->user : 0;
    }

private:
    int m_fd = -1;
};

// The payload is `size` copies of the low byte of `frame`, and `sequence` carries the whole value.
// Frames 7 and 9 therefore differ in both the sequence and the payload bytes.
std::vector<uint8_t> videoDatagram(uint32_t frame, size_t size = 100)
{
    const std::vector<uint8_t> coded(size, static_cast<uint8_t>(frame));
    Datagram fragment;
    fragment.kind = Kind::Video;
    fragment.sequence = frame;
    fragment.count = 1;
    fragment.payload = coded;
    return Encode(fragment);
}

class Relay : public ::testing::Test
{
protected:
    // The holder's hello makes it the first source of the publishing port for user 10001. Every
    // test built on this fixture therefore starts with a holder the relay has already welcomed.
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(relay.start(&error)) << error.toStdString();
        publisherPort = relay.openPort(Mic, 10001, true);
        ASSERT_NE(publisherPort, 0);
        ASSERT_EQ(holder.hello(publisherPort), 10001u);
    }

    static constexpr MediaRelay::MicKey Mic = 1001 * 16 + 1;
    MediaRelay relay{QStringLiteral("127.0.0.1")};
    UdpEnd holder;
    uint16_t publisherPort = 0;
};

TEST_F(Relay, AHoldersMediaReachesEveryWatcherAndRequestsGoBack)
{
    UdpEnd first;
    UdpEnd second;
    const uint16_t firstPort = relay.openPort(Mic, 10002, false);
    const uint16_t secondPort = relay.openPort(Mic, 10003, false);
    ASSERT_EQ(first.hello(firstPort), 10002u);
    // The watcher's welcome makes the relay ask the holder for a keyframe.
    EXPECT_EQ(holder.receiveKind(), Kind::KeyframeRequest)
        << "a new watcher starts with a keyframe";
    ASSERT_EQ(second.hello(secondPort), 10003u); // its keyframe request comes too soon after

    const std::vector<uint8_t> frame = videoDatagram(7);
    holder.send(publisherPort, frame);
    EXPECT_EQ(first.receive(), frame);
    EXPECT_EQ(second.receive(), frame);
    std::this_thread::sleep_for(std::chrono::milliseconds(600)); // past the pacing
    first.send(firstPort, Kind::KeyframeRequest);
    EXPECT_EQ(holder.receiveKind(), Kind::KeyframeRequest);
    // What a watcher sends as media goes nowhere.
    first.send(firstPort, videoDatagram(8));
    // `receive` returns the first datagram that is not a keepalive. If the second watcher gets
    // frame 9 next, frame 8 from the watcher was never forwarded.
    holder.send(publisherPort, videoDatagram(9));
    EXPECT_EQ(second.receive(), videoDatagram(9));

    holder.send(publisherPort, std::vector<uint8_t>{'T', 'M', 9, 9});
    // The relay counts on its own, so the test polls the counter instead of reading it once.
    EXPECT_TRUE(TestSupport::waitUntil([&] { return relay.counters().malformed == 1; }));
}

// However often watchers ask, the holder is asked for a keyframe at most
// twice a second.
TEST_F(Relay, KeyframeRequestsArePaced)
{
    UdpEnd watcher;
    const uint16_t port = relay.openPort(Mic, 10002, false);
    ASSERT_EQ(watcher.hello(port), 10002u);
    ASSERT_EQ(holder.receiveKind(), Kind::KeyframeRequest) << "the hello's";
    // The clock starts after the hello's request has arrived. That request opens the pacing
    // window.
    const auto asked = MediaRelay::Clock::now();
    for (int i = 0; i < 5; ++i)
        watcher.send(port, Kind::KeyframeRequest);
    // The next request the holder gets comes no sooner than half a second on.
    EXPECT_EQ(holder.receiveKind(700), std::nullopt) << "the five went unasked";
    watcher.send(port, Kind::KeyframeRequest);
    EXPECT_EQ(holder.receiveKind(), Kind::KeyframeRequest);
    EXPECT_GE(MediaRelay::Clock::now() - asked, std::chrono::milliseconds(500));
}

TEST_F(Relay, APortIsItsFirstSourcesOnly)
{
    UdpEnd watcher;
    ASSERT_EQ(watcher.hello(relay.openPort(Mic, 10002, false)), 10002u);
    ASSERT_EQ(holder.receiveKind(), Kind::KeyframeRequest);
    UdpEnd stranger;
    // The stranger sends from another ephemeral port on the same host. Its hello and its frame are
    // both refused, and together they give a strangers count of 2.
    stranger.send(publisherPort, Kind::Hello);
    stranger.send(publisherPort, videoDatagram(1));
    EXPECT_FALSE(stranger.receive(300)) << "no welcome";
    holder.send(publisherPort, videoDatagram(2));
    EXPECT_EQ(watcher.receive(), videoDatagram(2)) << "the stranger's frame never came";
    EXPECT_TRUE(TestSupport::waitUntil([&] { return relay.counters().strangers == 2; }));
}

// A port opened for a user's address: a hello from elsewhere takes nothing.
TEST_F(Relay, APortTakesAHelloOnlyFromItsUsersAddress)
{
    // `openPort` takes the address in network order. `UdpEnd` below takes the same address in host
    // order, because its constructor converts it.
    const uint16_t port = relay.openPort(Mic, 10002, false, htonl(0x7F000002)); // 127.0.0.2
    UdpEnd elsewhere;                                                           // 127.0.0.1
    // The short timeout is enough because no welcome is expected.
    EXPECT_EQ(elsewhere.hello(port, 300), 0u);
    UdpEnd user(0, 0x7F000002);
    EXPECT_EQ(user.hello(port), 10002u);
}

TEST_F(Relay, RevokedPortsSayByeAndForwardNothing)
{
    UdpEnd kept;
    UdpEnd revoked;
    const uint16_t revokedPort = relay.openPort(Mic, 10003, false);
    ASSERT_EQ(kept.hello(relay.openPort(Mic, 10002, false)), 10002u);
    ASSERT_EQ(revoked.hello(revokedPort), 10003u);
    // Revoking only this port leaves `kept` and the holder unaffected. The frame that follows
    // checks this.
    relay.revoke(revokedPort);
    EXPECT_EQ(revoked.receiveKind(), Kind::Bye);
    holder.send(publisherPort, videoDatagram(3));
    EXPECT_EQ(kept.receive(), videoDatagram(3));
    EXPECT_FALSE(revoked.receive(300));

    // Revoking the whole microphone reaches every port on it, including the holder's publishing
    // port.
    relay.revokeMic(Mic);
    EXPECT_EQ(kept.receiveKind(), Kind::Bye);
    // The holder's queue holds the two keyframe requests first.
    std::optional<Kind> kind;
    while ((kind = holder.receiveKind()) && *kind == Kind::KeyframeRequest) {
    }
    EXPECT_EQ(kind, Kind::Bye);
}

TEST(MediaRelaySilence, ASilentSourceIsForgottenAndThePortWaitsForAHello)
{
    // The second argument sets the silence after which a source is forgotten, 400 ms here.
    MediaRelay relay{QStringLiteral("127.0.0.1"), std::chrono::milliseconds(400)};
    QString error;
    ASSERT_TRUE(relay.start(&error));
    const uint16_t port = relay.openPort(1, 10002, false);
    UdpEnd first;
    ASSERT_EQ(first.hello(port), 10002u);
    const auto heard = MediaRelay::Clock::now();
    UdpEnd second;
    uint32_t welcomed = 0;
    // The second end says hello every 100 ms, for at most 10 s. It is welcomed only once the first
    // end, which never sends again, has been silent for longer than the timeout.
    while (welcomed == 0 && MediaRelay::Clock::now() - heard < std::chrono::seconds(10))
        welcomed = second.hello(port, 100);
    EXPECT_EQ(welcomed, 10002u);
    EXPECT_GE(MediaRelay::Clock::now() - heard, std::chrono::milliseconds(400));
}

TEST_F(Relay, AWatcherThatNeverReadsSlowsNoOther)
{
    UdpEnd reading;
    // A 4096-byte receive buffer that is never read fills quickly. After that the kernel drops
    // what arrives for this end, while the relay keeps sending to it.
    UdpEnd asleep(4096);
    ASSERT_EQ(reading.hello(relay.openPort(Mic, 10002, false)), 10002u);
    ASSERT_EQ(asleep.hello(relay.openPort(Mic, 10003, false)), 10003u);
    constexpr int Frames = 2000;
    std::atomic<int> received{0};
    // The reader stops after all frames arrive or after 5 s without one, so a stalled relay cannot
    // hang the test.
    std::thread reader([&] {
        while (received < Frames && reading.receive(5000))
            ++received;
    });
    // About 5,000 datagrams of 1,000 bytes a second: a few publishers' worth.
    for (int i = 0; i < Frames; ++i) {
        // Each 1000-byte frame carries its index as the sequence. The 200 µs pause sets the rate.
        holder.send(publisherPort, videoDatagram(static_cast<uint32_t>(i), 1000));
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    reader.join();
    // Every frame has to reach the reading watcher, so not one datagram may be lost to the
    // sleeping watcher's backlog.
    EXPECT_EQ(received, Frames);
}

} // namespace
