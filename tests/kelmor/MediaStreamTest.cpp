// Streams through a media relay on loopback: what a holder's stream sends
// (the test pattern and the tone) reaches a watcher's stream as pictures
// that read back as the holder's number with a rising counter, and as sound
// that peaks in the tone's band; a stream closed or revoked stops.

#include "MediaStream.h"
#include "MediaRelay.h"
#include "Spectrum.h"
#include "TestPattern.h"
#include "TestSupport.h"

#include <QTest>

#include <gtest/gtest.h>

#include <mutex>

namespace {

using TestSupport::waitUntil;

// What a watcher's stream hands on, from the network thread.
struct Watched
{
    std::mutex mutex;
    uint32_t welcomed = 0;
    std::vector<TestPattern::Reading> readings;
    int unreadable = 0;
    SpectrumAnalyser spectrum;
    int soundPackets = 0;

    MediaStream::Events events()
    {
        return {[this](uint32_t user) {
                    const std::lock_guard lock(mutex);
                    welcomed = user;
                },
                [this](const QImage& picture) {
                    const std::lock_guard lock(mutex);
                    if (const auto reading = TestPattern::Read(picture))
                        readings.push_back(*reading);
                    else
                        ++unreadable;
                },
                [this](const std::vector<int16_t>& samples) {
                    const std::lock_guard lock(mutex);
                    spectrum.add(samples.data(), samples.size());
                    ++soundPackets;
                }};
    }
    template <typename F> auto with(F f)
    {
        const std::lock_guard lock(mutex);
        return f();
    }
};

TEST(MediaStream, AHoldersPatternAndToneReachAWatcher)
{
    MediaRelay relay(QStringLiteral("127.0.0.1"));
    QString error;
    ASSERT_TRUE(relay.start(&error));
    const uint16_t publishing = relay.openPort(1, 10001, true);
    const uint16_t watching = relay.openPort(1, 10002, false);

    std::atomic<uint32_t> holderWelcomed{0};
    MediaStream holder({[&](uint32_t user) { holderWelcomed = user; }, {}, {}});
    Watched watched;
    MediaStream watcher(watched.events());
    EXPECT_FALSE(watcher.open(QStringLiteral("localhost"), watching, false)) << "dotted only";
    ASSERT_TRUE(holder.open(QStringLiteral("127.0.0.1"), publishing, true));
    ASSERT_TRUE(watcher.open(QStringLiteral("127.0.0.1"), watching, false));

    ASSERT_TRUE(
        waitUntil([&] { return watched.with([&] { return watched.readings.size() >= 10; }); }));
    EXPECT_EQ(holderWelcomed, 10001u);
    watched.with([&] {
        EXPECT_EQ(watched.welcomed, 10002u);
        EXPECT_EQ(watched.unreadable, 0);
        for (size_t i = 0; i < watched.readings.size(); ++i) {
            EXPECT_EQ(watched.readings[i].user, 10001u);
            if (i > 0) {
                EXPECT_GT(watched.readings[i].counter, watched.readings[i - 1].counter);
            }
        }
        return 0;
    });
    ASSERT_TRUE(
        waitUntil([&] { return watched.with([&] { return watched.soundPackets >= 20; }); }));
    const auto bands = watched.with([&] { return watched.spectrum.bands(); });
    EXPECT_EQ(std::max_element(bands.begin(), bands.end()) - bands.begin(), 3) << "700 Hz";

    // Closed, the holder sends no more: the watcher's pictures stop.
    holder.close();
    QTest::qWait(300); // what was on its way arrives
    const size_t seen = watched.with([&] { return watched.readings.size(); });
    QTest::qWait(500);
    EXPECT_EQ(watched.with([&] { return watched.readings.size(); }), seen);
    watcher.close();
}

} // namespace
