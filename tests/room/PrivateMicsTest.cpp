// Private microphones in the room window's pieces: the places of the
// floating frames and their clamp, the chat links, "我的私麦", the control
// frame's button and menu, and the own microphone's frame as the engine and
// the user end it.

#include "ChatLinks.h"
#include "ImageList.h"
#include "MockEngine.h"
#include "RoomActions.h"
#include "RoomMics.h"
#include "RoomVideo.h"
#include "TPriMicMng.h"
#include "TframeAVShow.h"
#include "TframeControl.h"
#include "TfrmPersonMic.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using testing::NiceMock;

namespace {

constexpr QSize FrameSize{242, 206};

TEST(PrivateFramePlaces, ThreeColumnsBesideThePublicFramesAndTenAtMost)
{
    TPriMicMng places(FrameSize);
    const struct
    {
        int place;
        QPoint at;
    } cases[] = {{0, {248, 105}},
                 {2, {248 + 2 * 242, 105}},
                 {3, {248, 105 + 206}},
                 {9, {248, 105 + 3 * 206}}};
    for (const auto& c : cases)
        EXPECT_EQ(QPoint(places.PlaceLeft(c.place), places.PlaceTop(c.place)), c.at) << c.place;

    QWidget window;
    std::vector<TframeAVShow*> frames;
    for (int32_t uid = 1; uid <= 10; ++uid) {
        frames.push_back(new TframeAVShow(nullptr, nullptr, &window));
        EXPECT_EQ(places.AddFrame(uid, frames.back()), uid - 1);
    }
    auto* second = new TframeAVShow(nullptr, nullptr, &window);
    EXPECT_EQ(places.FreePlace(3), -1) << "a frame for that user already";
    EXPECT_EQ(places.AddFrame(3, second), -1);
    EXPECT_EQ(places.FreePlace(11), -1) << "all ten taken";
    EXPECT_EQ(places.AddFrame(11, second), -1);
    EXPECT_EQ(places.frame(3), frames[2]);

    QPointer<TframeAVShow> closed = frames[4];
    places.CloseFrame(5);
    EXPECT_EQ(places.frame(5), nullptr);
    EXPECT_EQ(places.FreePlace(11), 4) << "the freed place comes first";
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(closed.isNull()) << "freed";
    places.CloseAll();
    EXPECT_EQ(places.FreePlace(12), 0);
    delete second;
}

TEST(PrivateFramePlaces, ShownFramesStayInsideTheClientArea)
{
    const TPriMicMng places(FrameSize);
    const auto at = [&](int place) {
        return QRect(QPoint(places.PlaceLeft(place), places.PlaceTop(place)), FrameSize);
    };
    const struct
    {
        int place;
        QSize client;
        QPoint shown;
    } cases[] = {
        {0, {1008, 720}, {248, 105}},
        {2, {1008, 720}, {248 + 2 * 242, 105}},
        {2, {800, 480}, {800 - 242, 105}},
        {9, {1008, 720}, {248, 720 - 206}},
        {8, {800, 480}, {800 - 242, 480 - 206}},
        {0, {200, 150}, {0, 0}}, // smaller than a frame: its corner stays
    };
    for (const auto& c : cases)
        EXPECT_EQ(ClampIntoClient(at(c.place), c.client), c.shown) << c.place;
}

TEST(ChatLinks, ReadEachSchemeInAnyCase)
{
    using Kind = ChatLink::Kind;
    const struct
    {
        const char* address;
        Kind kind;
        int32_t number;
        int line;
        bool answer;
        bool agree;
    } cases[] = {
        {"id:10002:演示用户二", Kind::User, 10002, 0, false, false},
        {"rm:agree_10002", Kind::Answer, 10002, 0, true, true},
        {"RM:Refuse_10002", Kind::Answer, 10002, 0, true, false},
        {"rm:ignore_10002", Kind::Answer, 10002, 0, false, false},
        {"rm:agree", Kind::Answer, 0, 0, true, true},
        {"mic:10001_7", Kind::Watch, 10001, 7, false, false},
        {"MIC1:10001_8", Kind::WatchFromArrow, 10001, 8, false, false},
        {"mic1:0_9", Kind::WatchFromArrow, 0, 9, false, false},
        {"mic:abc", Kind::Watch, 0, 0, false, false},
        {"http://example.invalid", Kind::None, 0, 0, false, false},
    };
    for (const auto& c : cases) {
        const ChatLink link = ParseChatLink(QString::fromUtf8(c.address));
        EXPECT_EQ(link.kind, c.kind) << c.address;
        EXPECT_EQ(link.number, c.number) << c.address;
        EXPECT_EQ(link.lineNumber, c.line) << c.address;
        EXPECT_EQ(link.answer, c.answer) << c.address;
        EXPECT_EQ(link.agree, c.agree) << c.address;
    }
    EXPECT_EQ(ParseChatLink(QStringLiteral("zb:recvgift_a:b")).relay,
              QStringLiteral("recvgift_a:b"));
}

TEST(PersonMic, CutReportsTickedRowsFromTheLastAndKeepsTheRest)
{
    TfrmPersonMic window;
    QList<TMicViewerItem> viewers;
    for (const int32_t uid : {10002, 10004, 10005}) {
        TMicViewerItem viewer;
        viewer.UserID = uid;
        viewer.setNickName(QStringLiteral("用户%1").arg(uid));
        viewer.UserLevel = 1010;
        viewer.Since = QDateTime(QDate(2026, 12, 14), QTime(9, 5, 7));
        viewers << viewer;
    }
    window.ShowViewers(viewers);
    ASSERT_EQ(window.lvPersonMic->rowCount(), 3);
    EXPECT_EQ(window.lvPersonMic->item(0, 3)->text(), QStringLiteral("09:05:07"));
    EXPECT_EQ(window.lvPersonMic->item(0, 2)->text(), QStringLiteral("蓝色VIP"));
    std::vector<int32_t> cut;
    window.OnCutViewer = [&](int32_t uid) { cut.push_back(uid); };
    window.lvPersonMic->item(0, 0)->setCheckState(Qt::Checked);
    window.lvPersonMic->item(2, 0)->setCheckState(Qt::Checked);
    window.btnCutPersonMic->click();
    EXPECT_EQ(cut, (std::vector<int32_t>{10005, 10002}));
    ASSERT_EQ(window.lvPersonMic->rowCount(), 1);
    EXPECT_EQ(window.lvPersonMic->item(0, 0)->text(), QStringLiteral("10004"));
}

TEST(ControlFrame, TheButtonsSkinFollowsTheStateAndTheMenuGivesItsCodes)
{
    const struct
    {
        int state;
        const char* skin;
    } skins[] = {{1, "button_mic_state_1"},
                 {4, "button_mic_state_4"},
                 {-1, "button_mic_state_-1"},
                 {0, "button_mic_state_-1"},
                 {7, ""}};
    ImageList pictures{16, 16};
    Mixer::MemoryBackend noCard;
    TframeControl control(pictures, noCard);
    for (const auto& s : skins) {
        control.SetMicState(s.state);
        EXPECT_EQ(control.btnMic->property("skin").toString(), QString::fromUtf8(s.skin))
            << s.state;
    }
    std::vector<int32_t> codes;
    control.OnMicRequest = [&](int32_t code) { codes.push_back(code); };
    for (QAction* item : control.popMic->actions())
        item->trigger();
    EXPECT_EQ(codes, (std::vector<int32_t>{1, 2, 3, 4, 0}));
    EXPECT_FALSE(control.btnPersonMicmanager->isEnabled()) << "until a private microphone";
}

// The room's frames with an engine that records what the room asks of it.
class OwnMicrophone : public ::testing::Test
{
protected:
    static constexpr int32_t Me = 10001;

