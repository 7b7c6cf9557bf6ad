// A microphone's media: a VP8 picture of 320 × 240 coded and decoded, 20 ms
// of Opus coded and decoded, and the media relay on loopback with one holder
// and ten watchers: how many datagrams a second it passes on when the holder
// sends as fast as it can, and what the watchers lose at the rate of a real
// microphone.

#include "AudioCodec.h"
#include "BenchRun.h"
#include "MediaProtocol.h"
#include "MediaRelay.h"
#include "TestPattern.h"
#include "Vp8Codec.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using namespace MediaProtocol;

namespace {

constexpr int Watchers = 10;
constexpr MediaRelay::MicKey Mic = 1;

int loopbackSocket()
{
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    return fd;
}

void sendTo(int fd, uint16_t port, const std::vector<uint8_t>& bytes)
{
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(port);
    sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
}

std::vector<uint8_t> bare(Kind kind)
{
    Datagram datagram;
    datagram.kind = kind;
    return Encode(datagram);
}

// A relay with a holder and ten watchers that said hello.
struct Stage
{
    Stage()
    {
        QString error;
        started = relay.start(&error);
        holder = loopbackSocket();
        holderPort = relay.openPort(Mic, 1, true);
        sendTo(holder, holderPort, bare(Kind::Hello));
        for (int i = 0; i < Watchers; ++i) {
            watchers.push_back(loopbackSocket());
            watcherPorts.push_back(relay.openPort(Mic, 2 + i, false));
            sendTo(watchers.back(), watcherPorts.back(), bare(Kind::Hello));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100)); // the hellos are heard
    }
    ~Stage()
    {
        relay.stop();
        ::close(holder);
        for (const int fd : watchers)
            ::close(fd);
    }
    void keepAlive()
    {
        for (int i = 0; i < Watchers; ++i)
            sendTo(watchers[i], watcherPorts[i], bare(Kind::Keepalive));
    }

    MediaRelay relay{QStringLiteral("127.0.0.1")};
    bool started = false;
    int holder = -1;
    uint16_t holderPort = 0;
    std::vector<int> watchers;
    std::vector<uint16_t> watcherPorts;
};

std::vector<uint8_t> fragment(uint32_t frame, size_t size)
{
    const std::vector<uint8_t> coded(size, 0x5A);
    Datagram datagram;
    datagram.kind = Kind::Video;
    datagram.sequence = frame;
    datagram.count = 1;
    datagram.payload = coded;
    return Encode(datagram);
}

