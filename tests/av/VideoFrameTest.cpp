// The video frame with a recording stand-in for the AV control: the steps
// of showing and closing a user, a failing call, the control's events, the
// switches and menu inert while empty, the toolbar, snapshots, floating
// frames freed from their own close event, and the badge and snapshot rules.

#include "TSpectrumPanel.h"
#include "TestSupport.h"
#include "TframeAVShow.h"
#include "VideoFrameRules.h"

#include <QCursor>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Records every call; a named call can be made to fail.
class RecordingControl final : public IAVEngine
{
public:
    int32_t QueryInterface(const TGuid&, void**) override { return ComResult::NoInterface; }
    int32_t AddRef() override { return 1; }
    int32_t Release() override
    {
        calls << QStringLiteral("Release");
        released = true;
        return 0;
    }
    int32_t Reserved3() override { return 0; }
    int32_t Reserved4() override { return 0; }
    int32_t Reserved5() override { return 0; }
    int32_t Reserved6() override { return 0; }
    int32_t OpenStream(const char16_t* address, uint16_t port, int32_t value, uint8_t own) override
    {
        return call(QStringLiteral("OpenStream %1 %2 %3 %4")
                        .arg(QString::fromStdU16String(address))
                        .arg(port)
                        .arg(value)
                        .arg(own));
    }
    int32_t CloseStream() override { return call(QStringLiteral("CloseStream")); }
    int32_t SetParameterA(int32_t v) override
    {
        return call(QStringLiteral("SetParameterA %1").arg(v));
    }
    int32_t SetParameterB(int32_t v) override
    {
        return call(QStringLiteral("SetParameterB %1").arg(v));
    }
    int32_t Reserved11() override { return 0; }
    int32_t Reserved12() override { return 0; }
    int32_t Reserved13() override { return 0; }
    int32_t EnableVideo(int32_t on) override
    {
        return call(QStringLiteral("EnableVideo %1").arg(on));
    }
    int32_t EnableAudio(int32_t on) override
    {
        return call(QStringLiteral("EnableAudio %1").arg(on));
    }
    int32_t ZoomIn() override { return call(QStringLiteral("ZoomIn")); }
    int32_t SaveSnapshot(const char16_t* path, int32_t* written) override
    {
        *written = snapshotResult;
        return call(QStringLiteral("SaveSnapshot %1").arg(QString::fromStdU16String(path)));
    }

    int32_t call(const QString& what)
    {
        calls << what;
        return what.startsWith(failing) && !failing.isEmpty() ? -1 : 0;
    }

    QStringList calls;
    QString failing;
    int32_t snapshotResult = 1;
    bool released = false;
    IAVEngineEvents* events = nullptr;
};

// The controls the frames made, the last one at hand.
std::vector<std::unique_ptr<RecordingControl>> controls;
RecordingControl* control = nullptr;

IAVEngine* createRecording(QWidget*, IAVEngineEvents* events)
{
    controls.push_back(std::make_unique<RecordingControl>());
    control = controls.back().get();
    control->events = events;
    return control;
}

class VideoFrame : public ::testing::Test
{
protected:
    void TearDown() override
    {
        controls.clear();
        control = nullptr;
    }
    void show(TframeAVShow& frame, int kind = 1, bool own = false, int32_t uid = 10002)
    {
        frame.ShowUser(own, uid, QStringLiteral("演示用户二"), 1, 1010, kind,
                       QStringLiteral("127.0.0.1"), 5000, 100, own ? 1 : 0);
    }
};

