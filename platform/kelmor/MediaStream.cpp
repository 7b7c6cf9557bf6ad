/*
 * Runs one stream. open attaches a receive callback to the shared MediaHost and starts a worker
 * that wakes every 20 ms; close stops the worker, detaches and sends a bye. The worker sends
 * hellos until a welcome sets m_user. After that, a watcher sends keepalives, and a publisher
 * encodes a sound packet every tick and pictures at the encoder's frame rate. received runs on the
 * network thread and passes state to the worker only through atomics: the user, the time last
 * heard, the bye and keyframe requests.
 */
#include "MediaStream.h"

#include "AltSignalStack.h"
#include "AudioCodec.h"
#include "MediaHost.h"
#include "MediaProtocol.h"
#include "TestPattern.h"
#include "Vp8Codec.h"

#include <arpa/inet.h>

#include <chrono>

using namespace MediaProtocol;
using Clock = std::chrono::steady_clock;

namespace {

constexpr auto Tick = std::chrono::milliseconds(20); // one sound packet
constexpr uint64_t TicksPerSecond = 50;
constexpr auto HelloEvery = std::chrono::milliseconds(500);
constexpr auto KeepaliveEvery = std::chrono::seconds(1);
// The relay says something every second; this long without it, it has
// forgotten the stream, which says hello again.
constexpr int64_t RelayQuietMs = 3000;

int64_t nowMs()
{
    // Milliseconds on the steady clock since an unspecified start; only differences between two
    // calls are used.
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch())
        .count();
}

std::vector<uint8_t> bare(Kind kind)
{
    // Only the kind is set; every other field keeps Datagram's defaults.
    Datagram datagram;
    datagram.kind = kind;
    return Encode(datagram);
}

} // namespace

// What a watcher keeps between datagrams, on the network thread.
struct MediaStream::Receiving
{
    FrameAssembler assembler;
    Vp8Decoder video;
    Audio::Decoder audio;
};

MediaStream::MediaStream(Events events) : m_events(std::move(events)) {}

MediaStream::~MediaStream()
{
    close();
}

void MediaStream::setSources(VideoSource video, AudioSource audio)
{
    m_video = std::move(video);
    m_audio = std::move(audio);
}

bool MediaStream::open(const QString& address, uint16_t port, bool publisher)
{
    // Closing first means a reopened stream never has two workers or two attachments at once.
    close();
    in_addr parsed{};
    if (port == 0 || inet_pton(AF_INET, address.toLatin1().constData(), &parsed) != 1)
        return false;
    m_address = parsed.s_addr;
    m_port = htons(port);
    m_publisher = publisher;
    m_user = 0;
    m_ended = false;
    m_lastHeardMs = 0;
    m_keyframeWanted = false;
    // Only watchers decode, so only they get the assembler and the decoders.
    m_receiving = publisher ? nullptr : std::make_unique<Receiving>();
    m_attachment = MediaHost::instance().attach(
        m_address, m_port, [this](std::span<const uint8_t> bytes) { received(bytes); });
    if (m_attachment < 0)
        return false;
    m_stop = false;
    m_worker = std::thread([this] {
        UseAltSignalStack();
        work();
    });
    return true;
}

void MediaStream::close()
{
    // A stream that was never opened, or is already closed, sends no bye.
    if (!m_worker.joinable())
        return;
    {
        const std::lock_guard lock(m_stopMutex);
        m_stop = true;
    }
    // The order matters. The worker is joined first, then detach waits out any running receiver
    // call, and only then is the bye sent and the receiving state freed. So no thread still uses
    // that state, and nothing this stream sends follows the bye.
    m_stopped.notify_all();
    m_worker.join();
    MediaHost::instance().detach(m_attachment);
    m_attachment = -1;
    send(bare(Kind::Bye));
    m_receiving.reset();
}

void MediaStream::send(std::span<const uint8_t> bytes)
{
    MediaHost::instance().send(m_address, m_port, bytes);
}

