// Public microphones between room windows of the real program through a
// real tivano-server and its media relay: the holder's frame shows its own
// pattern, another window's frame the holder's number with a rising counter
// and the tone's spectrum; the frames empty when the microphone or the room
// is left; with four users the fourth waits in line and takes the freed
// position in every window.

#include "RoomActions.h"
#include "RoomWindowFixture.h"
#include "TSpectrumPanel.h"
#include "TestPattern.h"
#include "TframeAVShow.h"

#include <QLabel>

#include <gtest/gtest.h>

namespace {

class MicWindows : public RoomWindow
{
protected:
    // The control's own view in a frame: what lies under the frame's pictures.
    static QWidget* videoView(TframeAVShow* frame)
    {
        for (QWidget* child :
             frame->pnlVideo->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (child != frame->imgWait && child != frame->imgBack && child != frame->gaugeSpectrum)
                return child;
        }
        return nullptr;
    }
    // The pattern the frame's video shows now, if any.
    static std::optional<TestPattern::Reading> reading(TframeAVShow* frame)
    {
        QWidget* view = videoView(frame);
        return view ? TestPattern::Read(view->grab().toImage()) : std::nullopt;
    }
    static TframeAVShow* frame(TfrmRoom* room, int position)
    {
        return std::array{room->frameAV1, room->frameAV2, room->frameAV3}[position];
    }
};

TEST_F(MicWindows, AHolderIsSeenAndHeardInEveryWindowUntilTheMicrophoneGoes)
{
    logIn("demo"); // 10001
    followRoomLink(1001);
    TfrmRoom* holder = waitForRoom(1001);
    ASSERT_NE(holder, nullptr);
    std::unique_ptr<TfrmRoom> watcher = enterSecondWindow(*data, server, 1001, 10002);
    ASSERT_TRUE(watcher);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return watcher->users().FindUser(10001); }, 15000));
    ASSERT_NE(videoView(holder->frameAV1), nullptr) << "the AV control library loaded";

    holder->connection().actions().OpenMyMic(1);
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] {
            const auto own = reading(holder->frameAV1);
            const auto seen = reading(watcher->frameAV1);
            return own && own->user == 10001 && seen && seen->user == 10001;
        },
        15000));
    EXPECT_EQ(watcher->frameAV1->UserID, 10001);
    EXPECT_EQ(watcher->frameAV1->lblName->text(), QStringLiteral("演示用户"));
    const uint16_t first = reading(watcher->frameAV1)->counter;
    EXPECT_TRUE(TestSupport::waitUntil(
        [&] {
            const auto seen = reading(watcher->frameAV1);
            return seen && seen->counter > first + 5;
        },
        10000))
        << "the picture moves on";
    // The tone's spectrum: shown, peaking in the band of 500-1000 Hz.
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] { return watcher->frameAV1->gaugeSpectrum->isVisible(); }, 10000));
    const auto bars = watcher->frameAV1->gaugeSpectrum->bars();
    EXPECT_EQ(std::max_element(bars.begin(), bars.end()) - bars.begin(), 3);
    EXPECT_FALSE(holder->frameAV1->gaugeSpectrum->isVisible()) << "no own sound played";

    holder->connection().actions().CloseMyMic();
    EXPECT_TRUE(TestSupport::waitUntil([&] { return watcher->frameAV1->UserID == 0; }, 10000));
    EXPECT_TRUE(TestSupport::waitUntil([&] { return holder->frameAV1->UserID == 0; }, 10000));

    // On it again, then out of the room: the frame empties again.
    holder->connection().actions().OpenMyMic(1);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return watcher->frameAV1->UserID == 10001; }, 10000));
    holder->close();
    EXPECT_TRUE(TestSupport::waitUntil([&] { return watcher->frameAV1->UserID == 0; }, 15000));
}

TEST_F(MicWindows, TheFourthWaitsInLineAndTakesTheFreedPosition)
{
    logIn("demo"); // 10001
    followRoomLink(1001);
    TfrmRoom* a = waitForRoom(1001);
    ASSERT_NE(a, nullptr);
    std::unique_ptr<TfrmRoom> b = enterSecondWindow(*data, server, 1001, 10002);
    std::unique_ptr<TfrmRoom> c = enterSecondWindow(*data, server, 1001, 10004);
    std::unique_ptr<TfrmRoom> d = enterSecondWindow(*data, server, 1001, 10005);
    ASSERT_TRUE(b && c && d);
    const std::vector<TfrmRoom*> rooms{a, b.get(), c.get(), d.get()};
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] {
            return std::all_of(rooms.begin(), rooms.end(), [](TfrmRoom* r) {
                return r->users().FindUser(10005) && r->users().FindUser(10001);
            });
        },
        15000));
    const auto shows = [](TfrmRoom* room, int32_t uid) {
        for (int position = 0; position < 3; ++position) {
            if (frame(room, position)->UserID == uid)
                return true;
        }
        return false;
    };
    // In order: each takes the next position before the next one asks.
    for (TfrmRoom* room : {a, b.get(), c.get()}) {
        room->connection().actions().OpenMyMic(1);
        ASSERT_TRUE(
            TestSupport::waitUntil([&] { return shows(room, room->users().ownId()); }, 10000));
    }
    d->connection().actions().OpenMyMic(1);
    ASSERT_TRUE(
        TestSupport::waitUntil([&] { return d->users().FindUser(10005)->MicMode == 5; }, 10000))
        << "in line";
    b->connection().actions().CloseMyMic();
    for (TfrmRoom* room : rooms) {
        EXPECT_TRUE(TestSupport::waitUntil([&] { return frame(room, 1)->UserID == 10005; }, 15000))
            << room->users().ownId();
    }
}

} // namespace