// Until a user is shown the gift button stays disabled; showing one enables it, and CloseUser
// disables it again further down.
TEST_F(VideoFrame, ShowingAUserFollowsItsStepsAndClosingUndoesThem)
{
    TframeAVShow frame(createRecording, nullptr);
    frame.show();
    EXPECT_FALSE(frame.btnGift1->isEnabled());
    show(frame);
    // With the helper's defaults the order is: both parameters at 2500, the stream opened from the
    // address, port 5000 and value 100, and then audio switched on, because the user is not the
    // viewer's own.
    EXPECT_EQ(control->calls, (QStringList{"SetParameterA 2500", "SetParameterB 2500",
                                           "OpenStream 127.0.0.1 5000 100 0", "EnableAudio 1"}));
    EXPECT_EQ(frame.UserID, 10002);
    EXPECT_EQ(frame.MicKind, 1);
    EXPECT_TRUE(frame.AudioOn && frame.VideoOn);
    // The audio switch is checked when sound is off, not on. This is why it is unchecked here
    // while AudioOn holds, and checked after the own user is shown below.
    EXPECT_FALSE(frame.btnAudioSwitch->isChecked());
    EXPECT_TRUE(frame.btnZoomIn->isVisibleTo(frame.pnlTop));
    EXPECT_TRUE(frame.btnGift1->isEnabled() && frame.btnGift2->isEnabled());
    EXPECT_EQ(frame.lblName->text(), QStringLiteral("演示用户二"));
    EXPECT_TRUE(frame.imgWait->isVisible());
    EXPECT_FALSE(frame.imgBack->isVisible());
    EXPECT_TRUE(frame.tmrToolbar.isActive());

    // Someone else on the same frame: the first one is closed before.
    control->calls.clear();
    // Another user is shown while 10002 still holds the frame. The recorded CloseStream comes
    // first, and with own set the sequence ends in EnableAudio 0.
    show(frame, 1, true, 10001);
    EXPECT_EQ(control->calls.value(0), QStringLiteral("CloseStream"));
    EXPECT_EQ(control->calls.last(), QStringLiteral("EnableAudio 0"));
    EXPECT_FALSE(frame.AudioOn);
    EXPECT_TRUE(frame.btnAudioSwitch->isChecked()) << "the own sound is off";

    // CloseUser returns the frame to its empty state: UserID 0, MicKind -1, no name, the
    // background image and not the wait image, and toolbar, gauge and timer all hidden or stopped.
    frame.CloseUser();
    EXPECT_EQ(control->calls.last(), QStringLiteral("CloseStream"));
    EXPECT_EQ(frame.UserID, 0);
    EXPECT_EQ(frame.MicKind, -1);
    EXPECT_TRUE(frame.lblName->text().isEmpty());
    EXPECT_TRUE(frame.imgBack->isVisible());
    EXPECT_FALSE(frame.imgWait->isVisible());
    EXPECT_FALSE(frame.gaugeSpectrum->isVisible());
    EXPECT_FALSE(frame.btnGift1->isEnabled());
    EXPECT_FALSE(frame.btnZoomIn->isVisibleTo(frame.pnlTop));
    EXPECT_FALSE(frame.tmrToolbar.isActive());
}

TEST_F(VideoFrame, AFailedCallEndsItsHandler)
{
    TframeAVShow frame(createRecording, nullptr);
    // The prefix match makes OpenStream fail whatever its arguments are. The -1 it returns has to
    // stop ShowUser right there.
    control->failing = QStringLiteral("OpenStream");
    show(frame);
    // The failed OpenStream is the last recorded call, so EnableAudio never follows it.
    EXPECT_EQ(control->calls.last(), QStringLiteral("OpenStream 127.0.0.1 5000 100 0"));
    EXPECT_FALSE(frame.btnGift1->isEnabled()) << "the steps after it are not taken";
}