void MediaStream::received(std::span<const uint8_t> bytes)
{
    const std::optional<Datagram> datagram = Decode(bytes);
    if (!datagram)
        return;
    // Any datagram that decodes counts as hearing from the relay, which stops the worker from
    // resetting the user.
    m_lastHeardMs = nowMs();
    switch (datagram->kind) {
    case Kind::Welcome:
        // Only a welcome that replaces user 0 raises welcomed, so repeated welcomes are quiet.
        // After the worker zeroes the user for a quiet relay, the next welcome raises it again.
        if (m_user.exchange(datagram->user) == 0 && m_events.welcomed)
            m_events.welcomed(datagram->user);
        break;
    case Kind::KeyframeRequest:
        // The worker takes this request on its next encoded frame.
        m_keyframeWanted = true;
        break;
    case Kind::Bye:
        m_ended = true;
        break;
    case Kind::Video:
        if (m_receiving) {
            if (const std::optional<Frame> frame = m_receiving->assembler.add(*datagram)) {
                const QImage picture = m_receiving->video.decode(frame->coded);
                // A frame that will not decode is reported to the assembler instead of being
                // shown.
                if (picture.isNull())
                    m_receiving->assembler.decodeFailed();
                else if (m_events.picture)
                    m_events.picture(picture);
            }
            // Checked on every video datagram, whether or not it completed a frame.
            if (m_receiving->assembler.keyframeRequestDue(nowMs()))
                send(bare(Kind::KeyframeRequest));
        }
        break;
    case Kind::Audio:
        if (m_receiving) {
            const std::vector<uint8_t> packet(datagram->payload.begin(), datagram->payload.end());
            // An empty payload reaches the decoder as a lost packet and is concealed.
            const std::vector<int16_t> samples = m_receiving->audio.decode(packet);
            if (!samples.empty() && m_events.sound)
                m_events.sound(samples);
        }
        break;
    case Kind::Hello:
    case Kind::Keepalive:
        break;
    }
}

void MediaStream::work()
{
    std::unique_ptr<Vp8Encoder> video;
    std::unique_ptr<Audio::Encoder> audio;
    Audio::Tone tone;
    if (m_publisher) {
        video = std::make_unique<Vp8Encoder>(TestPattern::Width, TestPattern::Height);
        audio = std::make_unique<Audio::Encoder>();
    }
    std::vector<int16_t> samples(Audio::PacketSamples);
    uint32_t frame = 0;
    uint32_t packet = 0;
    auto lastHello = Clock::time_point();
    auto lastSent = Clock::now();
    const auto start = Clock::now();
    for (uint64_t tick = 0;; ++tick) {
        {
            std::unique_lock lock(m_stopMutex);
            // Deadlines are counted from start, so a late tick does not push later ones back:
            // after a slow tick, the next wait returns at once. A stop wakes the wait early and
            // ends the thread.
            if (m_stopped.wait_until(lock, start + Tick * tick, [this] { return m_stop; }))
                return;
        }
        const auto now = Clock::now();
        // After a bye, the thread only waits out ticks until it is closed.
        if (m_ended)
            continue;
        // With RelayQuietMs at 3000, a relay last heard 3,001 ms ago is taken to have forgotten
        // the stream, and hellos start again.
        if (m_user != 0 && nowMs() - m_lastHeardMs > RelayQuietMs)
            m_user = 0;
        if (m_user == 0) {
            // Until the relay knows us, nothing but hellos.
            if (now - lastHello >= HelloEvery) {
                send(bare(Kind::Hello));
                lastHello = lastSent = now;
            }
            continue;
        }
        if (!m_publisher) {
            if (now - lastSent >= KeepaliveEvery) {
                send(bare(Kind::Keepalive));
                lastSent = now;
            }
            continue;
        }
        // The sound's position in 48 kHz samples: tick 50 gives 48,000. The value wraps within
        // uint32.
        const auto timestamp = static_cast<uint32_t>(tick * Audio::PacketSamples);
        if (m_audio)
            m_audio(samples.data());
        else
            tone.next(samples.data());
        // If the encoder could not be created, encode returns nothing and no sound packet goes
        // out.
        const std::vector<uint8_t> sound = audio->encode(samples.data());
        if (!sound.empty()) {
            Datagram datagram;
            datagram.kind = Kind::Audio;
            datagram.sequence = packet++;
            datagram.timestamp = timestamp;
            datagram.payload = sound;
            send(Encode(datagram));
            lastSent = now;
        }
        // Pictures at their own rate, between the sound's ticks.
        if (frame > tick * Vp8Encoder::FramesPerSecond / TicksPerSecond)
            continue;
        // A picture is reached only on the first tick where tick × FramesPerSecond / 50 reaches
        // the frame number. At 15 a second, frame 1 waits until tick 4 (60 / 50 = 1). A frame that
        // is not sent, because of a null picture or a failed encode, keeps its number and is tried
        // again on the next tick.
        const QImage picture = m_video ? m_video(frame) : TestPattern::Frame(m_user, frame);
        if (picture.isNull())
            continue;
        // exchange clears the request as it takes it, so one request asks for one keyframe.
        if (m_keyframeWanted.exchange(false))
            video->requestKeyframe();
        if (const std::optional<CodedFrame> coded = video->encode(picture)) {
            for (const std::vector<uint8_t>& datagram :
                 SplitFrame(frame, timestamp, coded->keyframe, coded->bytes))
                send(datagram);
            ++frame;
        }
    }
}
