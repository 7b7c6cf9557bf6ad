// The AV control of the real library, in widgets offscreen, with a media
// relay on loopback: its slots, the own microphone shown as it is sent, a
// watcher's pictures and spectrum, the switches, snapshots and the zoom.

#include "IAVEngine.h"
#include "InterfaceSlots.h"
#include "MediaRelay.h"
#include "TestPattern.h"
#include "TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QTest>
#include <QWidget>

#include <dlfcn.h>
#include <gtest/gtest.h>

namespace {

using TestSupport::waitUntil;

TEST(AVEngineSlots, FollowTheControlsInterface)
{
    EXPECT_EQ(slotOf(&IAVEngine::Reserved3), 3u);
    EXPECT_EQ(slotOf(&IAVEngine::Reserved6), 6u);
    EXPECT_EQ(slotOf(&IAVEngine::OpenStream), 7u);
    EXPECT_EQ(slotOf(&IAVEngine::CloseStream), 8u);
    EXPECT_EQ(slotOf(&IAVEngine::SetParameterA), 9u);
    EXPECT_EQ(slotOf(&IAVEngine::SetParameterB), 10u);
    EXPECT_EQ(slotOf(&IAVEngine::Reserved13), 13u);
    EXPECT_EQ(slotOf(&IAVEngine::EnableVideo), 14u);
    EXPECT_EQ(slotOf(&IAVEngine::EnableAudio), 15u);
    EXPECT_EQ(slotOf(&IAVEngine::ZoomIn), 16u);
    EXPECT_EQ(slotOf(&IAVEngine::SaveSnapshot), 17u);
    EXPECT_EQ(slotOf(&IAVEngineEvents::OnVideoOut), 0u);
    EXPECT_EQ(slotOf(&IAVEngineEvents::OnMouseDown), 4u);
}

// Every event the control raises.
class Recorder final : public IAVEngineEvents
{
public:
    void OnVideoOut() override { ++videoOut; }
    void OnVolumeOut(uint32_t) override {}
    void OnFFTOut(const int16_t* data, int32_t length) override
    {
        lastFft.assign(data, data + length);
        ++ffts;
    }
    void OnClick() override { ++clicks; }
    void OnMouseDown() override { ++presses; }

    int videoOut = 0;
    int ffts = 0;
    int clicks = 0;
    int presses = 0;
    std::vector<int16_t> lastFft;
};

class AVControl : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_library = dlopen(KELMOR_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(m_library, nullptr) << dlerror();
        create = reinterpret_cast<CreateAVEngineFunction>(dlsym(m_library, CreateAVEngineName));
        ASSERT_NE(create, nullptr);
        QString error;
        ASSERT_TRUE(relay.start(&error));
    }

    // A control in a host of the frame's video size.
    IAVEngine* control(QWidget& host, Recorder& events)
    {
        host.resize(242, 186);
        host.show();
        return create(&host, &events);
    }
    static QWidget* view(QWidget& host) { return host.findChildren<QWidget*>().value(0); }

    void* m_library = nullptr;
    CreateAVEngineFunction create = nullptr;
    MediaRelay relay{QStringLiteral("127.0.0.1")};
};

TEST_F(AVControl, TheOwnMicrophoneIsShownAsItIsSentAndAWatcherSeesAndHearsIt)
{
    const uint16_t publishing = relay.openPort(1, 10001, true);
    const uint16_t watching = relay.openPort(1, 10002, false);
    QWidget ownHost;
    QWidget watchHost;
    Recorder ownEvents;
    Recorder watchEvents;
    IAVEngine* own = control(ownHost, ownEvents);
    IAVEngine* watcher = control(watchHost, watchEvents);
    ASSERT_TRUE(own && watcher);
    EXPECT_LT(own->OpenStream(u"no address", publishing, 100, 1), 0);
    ASSERT_EQ(own->SetParameterA(2500), 0);
    ASSERT_EQ(own->OpenStream(u"127.0.0.1", publishing, 100, 1), 0);
    ASSERT_EQ(own->EnableAudio(0), 0);
    ASSERT_EQ(watcher->OpenStream(u"127.0.0.1", watching, 100, 0), 0);
    ASSERT_TRUE(waitUntil([&] { return ownEvents.videoOut == 1 && watchEvents.videoOut == 1; }));
    ASSERT_TRUE(waitUntil([&] { return watchEvents.ffts >= 3; }));

    // The view fills the host; the snapshot is the picture sent, read back.
    EXPECT_EQ(view(watchHost)->geometry(), watchHost.rect());
    const QString path = TestSupport::appDir() + "snapshot.bmp";
    int32_t written = -1;
    ASSERT_EQ(watcher->SaveSnapshot(reinterpret_cast<const char16_t*>(path.utf16()), &written), 0);
    EXPECT_EQ(written, 1);
    const auto reading = TestPattern::Read(QImage(path));
    ASSERT_TRUE(reading);
    EXPECT_EQ(reading->user, 10001u);
    const QString unwritable = TestSupport::appDir() + "no/such/folder/snapshot.bmp";
    watcher->SaveSnapshot(reinterpret_cast<const char16_t*>(unwritable.utf16()), &written);
    EXPECT_EQ(written, 0);

    // The spectrum: eight pairs (value, 0), the tone's band the loudest.
    ASSERT_EQ(watchEvents.lastFft.size(), 16u);
    int loudest = 0;
    for (int band = 0; band < 8; ++band) {
        EXPECT_EQ(watchEvents.lastFft[2 * band + 1], 0);
        if (watchEvents.lastFft[2 * band] > watchEvents.lastFft[2 * loudest])
            loudest = band;
    }
    EXPECT_EQ(loudest, 3);

    // Sound off: no more spectrum; video off and on: announced again.
    watcher->EnableAudio(0);
    QTest::qWait(200); // what was on its way is handled
    const int ffts = watchEvents.ffts;
    QTest::qWait(300);
    EXPECT_EQ(watchEvents.ffts, ffts);
    watcher->EnableVideo(0);
    watcher->EnableVideo(1);
    EXPECT_TRUE(waitUntil([&] { return watchEvents.videoOut == 2; }));
    // Video off, then the next stream: shown from its first picture.
    watcher->EnableVideo(0);
    ASSERT_EQ(watcher->OpenStream(u"127.0.0.1", watching, 100, 0), 0);
    EXPECT_TRUE(waitUntil([&] { return watchEvents.videoOut == 3; }));

    // A press and a click on the video; the zoomed view, 640 × 480.
    QTest::mouseClick(view(watchHost), Qt::LeftButton);
    EXPECT_EQ(watchEvents.presses, 1);
    EXPECT_EQ(watchEvents.clicks, 1);
    ASSERT_EQ(watcher->ZoomIn(), 0);
    const QWidgetList windows = QApplication::topLevelWidgets();
    EXPECT_TRUE(std::any_of(windows.begin(), windows.end(), [](QWidget* w) {
        return w->isVisible() && w->size() == QSize(640, 480);
    }));

    // Closed: the picture goes; no snapshot without one.
    ASSERT_EQ(watcher->CloseStream(), 0);
    watcher->SaveSnapshot(reinterpret_cast<const char16_t*>(path.utf16()), &written);
    EXPECT_EQ(written, 0);
    own->Release();
    watcher->Release();
    EXPECT_TRUE(ownHost.findChildren<QWidget*>().isEmpty()) << "the view goes with the control";
}

} // namespace