TEST_F(VideoFrame, TheControlsEventsReachTheFrame)
{
    TframeAVShow frame(createRecording, nullptr);
    frame.show();
    show(frame);
    QStringList raised;
    // The three callbacks are set after show(), so they are read when the event fires and not
    // captured when the user is shown.
    frame.OnSelectUserToChat = [&](int32_t uid, const QString&) {
        raised << QString("chat %1").arg(uid);
    };
    frame.OnSelectUserToGift = [&](int32_t uid, const QString&) {
        raised << QString("gift %1").arg(uid);
    };
    frame.OnFindUserInUserList = [&](int32_t uid, const QString&) {
        raised << QString("find %1").arg(uid);
    };
    // A single OnClick from the control raises chat, gift and find, in that order, each with the
    // shown user's id.
    control->events->OnClick();
    EXPECT_EQ(raised, (QStringList{"chat 10002", "gift 10002", "find 10002"}));
    raised.clear();
    QTest::mouseClick(frame.lblName, Qt::LeftButton);
    EXPECT_EQ(raised.size(), 3) << "a click on the name too";

    // A spectrum made only of zeros must leave the gauge hidden, so an all-silent stream draws
    // nothing.
    const std::vector<int16_t> zeros(16, 0);
    control->events->OnFFTOut(zeros.data(), 16);
    EXPECT_FALSE(frame.gaugeSpectrum->isVisible()) << "nothing but zeros";
    std::vector<int16_t> values(16, 0);
    values[6] = 200;
    // In this expectation the value 200 placed at input index 6 shows up in bar 3.
    control->events->OnFFTOut(values.data(), 16);
    EXPECT_TRUE(frame.gaugeSpectrum->isVisible());
    EXPECT_EQ(frame.gaugeSpectrum->bars()[3], 200);

    // OnVideoOut only posts a message. The wait image is swapped out only once the posted events
    // are delivered, which means the control's callback returns before the widgets change.
    control->events->OnVideoOut();
    EXPECT_TRUE(frame.imgWait->isVisible()) << "answered after the event returns";
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(frame.imgWait->isVisible());
    EXPECT_FALSE(frame.imgBack->isVisible());
    // The gauge is moved to the bottom-left once the picture arrives: x is 2 and y is 186 - 20 - 2
    // = 164.
    EXPECT_EQ(frame.gaugeSpectrum->pos(), QPoint(2, 186 - 20 - 2));

    // A picture announced for a showing that has ended changes nothing.
    control->events->OnVideoOut();
    frame.CloseUser();
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(frame.imgBack->isVisible()) << "emptied before the message came";
    // This announcement is made while the frame is empty and is still queued when 10003 is shown.
    // It must not clear the new user's wait image.
    control->events->OnVideoOut();
    show(frame, 1, false, 10003);
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(frame.imgWait->isVisible()) << "the next user's picture has not come yet";
}

TEST_F(VideoFrame, SwitchesAndMenuDoNothingWhileEmpty)
{
    TframeAVShow frame(createRecording, nullptr);
    frame.show();
    // With no user shown, all three buttons record no calls and leave their check states alone.
    // The audio switch stays checked, meaning muted, while the frame is empty.
    frame.btnVideoSwitch->click();
    frame.btnAudioSwitch->click();
    frame.btnMenu->click();
    EXPECT_TRUE(control->calls.isEmpty());
    EXPECT_FALSE(frame.btnVideoSwitch->isChecked());
    EXPECT_TRUE(frame.btnAudioSwitch->isChecked());
    EXPECT_FALSE(frame.popMenu->isVisible());

    show(frame);
    control->calls.clear();
    frame.btnVideoSwitch->click();
    EXPECT_EQ(control->calls, QStringList{"EnableVideo 0"});
    // With video switched off the background image shows in place of the picture.
    EXPECT_TRUE(frame.imgBack->isVisible()) << "the background while video is off";
    frame.btnAudioSwitch->click();
    EXPECT_EQ(control->calls.last(), QStringLiteral("EnableAudio 0"));
    frame.btnZoomIn->click();
    EXPECT_EQ(control->calls.last(), QStringLiteral("ZoomIn"));

    // The next user starts with video on and the switch released.
    show(frame, 1, false, 10003);
    EXPECT_TRUE(frame.VideoOn);
    EXPECT_FALSE(frame.btnVideoSwitch->isChecked());
    control->calls.clear();
    frame.btnVideoSwitch->click();
    EXPECT_EQ(control->calls, QStringList{"EnableVideo 0"}) << "one click turns it off";
}