    void SetUp() override
    {
        window.resize(1008, 720);
        window.show();
        for (auto& frame : publicFrames) {
            frame = new TframeAVShow(nullptr, nullptr, &window);
            frame->resize(FrameSize);
        }
        video = std::make_unique<RoomVideo>(
            mics, publicFrames, actions, [] { return Me; }, &window,
            [this](int32_t uid) {
                auto* frame = new TframeAVShow(nullptr, nullptr, &window);
                frame->setObjectName(QStringLiteral("f%1").arg(uid));
                frame->resize(FrameSize);
                frame->MakeFloating();
                return frame;
            });
        QObject::connect(video.get(), &RoomVideo::micStateChanged,
                         [this](int state) { states.push_back(state); });
    }
    static MicVideo mic(int32_t uid, int16_t mode, int16_t index)
    {
        MicVideo video;
        video.isMe = uid == Me;
        video.uid = uid;
        video.nickName = QStringLiteral("用户%1").arg(uid);
        video.micMode = mode;
        video.frameIndex = index;
        video.address = QStringLiteral("127.0.0.1");
        video.mediaPort = 5000;
        return video;
    }
    TframeAVShow* floating(int32_t uid) const
    {
        return window.findChild<TframeAVShow*>(QStringLiteral("f%1").arg(uid));
    }