// Bursts of 40 fragments of 1,000 bytes, each waited for until passed on
// to all ten watchers (who do not read: their sockets drop what overflows,
// which the relay never learns of). Items: datagrams passed on.
void BM_RelayFanOut(benchmark::State& state)
{
    Stage stage;
    if (!stage.started) {
        state.SkipWithError("the relay did not start");
        return;
    }
    constexpr int Burst = 40;
    const std::vector<uint8_t> bytes = fragment(1, 1000);
    uint64_t expected = stage.relay.counters().forwarded;
    int64_t stalls = 0;
    for (auto _ : state) {
        stage.keepAlive();
        for (int i = 0; i < Burst; ++i)
            sendTo(stage.holder, stage.holderPort, bytes);
        expected += Burst * Watchers;
        const auto started = std::chrono::steady_clock::now();
        while (stage.relay.counters().forwarded < expected) {
            if (std::chrono::steady_clock::now() - started > std::chrono::milliseconds(200)) {
                ++stalls; // lost on the way in: counted, not waited for
                expected = stage.relay.counters().forwarded;
                break;
            }
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(stage.relay.counters().forwarded));
    state.counters["stalled_bursts"] = static_cast<double>(stalls);
}
BENCHMARK(BM_RelayFanOut)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(BenchMinTime(1));

// A real microphone's rate for two seconds: 15 frames a second of three
// fragments and 50 audio packets, to ten watchers that read everything.
// Counter: the datagrams the watchers missed.
void BM_RelayAtRealRate(benchmark::State& state)
{
    Stage stage;
    if (!stage.started) {
        state.SkipWithError("the relay did not start");
        return;
    }
    const auto seconds = BenchSmoke() ? std::chrono::milliseconds(200) : std::chrono::seconds(2);
    int64_t missed = 0;
    for (auto _ : state) {
        std::atomic<bool> sending{true};
        std::atomic<int64_t> received{0};
        std::thread reader([&] {
            std::vector<pollfd> ready;
            for (const int fd : stage.watchers)
                ready.push_back({fd, POLLIN, 0});
            std::vector<uint8_t> buffer(MaxDatagram);
            for (;;) {
                const int count = poll(ready.data(), ready.size(), 300);
                if (count <= 0 && !sending)
                    return;
                for (pollfd& one : ready) {
                    if (!(one.revents & POLLIN))
                        continue;
                    const ssize_t size = recv(one.fd, buffer.data(), buffer.size(), MSG_DONTWAIT);
                    const auto read = Decode(std::span(buffer.data(), size > 0 ? size : 0));
                    if (read && read->kind != Kind::Keepalive && read->kind != Kind::Welcome)
                        ++received;
                }
            }
        });
        int64_t sent = 0;
        const auto start = std::chrono::steady_clock::now();
        for (int tick = 0; std::chrono::steady_clock::now() - start < seconds; ++tick) {
            // A 20 ms tick: an audio packet, and a frame of three
            // fragments on three ticks of ten.
            sendTo(stage.holder, stage.holderPort, fragment(tick, 120));
            ++sent;
            if (tick % 10 == 0 || tick % 10 == 3 || tick % 10 == 7) {
                for (int part = 0; part < 3; ++part, ++sent)
                    sendTo(stage.holder, stage.holderPort, fragment(tick, 1100));
            }
            stage.keepAlive();
            std::this_thread::sleep_until(start + std::chrono::milliseconds(20 * (tick + 1)));
        }
        sending = false;
        reader.join();
        missed += sent * Watchers - received;
    }
    state.counters["missed"] = static_cast<double>(missed);
}
BENCHMARK(BM_RelayAtRealRate)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// The test pattern's frames, prepared beforehand: the coding alone is timed.
void BM_Vp8EncodeDecode(benchmark::State& state)
{
    std::vector<QImage> frames;
    for (uint32_t i = 0; i < 30; ++i)
        frames.push_back(TestPattern::Frame(10001, i));
    Vp8Encoder encoder(TestPattern::Width, TestPattern::Height);
    Vp8Decoder decoder;
    size_t next = 0;
    int64_t bytes = 0;
    for (auto _ : state) {
        const std::optional<CodedFrame> coded = encoder.encode(frames[next++ % frames.size()]);
        if (!coded || decoder.decode(coded->bytes).isNull()) {
            state.SkipWithError("a frame did not code");
            return;
        }
        bytes += static_cast<int64_t>(coded->bytes.size());
    }
    state.counters["bytes_per_frame"] =
        static_cast<double>(bytes) / static_cast<double>(std::max<int64_t>(1, state.iterations()));
}
BENCHMARK(BM_Vp8EncodeDecode)->Unit(benchmark::kMillisecond)->MinTime(BenchMinTime(1));

void BM_OpusEncodeDecode(benchmark::State& state)
{
    Audio::Encoder encoder;
    Audio::Decoder decoder;
    Audio::Tone tone;
    std::vector<int16_t> packet(Audio::PacketSamples);
    for (auto _ : state) {
        state.PauseTiming();
        tone.next(packet.data());
        state.ResumeTiming();
        if (decoder.decode(encoder.encode(packet.data())).empty()) {
            state.SkipWithError("a packet did not code");
            return;
        }
    }
}
BENCHMARK(BM_OpusEncodeDecode)->Unit(benchmark::kMicrosecond)->MinTime(BenchMinTime(1));

} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv);
}