TEST_F(VideoFrame, TheMenuOffersCancellingOnlyOnAPublicMicrophone)
{
    TframeAVShow frame(createRecording, nullptr);
    frame.show();
    // Kind 1 offers the cancel item and kind 2 hides it. The menu is closed each time so the next
    // click opens it fresh.
    for (const int kind : {1, 2}) {
        show(frame, kind);
        frame.btnMenu->click();
        ASSERT_TRUE(frame.popMenu->isVisible());
        EXPECT_EQ(frame.miCancelMic->isVisible(), kind == 1) << kind;
        frame.popMenu->close();
    }
    int cancelled = 0;
    frame.OnCancelMic = [&](int32_t uid, const QString&) { cancelled = uid; };
    // trigger() fires the action even though it is hidden for the kind-2 user shown last. The
    // callback therefore gets 10002 from the current user.
    frame.miCancelMic->trigger();
    EXPECT_EQ(cancelled, 10002);
}

TEST_F(VideoFrame, TheToolbarShowsWhileThePointerIsOverTheFrame)
{
    TframeAVShow frame(createRecording, nullptr);
    frame.move(100, 100);
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    show(frame);
    QCursor::setPos(frame.mapToGlobal(QPoint(120, 100)));
    // Some platforms ignore setPos. There the pointer never reaches the frame, so the test is
    // skipped rather than failed.
    if (QCursor::pos() != frame.mapToGlobal(QPoint(120, 100)))
        GTEST_SKIP() << "this platform does not move the pointer";
    // The toolbar follows the pointer through tmrToolbar and does not change at once, so both
    // checks poll for up to 3000 ms.
    EXPECT_TRUE(TestSupport::waitUntil([&] { return frame.pnlTop->isVisible(); }, 3000));
    EXPECT_EQ(frame.pnlTop->geometry().topLeft(), frame.pnlVideo->geometry().topLeft());
    QCursor::setPos(frame.mapToGlobal(QPoint(-20, -20)));
    EXPECT_TRUE(TestSupport::waitUntil([&] { return !frame.pnlTop->isVisible(); }, 3000));
}

TEST_F(VideoFrame, SnapshotsTakeTheNextFreeNameAndAreToldWhenWritten)
{
    const QString folder = TestSupport::appDir() + "Users/demo/capture";
    // Removing the folder first clears files left by earlier runs, so the taken-name check sees
    // only the file this test creates.
    QDir(folder).removeRecursively();
    TframeAVShow frame(createRecording, nullptr);
    frame.SetCaptureFolder(folder);
    show(frame);
    QDir().mkpath(folder);
    // The uid and a three-digit counter form the name. With 10002001.bmp already present, the
    // first snapshot skips to 10002002.bmp.
    QFile(folder + "/10002001.bmp").open(QIODevice::WriteOnly);
    QStringList told;
    frame.OnCaptureVideo = [&](const QString& path) { told << path; };
    frame.btnCapture->click();
    EXPECT_EQ(control->calls.last(), "SaveSnapshot " + folder + "/10002002.bmp");
    EXPECT_EQ(told, QStringList{folder + "/10002002.bmp"});
    // With 0 written the counter still moves on to 003, but OnCaptureVideo is not called.
    control->snapshotResult = 0;
    frame.btnCapture->click();
    EXPECT_EQ(control->calls.last(), "SaveSnapshot " + folder + "/10002003.bmp");
    EXPECT_EQ(told.size(), 1) << "nothing said when none was written";

    TframeAVShow another(createRecording, nullptr);
    // A new frame starts its own SnapshotCount at 0, so the counter is not shared between frames.
    EXPECT_EQ(another.SnapshotCount, 0) << "a counter per frame";
}

