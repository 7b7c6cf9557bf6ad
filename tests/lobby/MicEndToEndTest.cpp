// Public microphones between room windows of the real program through a
// real tivano-server and its media relay: the holder's frame shows its own
// pattern, another window's frame the holder's number with a rising counter
// and the tone's spectrum; the frames empty when the microphone or the room
// is left; with four users the fourth waits in line and takes the freed
// position in every window. Private microphones between three windows: the
// own floating frame, a viewer's from the line's link, "我的私麦" cutting the
// viewer off, consent asked and given or refused through the lines' links.

#include "RoomActions.h"
#include "RoomUserMenu.h"
#include "RoomWindowFixture.h"
#include "TSpectrumPanel.h"
#include "TestPattern.h"
#include "TframeAVShow.h"
#include "TframeChatView.h"
#include "TframeControl.h"
#include "TfrmPersonMic.h"

#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTextBlock>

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
    // The floating frame of a user's private microphone in the room window.
    static TframeAVShow* floating(TfrmRoom* room, int32_t uid)
    {
        return room->findChild<TframeAVShow*>(QStringLiteral("f%1").arg(uid));
    }
    // Whether the floating frame shows the holder's picture.
    static bool seesHolder(TfrmRoom* room, int32_t uid)
    {
        TframeAVShow* shown = floating(room, uid);
        const auto read = shown ? reading(shown) : std::nullopt;
        return read && read->user == static_cast<uint32_t>(uid);
    }
    // The first link of the view whose address starts so; empty when none.
    static QString link(THtmlChatView* view, const QString& start)
    {
        for (QTextBlock b = view->document()->begin(); b.isValid(); b = b.next()) {
            for (auto it = b.begin(); !it.atEnd(); ++it) {
                const QTextCharFormat format = it.fragment().charFormat();
                if (format.isAnchor() && format.anchorHref().startsWith(start))
                    return format.anchorHref();
            }
        }
        return {};
    }
    // Follows the link once the view shows it, as a click does.
    static bool follow(THtmlChatView* view, const QString& start)
    {
        if (!TestSupport::waitUntil([&] { return !link(view, start).isEmpty(); }, 10000))
            return false;
        emit view->OnSelect(link(view, start));
        return true;
    }
    // The microphone menu's item with the request code.
    static void pickMic(TfrmRoom* room, int code)
    {
        for (QAction* item : room->frameUserCtr->popMic->actions()) {
            if (item->data().toInt() == code)
                item->trigger();
        }
    }
    static QString micSkin(TfrmRoom* room)
    {
        return room->frameUserCtr->btnMic->property("skin").toString();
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

TEST_F(MicWindows, PrivateMicrophonesAreWatchedCutAndAgreedTo)
{
    logIn("demo"); // 10001
    followRoomLink(1001);
    TfrmRoom* a = waitForRoom(1001);
    ASSERT_NE(a, nullptr);
    std::unique_ptr<TfrmRoom> b = enterSecondWindow(*data, server, 1001, 10002);
    std::unique_ptr<TfrmRoom> c = enterSecondWindow(*data, server, 1001, 10005);
    ASSERT_TRUE(b && c);
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] {
            return a->users().FindUser(10005) && b->users().FindUser(10001) &&
                   c->users().FindUser(10001);
        },
        15000));

    // A on a private microphone anyone may watch: A's own frame at place 0.
    pickMic(a, 2);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return seesHolder(a, 10001); }, 15000));
    EXPECT_EQ(micSkin(a), QStringLiteral("button_mic_state_2"));
    EXPECT_EQ(floating(a, 10001)->pos(), QPoint(248, 105));

    // B follows the line's "视频连接" and sees A, and hears the tone.
    ASSERT_TRUE(follow(b->frameChatView->hcvPublic, QStringLiteral("mic:10001_")));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return seesHolder(b.get(), 10001); }, 15000));
    EXPECT_EQ(floating(b.get(), 10001)->pos(), QPoint(248, 105));
    EXPECT_TRUE(TestSupport::waitUntil(
        [&] { return floating(b.get(), 10001)->gaugeSpectrum->isVisible(); }, 10000));

    // A's "我的私麦" lists B; ticked and cut, B's frame closes with the notice.
    a->frameUserCtr->btnPersonMicmanager->click();
    TfrmPersonMic* viewers = a->findChild<TfrmPersonMic*>();
    ASSERT_NE(viewers, nullptr);
    ASSERT_TRUE(
        TestSupport::waitUntil([&] { return viewers->lvPersonMic->rowCount() == 1; }, 10000));
    EXPECT_EQ(viewers->lvPersonMic->item(0, 0)->text(), QStringLiteral("10002"));
    viewers->lvPersonMic->item(0, 0)->setCheckState(Qt::Checked);
    viewers->btnCutPersonMic->click();
    EXPECT_TRUE(TestSupport::waitUntil([&] { return floating(b.get(), 10001) == nullptr; }, 10000));
    EXPECT_TRUE(TestSupport::waitUntil(
        [&] {
            return viewHolds(b->frameChatView->hcvPrivate,
                             QStringLiteral("演示用户(10001) 主动断开了您的私麦连接。"));
        },
        10000));

    // Consent: C asks from the user menu, A agrees through the line's link.
    pickMic(a, 4);
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] { return micSkin(a) == QStringLiteral("button_mic_state_4"); }, 10000));
    ASSERT_TRUE(
        TestSupport::waitUntil([&] { return c->users().FindUser(10001)->MicMode == 4; }, 10000));
    QMenu* menu = openUserMenu(c.get(), 10001);
    ASSERT_NE(menu, nullptr);
    choose(menu, c->userMenu().miReqMic);
    THtmlChatView* asked = a->frameChatView->hcvPrivate;
    ASSERT_TRUE(follow(asked, QStringLiteral("rm:agree_10005")));
    EXPECT_TRUE(link(asked, QStringLiteral("rm:")).isEmpty()) << "the answered links go";
    EXPECT_TRUE(viewHolds(asked, QStringLiteral("请求连接您的私麦：同意 拒绝")))
        << "their text stays";
    THtmlChatView* given = c->frameChatView->hcvPrivate;
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] { return given->document()->toHtml().contains(QStringLiteral("need_arrow_")); },
        10000));
    ASSERT_TRUE(follow(given, QStringLiteral("mic1:10001_")));
    EXPECT_FALSE(given->document()->toHtml().contains(QStringLiteral("need_arrow_")));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return seesHolder(c.get(), 10001); }, 15000));

    // A leaves the microphone: C's frame closes, A's button shows none.
    pickMic(a, 0);
    EXPECT_TRUE(TestSupport::waitUntil([&] { return floating(a, 10001) == nullptr; }, 10000));
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] { return a->connection().actions().MyInfo().micMode == 0; }, 10000));
    a->frameUserCtr->btnPersonMicmanager->click();
    EXPECT_TRUE(viewHolds(asked, QStringLiteral("您没有上私麦，不能查看私麦管理。")))
        << "off the microphone";
    EXPECT_EQ(micSkin(a), QStringLiteral("button_mic_state_-1"));
    EXPECT_TRUE(TestSupport::waitUntil([&] { return floating(c.get(), 10001) == nullptr; }, 10000));

    // Refused: C is told and gets no frame.
    pickMic(a, 4);
    ASSERT_TRUE(
        TestSupport::waitUntil([&] { return c->users().FindUser(10001)->MicMode == 4; }, 10000));
    c->connection().actions().ConnectPrivateMic(10001);
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] { return !link(asked, QStringLiteral("rm:refuse_10005")).isEmpty(); }, 10000));
    ASSERT_TRUE(follow(asked, QStringLiteral("rm:refuse_10005")));
    EXPECT_TRUE(TestSupport::waitUntil(
        [&] { return viewHolds(given, QStringLiteral("演示用户(10001)拒绝了您的私麦连接请求。")); },
        10000));
    EXPECT_EQ(floating(c.get(), 10001), nullptr);
}

} // namespace
