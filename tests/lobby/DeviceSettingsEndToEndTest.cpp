// The sound and camera settings of a room window of the real program, on a
// sound card held in memory, with a real tivano-server: the control frame's
// volumes and mutes move the card's lines, "高级设置" sets a sound mode,
// "打开本地视频" stores "禁用" for this camera-less machine; entering again,
// the other window lists the user without a camera and still sees and hears
// the generated picture and tone on the public microphone.

#include "AppPaths.h"
#include "IniFile.h"
#include "MemoryMixerCards.h"
#include "RoomActions.h"
#include "RoomWindowFixture.h"
#include "TSpectrumPanel.h"
#include "TestPattern.h"
#include "TframeAVShow.h"
#include "TframeControl.h"
#include "TfrmExpertSettings.h"
#include "TfrmVideoWizzard.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSlider>

#include <gtest/gtest.h>

namespace {

using namespace MemoryCards;

class DeviceSettings : public RoomWindow
{
protected:
    // What the frame's video shows now, if it is the pattern.
    static std::optional<TestPattern::Reading> reading(TframeAVShow* frame)
    {
        for (QWidget* child :
             frame->pnlVideo->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (child != frame->imgWait && child != frame->imgBack && child != frame->gaugeSpectrum)
                return TestPattern::Read(child->grab().toImage());
        }
        return std::nullopt;
    }
};

TEST_F(DeviceSettings, VolumesModesAndTheCameraChoiceFromARoomWindow)
{
    // The process's mixer from here on: one usual card in memory.
    auto card = std::make_unique<MemoryBackend>();
    card->devices = {UsualCard()};
    MemoryBackend* mixer = card.get();
    UseSystemMixer(std::move(card));

    logIn("demo"); // 10001
    followRoomLink(1001);
    TfrmRoom* a = waitForRoom(1001);
    ASSERT_NE(a, nullptr);
    std::unique_ptr<TfrmRoom> b = enterSecondWindow(*data, server, 1001, 10002);
    ASSERT_TRUE(b);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return b->users().FindUser(10001); }, 15000));

    // The control frame's sliders and toggles.
    TframeControl* control = a->frameUserCtr;
    EXPECT_EQ(control->tbReceiveVolume->value(), 31000) << "the master's larger channel";
    EXPECT_EQ(control->tbSendVolume->value(), 10000) << "the larger microphone";
    control->tbSendVolume->setValue(4321);
    EXPECT_EQ(mixer->at(WaveInMic)->controls[0].values, (QList<int>{4321, 4321}));
    EXPECT_EQ(mixer->at(SpeakerMic)->controls[0].values, (QList<int>{4321, 4321}));
    control->tbReceiveVolume->setValue(60000);
    EXPECT_EQ(mixer->at({0, 0})->controls[0].values, (QList<int>{60000, 60000}));
    control->btnReceiveMute->click();
    EXPECT_EQ(mixer->at({0, 0})->controls[1].values, QList<int>{1});
    control->btnSendMute->click();
    EXPECT_EQ(mixer->at(WaveInMic)->controls[1].values, QList<int>{1});
    control->btnSendMute->click();
    EXPECT_EQ(mixer->at(WaveInMic)->controls[1].values, QList<int>{0});

    // "高级设置": speech keeps both microphones and mutes the stereo mix.
    mixer->at(SpeakerMic)->controls[1].values = {1};
    control->btnAdvanceSet->click();
    auto* expert = a->findChild<TfrmExpertSettings*>();
    ASSERT_NE(expert, nullptr);
    EXPECT_TRUE(expert->isVisible());
    EXPECT_EQ(expert->tbRecordingMic->value(), 4321);
    expert->rbSpeech->click();
    EXPECT_EQ(mixer->at(WaveInMic)->controls[1].values, QList<int>{0});
    EXPECT_EQ(mixer->at(StereoMix)->controls[1].values, QList<int>{1});
    EXPECT_EQ(mixer->at(SpeakerMic)->controls[1].values, QList<int>{0});

    // "打开本地视频": this machine's cameras, none here; "确定" stores "禁用".
    emit expert->lblLocalVideo->linkActivated(QStringLiteral("video"));
    auto* video = expert->findChild<TfrmVideoWizzard*>();
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->cbDevice->currentText(), QStringLiteral("禁用"));
    video->btnOk->click();
    EXPECT_EQ(IniFile(AppPaths::appPath("AVSet.ini")).readString("AVSet", "VideoDrvIndex"), "-1");
    EXPECT_EQ(QSettings(QSettings::UserScope, "ZedaRavu").value("VideoDrvIndex").toInt(), -1);
    expert->btnClose->click();

    // Entering again: listed without a camera, seen and heard on the microphone.
    a->close();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !b->users().FindUser(10001); }, 15000));
    followRoomLink(1001);
    const auto ownWindow = []() -> TfrmRoom* {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            auto* room = qobject_cast<TfrmRoom*>(window);
            if (room && room->isVisible() && room->users().ownId() == 10001)
                return room;
        }
        return nullptr;
    };
    ASSERT_TRUE(TestSupport::waitUntil([&] { return ownWindow() != nullptr; }, 15000));
    a = ownWindow();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return b->users().FindUser(10001); }, 15000));
    EXPECT_FALSE(b->users().FindUser(10001)->Camera);
    a->connection().actions().OpenMyMic(1);
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] {
            const auto seen = reading(b->frameAV1);
            return seen && seen->user == 10001;
        },
        15000));
    const uint16_t first = reading(b->frameAV1)->counter;
    EXPECT_TRUE(TestSupport::waitUntil(
        [&] {
            const auto seen = reading(b->frameAV1);
            return seen && seen->counter > first + 5;
        },
        10000))
        << "the picture moves on";
    ASSERT_TRUE(
        TestSupport::waitUntil([&] { return b->frameAV1->gaugeSpectrum->isVisible(); }, 10000));
    const auto bars = b->frameAV1->gaugeSpectrum->bars();
    EXPECT_EQ(std::max_element(bars.begin(), bars.end()) - bars.begin(), 3) << "the tone's band";
}

} // namespace