// A floating frame follows the pointer after a left press alone inside the
// top 20 pixels of its strip or name; other presses leave it where it is.
TEST_F(VideoFrame, AFloatingFrameIsDraggedByItsStrip)
{
    QWidget window;
    window.resize(900, 700);
    auto* frame = new TframeAVShow(createRecording, nullptr, &window);
    frame->MakeFloating();
    frame->move(100, 100);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    show(*frame, 2);
    // The helper warps the real cursor and sends synthetic press, move and release events 30 right
    // and 40 down. A frame that follows the drag moves by the same amount.
    const auto drag = [&](QWidget* on, QPoint at, Qt::KeyboardModifiers modifiers) {
        QCursor::setPos(on->mapToGlobal(at));
        QTest::mousePress(on, Qt::LeftButton, modifiers, at);
        QCursor::setPos(on->mapToGlobal(at) + QPoint(30, 40));
        QTest::mouseMove(on, at + QPoint(30, 40));
        QTest::mouseRelease(on, Qt::LeftButton, modifiers, at + QPoint(30, 40));
    };
    // A press at y 10 in the strip moves the frame from (100,100) to (130,140). The drag by the
    // name then adds the same offset again, giving (160,180).
    drag(frame->pnlBottom, {120, 10}, Qt::NoModifier);
    EXPECT_EQ(frame->pos(), QPoint(130, 140));
    drag(frame->lblName, {5, 5}, Qt::NoModifier);
    EXPECT_EQ(frame->pos(), QPoint(160, 180)) << "by the name too";
    drag(frame->pnlBottom, {120, 0}, Qt::NoModifier);
    EXPECT_EQ(frame->pos(), QPoint(160, 180)) << "not on the top edge itself";
    drag(frame->pnlBottom, {120, 10}, Qt::ShiftModifier);
    EXPECT_EQ(frame->pos(), QPoint(160, 180)) << "the left button alone";
}

TEST_F(VideoFrame, AFloatingFrameMayBeFreedByItsCloseEvent)
{
    // The frame is made on the heap without a parent because its own close callback deletes it.
    auto* frame = new TframeAVShow(createRecording, nullptr);
    frame->MakeFloating();
    EXPECT_TRUE(frame->btnClose->isVisibleTo(frame->pnlTop));
    show(*frame, 2);
    RecordingControl* recording = control;
    int32_t closed = 0;
    frame->OnCloseVideo = [&](int32_t uid) {
        closed = uid;
        // The frame is deleted from inside its own close callback, so its click handler must not
        // touch the frame once OnCloseVideo returns.
        delete frame;
    };
    frame->btnClose->click();
    EXPECT_EQ(closed, 10002);
    // The last two calls must be CloseStream and then Release. This shows the stream is ended
    // before the frame lets go of the control during destruction.
    EXPECT_EQ(recording->calls.mid(recording->calls.size() - 2),
              (QStringList{"CloseStream", "Release"}))
        << "the stream ends before the control goes";
}

TEST(VideoFrameRules, TheBadgeAndSnapshotNames)
{
    // In this table, type 1 gives the level when the level is 1010 or 2014 and gives 1 when the
    // level is 100. Every other type, including 306, gives back the type itself.
    const struct
    {
        int type;
        int level;
        int badge;
    } badges[] = {{50, 1010, 50},  {1, 1010, 1010}, {1, 100, 1},    {49, 2015, 49},
                  {200, 100, 200}, {1, 2014, 2014}, {30, 1100, 30}, {256 + 50, 100, 306}};
    for (const auto& c : badges)
        EXPECT_EQ(BadgeNumber(c.type, c.level), c.badge) << c.type << "/" << c.level;

    int32_t counter = 0;
    const QStringList taken{"f/7001.bmp", "f/7002.bmp"};
    // The counter is raised before each name is built, and taken names are skipped. For prefix 7
    // with 7001 and 7002 taken, the name is 7003 and the counter ends at 3.
    EXPECT_EQ(
        NextSnapshotName("f", 7, counter, [&](const QString& p) { return taken.contains(p); }),
        "f/7003.bmp");
    EXPECT_EQ(counter, 3);
    // From 999 the counter goes to 1000, and it is written out in full, so the name is 71000.
    // Three digits is a minimum, not a fixed width.
    counter = 999;
    EXPECT_EQ(NextSnapshotName("f", 7, counter, [](const QString&) { return false; }),
              "f/71000.bmp");
}

} // namespace