    NiceMock<MockEngine> engine;
    IClientEngine* engineVariable = &engine;
    RoomActions actions{engineVariable};
    RoomMics mics;
    QWidget window;
    std::array<TframeAVShow*, 3> publicFrames{};
    std::unique_ptr<RoomVideo> video;
    std::vector<int> states;
};

TEST_F(OwnMicrophone, APublicMicrophoneTheEngineEndedLeavesTheNextHolderShown)
{
    mics.ShowMicVideo(mic(Me, 1, 0));
    EXPECT_EQ(video->currentFrame(), publicFrames[0]);
    EXPECT_EQ(states, std::vector<int>{1});
    // Dropped by a manager; C takes the position.
    mics.MicClosed(Me, 0);
    EXPECT_EQ(states.back(), 0) << "the button no longer shows a microphone";
    mics.ShowMicVideo(mic(10003, 1, 0));
    EXPECT_CALL(engine, CloseMyMic());
    video->RequestMyMic(0);
    EXPECT_EQ(publicFrames[0]->UserID, 10003) << "C stays shown";
}

TEST_F(OwnMicrophone, APrivateFrameTheEngineClosedIsNotTouchedAgain)
{
    mics.ShowMicVideo(mic(Me, 2, -1));
    TframeAVShow* own = floating(Me);
    ASSERT_NE(own, nullptr);
    EXPECT_TRUE(own->isVisible());
    EXPECT_EQ(own->pos(), QPoint(248, 105));
    EXPECT_EQ(video->currentFrame(), own);
    mics.MicClosed(Me, -1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(floating(Me), nullptr);
    EXPECT_EQ(video->currentFrame(), nullptr);
    EXPECT_CALL(engine, CloseMyMic());
    video->RequestMyMic(0);
    EXPECT_EQ(states.back(), 0);
    EXPECT_EQ(video->privateFrames().FreePlace(Me), 0);
}

TEST_F(OwnMicrophone, TheManagerButtonFollowsPrivateModesAndTheLinksEndEmptiesTheViewers)
{
    std::vector<bool> enabled;
    QObject::connect(&mics, &RoomMics::privateMicManagerEnabled,
                     [&](bool on) { enabled.push_back(on); });
    for (const int16_t mode : {5, 1, 2, 0, 4, -1})
        mics.OwnMicMode(mode);
    EXPECT_EQ(enabled, (std::vector<bool>{true, true, false})) << "modes 2 and 4 on, -1 off";
    TMicViewerItem viewer;
    viewer.UserID = 10002;
    viewer.Since = QDateTime(QDate(2026, 12, 14), QTime(9, 0));
    mics.MicViewer(viewer, 1);
    ASSERT_EQ(mics.viewers().viewers().size(), 1);
    // Reported twice: listed once, with the first time.
    TMicViewerItem again = viewer;
    again.Since = viewer.Since.addSecs(60);
    mics.MicViewer(again, 1);
    ASSERT_EQ(mics.viewers().viewers().size(), 1);
    EXPECT_EQ(mics.viewers().viewers().front().Since, viewer.Since);
    mics.EndAll();
    EXPECT_TRUE(mics.viewers().viewers().isEmpty());
}

TEST_F(OwnMicrophone, EveryClosingPathLeavesNoFrameAndAFreePlace)
{
    const int32_t other = 10002;
    const struct
    {
        const char* what;
        std::function<void()> close;
    } paths[] = {
        {"the microphone's end", [&] { mics.MicClosed(other, -1); }},
        {"cut off by the holder", [&] { mics.PrivateMicCut(other); }},
        {"the holder leaving", [&] { mics.UserLeft(other); }},
        {"the link going", [&] { mics.EndAll(); }},
        {"its close button",
         [&] {
             EXPECT_CALL(engine, DisconnectPrivateMic(other));
             floating(other)->btnClose->click();
         }},
    };
    for (const auto& path : paths) {
        mics.ShowMicVideo(mic(other, 2, -1));
        ASSERT_NE(floating(other), nullptr) << path.what;
        path.close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(floating(other), nullptr) << path.what;
        EXPECT_EQ(video->privateFrames().FreePlace(other), 0) << path.what;
    }
    // The own frame's close button leaves the microphone.
    mics.ShowMicVideo(mic(Me, 4, -1));
    EXPECT_CALL(engine, CloseMyMic());
    floating(Me)->btnClose->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(floating(Me), nullptr);
    EXPECT_EQ(states.back(), 0);
}

TEST_F(OwnMicrophone, FloatingFramesStayReachableWhenTheWindowShrinks)
{
    for (int32_t uid = 10002; uid < 10012; ++uid)
        mics.ShowMicVideo(mic(uid, 2, -1));
    TframeAVShow* tenth = floating(10011);
    ASSERT_NE(tenth, nullptr);
    EXPECT_EQ(tenth->pos(), QPoint(248, 720 - 206)) << "place 9 lies below 720";
    EXPECT_CALL(engine, DisconnectPrivateMic(10012));
    mics.ShowMicVideo(mic(10012, 2, -1));
    EXPECT_EQ(floating(10012), nullptr) << "an eleventh is refused, and not watched";
    window.resize(800, 480);
    EXPECT_EQ(tenth->pos(), QPoint(248, 480 - 206));
    EXPECT_EQ(floating(10004)->pos(), QPoint(800 - 242, 105));
}

} // namespace
