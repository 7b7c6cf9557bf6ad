// The video device dialog over cameras held by the test: the list with
// "禁用", the choice read back from "AVSet.ini" and written to both stores,
// the preview, a camera plugged in while it is open, the driver's settings;
// and "打开本地视频" of the expert settings.

#include "CameraChoice.h"
#include "IniFile.h"
#include "TfrmExpertSettings.h"
#include "TfrmVideoWizzard.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSlider>
#include <QTemporaryDir>
#include <QVideoFrame>
#include <QVideoFrameFormat>
#include <QVideoSink>

#include <gtest/gtest.h>

namespace {

using Video::CameraControl;
using Video::CameraInfo;

// Cameras whose preview is one grey picture; a camera named "broken"
// cannot start.
class FakeCameras final : public Video::Cameras
{
public:
    QList<CameraInfo> cameras;
    QString previewing; // the running preview's camera, empty when none
    // Counts every start, including those that fail.
    int starts = 0;

    QList<CameraInfo> list() const override { return cameras; }
    bool startPreview(const QString& id, QVideoSink* sink) override
    {
        // The running preview is stopped first, so a failed start leaves nothing previewing.
        stopPreview();
        ++starts;
        if (id == QLatin1String("broken"))
            return false;
        previewing = id;
        QVideoFrame frame(QVideoFrameFormat(QSize(64, 48), QVideoFrameFormat::Format_BGRA8888));
        if (frame.map(QVideoFrame::WriteOnly)) {
            // Every mapped byte is set to 0x80; the preview test reads this back as grey.
            std::fill_n(frame.bits(0), frame.mappedBytes(0), uchar(0x80));
            frame.unmap();
        }
        sink->setVideoFrame(frame);
        return true;
    }
    void stopPreview() override { previewing.clear(); }
};

class FakeControls final : public Video::CameraControls
{
public:
    QList<CameraControl> controls;
    // Each set call is recorded in order, and every call reports success.
    QList<std::tuple<QString, uint32_t, int>> written;

    QList<CameraControl> list(const QString&) override { return controls; }
    bool set(const QString& camera, uint32_t control, int value) override
    {
        written.append({camera, control, value});
        return true;
    }
};

struct Fixture
{
    QTemporaryDir dir;
    // Each fixture has its own temporary directory, so the file starts out absent.
    QString path = dir.filePath(QStringLiteral("AVSet.ini"));
    FakeCameras cameras;
    FakeControls controls;

    // User-scope settings persist between tests, so the stored choice is removed before each
    // fixture is used.
    Fixture() { QSettings(QSettings::UserScope, "ZedaRavu").remove("VideoDrvIndex"); }
    void twoCameras()
    {
        cameras.cameras = {{"/dev/video0", "USB 摄像头"}, {"/dev/video2", "内置摄像头"}};
    }
    QStringList items(const TfrmVideoWizzard& dialog) const
    {
        QStringList texts;
        for (int i = 0; i < dialog.cbDevice->count(); ++i)
            texts.append(dialog.cbDevice->itemText(i));
        return texts;
    }
    // Reads the key that the dialog writes in the "AVSet" section of the file.
    QString inFile() const { return IniFile(path).readString("AVSet", "VideoDrvIndex"); }
    QVariant inSettings() const
    {
        return QSettings(QSettings::UserScope, "ZedaRavu").value("VideoDrvIndex");
    }
};

TEST(VideoDevices, WithoutACameraOnly禁用IsListedAndStoredAsMinusOne)
{
    Fixture f;
    TfrmVideoWizzard dialog(f.cameras, f.controls, f.path);
    EXPECT_EQ(dialog.windowTitle(), "视频设备");
    EXPECT_EQ(dialog.size(), QSize(340, 291));
    EXPECT_EQ(f.items(dialog), QStringList{"禁用"});
    EXPECT_EQ(dialog.choice(), CameraChoice::Disabled);
    EXPECT_FALSE(dialog.btnAdjust->isEnabled());
    dialog.show();
    EXPECT_EQ(f.cameras.starts, 0);
    dialog.btnOk->click();
    EXPECT_FALSE(dialog.isVisible());
    // The count of cameras (0) would name the first camera plugged in later.
    EXPECT_EQ(f.inFile(), "-1");
    EXPECT_EQ(f.inSettings().toInt(), -1);
}

TEST(VideoDevices, TheStoredChoiceIsSelectedWhenItNamesACamera)
{
    const struct
    {
        const char* stored; // nullptr: no file
        int selected;
    } cases[] = {{nullptr, 0}, {"0", 0}, {"1", 1}, {"2", 2}, {"-1", 2}, {"7", 2}, {"摄像头", 2}};
    for (const auto& c : cases) {
        Fixture f;
        f.twoCameras();
        if (c.stored)
            IniFile(f.path).writeString("AVSet", "VideoDrvIndex", QString::fromUtf8(c.stored));
        TfrmVideoWizzard dialog(f.cameras, f.controls, f.path);
        EXPECT_EQ(f.items(dialog), QStringList({"USB 摄像头", "内置摄像头", "禁用"}));
        EXPECT_EQ(dialog.cbDevice->currentIndex(), c.selected) << (c.stored ? c.stored : "none");
    }
}

TEST(VideoDevices, OkStoresTheChoiceInBothPlacesAndCancelNothing)
{
    const struct
    {
        int item;
        int stored;
    } cases[] = {{1, 1}, {2, -1}, {0, 0}};
    for (const auto& c : cases) {
        Fixture f;
        f.twoCameras();
        TfrmVideoWizzard dialog(f.cameras, f.controls, f.path);
        dialog.show();
        dialog.cbDevice->setCurrentIndex(c.item);
        dialog.btnCancel->click();
        // Cancel creates no file.
        EXPECT_FALSE(QFile::exists(f.path)) << "取消 writes nothing";
        EXPECT_FALSE(f.inSettings().isValid());
        dialog.show();
        dialog.cbDevice->setCurrentIndex(c.item);
        dialog.btnOk->click();
        EXPECT_EQ(f.inFile().toInt(), c.stored) << c.item;
        EXPECT_EQ(f.inSettings().toInt(), c.stored);
        // A new dialog over the same file and settings must select the saved item again.
        TfrmVideoWizzard again(f.cameras, f.controls, f.path);
        EXPECT_EQ(again.cbDevice->currentIndex(), c.item) << "chosen again at the next opening";
    }
}

TEST(VideoDevices, ThePreviewShowsTheSelectedCameraWhileOpen)
{
    Fixture f;
    f.twoCameras();
    // The failing camera is item 2, so "禁用" moves to item 3.
    f.cameras.cameras.append(CameraInfo{"broken", "坏摄像头"});
    TfrmVideoWizzard dialog(f.cameras, f.controls, f.path);
    dialog.cbDevice->setCurrentIndex(1);
    EXPECT_EQ(f.cameras.starts, 0) << "no preview before the dialog shows";
    dialog.show();
    EXPECT_EQ(f.cameras.previewing, "/dev/video2");
    EXPECT_FALSE(dialog.pnlPreview->picture().isNull());
    // The grey frame reaches the panel's painting.
    EXPECT_EQ(dialog.pnlPreview->grab().toImage().pixelColor(100, 75), QColor(0x80, 0x80, 0x80));

    // Switching to the failing camera ends the previous preview, because the fake stops it before
    // the start fails.
    dialog.cbDevice->setCurrentIndex(2); // broken
    EXPECT_TRUE(f.cameras.previewing.isEmpty());
    EXPECT_TRUE(dialog.pnlPreview->picture().isNull()) << "a failure leaves no preview";
    dialog.cbDevice->setCurrentIndex(0);
    EXPECT_EQ(f.cameras.previewing, "/dev/video0");
    // A failure reported after a successful start also clears the picture.
    emit f.cameras.previewFailed();
    EXPECT_TRUE(dialog.pnlPreview->picture().isNull());

    dialog.cbDevice->setCurrentIndex(3); // 禁用
    EXPECT_TRUE(f.cameras.previewing.isEmpty());
    dialog.cbDevice->setCurrentIndex(0);
    dialog.btnCancel->click();
    EXPECT_TRUE(f.cameras.previewing.isEmpty()) << "closing stops the preview";
}

TEST(VideoDevices, ACameraPluggedInWhileOpenIsListedAndTheChoiceStays)
{
    Fixture f;
    f.twoCameras();
    IniFile(f.path).writeString("AVSet", "VideoDrvIndex", "1");
    TfrmVideoWizzard dialog(f.cameras, f.controls, f.path);
    dialog.show();
    const int starts = f.cameras.starts;
    // Prepending shifts every index by one. The dialog is expected to keep the chosen camera,
    // which moves from index 1 to 2, without restarting its preview.
    f.cameras.cameras.prepend(CameraInfo{"/dev/video4", "新摄像头"});
    emit f.cameras.listChanged();
    EXPECT_EQ(f.items(dialog), QStringList({"新摄像头", "USB 摄像头", "内置摄像头", "禁用"}));
    EXPECT_EQ(dialog.cbDevice->currentText(), "内置摄像头");
    EXPECT_EQ(dialog.choice(), 2);
    EXPECT_EQ(f.cameras.starts, starts) << "the same camera goes on showing";

    // The chosen camera unplugged: "禁用", and its preview ends.
    f.cameras.cameras.removeLast();
    emit f.cameras.listChanged();
    EXPECT_EQ(dialog.cbDevice->currentText(), "禁用");
    EXPECT_TRUE(f.cameras.previewing.isEmpty());
    dialog.btnOk->click();
    EXPECT_EQ(f.inFile(), "-1");
}

TEST(VideoDevices, PictureSettingsAreWrittenAsTheyAreMoved)
{
    Fixture f;
    f.twoCameras();
    // The seventh value is what the widgets show at opening: slider 0, box checked, and menu value
    // 1, which is "50 Hz".
    CameraControl brightness{1, "Brightness", CameraControl::Kind::Integer, -64, 64, 1, 0, {}};
    CameraControl automatic{2, "White Balance, Auto", CameraControl::Kind::Boolean, 0, 1, 1, 1, {}};
    CameraControl frequency{3,
                            "Power Line Frequency",
                            CameraControl::Kind::Menu,
                            0,
                            2,
                            1,
                            1,
                            {{0, "Disabled"}, {1, "50 Hz"}, {2, "60 Hz"}}};
    f.controls.controls = {brightness, automatic, frequency};
    TfrmVideoWizzard dialog(f.cameras, f.controls, f.path);
    dialog.show();
    dialog.btnAdjust->click();
    // The settings window is looked up as a child of the dialog.
    auto* settings = dialog.findChild<TfrmCameraControls*>();
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->windowTitle(), "画质调节");
    // Each widget is named after its control.
    auto* slider = settings->findChild<QSlider*>("Brightness");
    auto* box = settings->findChild<QCheckBox*>("White Balance, Auto");
    auto* menu = settings->findChild<QComboBox*>("Power Line Frequency");
    ASSERT_TRUE(slider && box && menu);
    EXPECT_EQ(slider->minimum(), -64);
    EXPECT_EQ(slider->value(), 0);
    EXPECT_TRUE(box->isChecked());
    EXPECT_EQ(menu->currentText(), "50 Hz");
    EXPECT_TRUE(f.controls.written.isEmpty()) << "showing writes nothing";
    slider->setValue(20);
    box->click();
    menu->setCurrentIndex(2);
    using Write = std::tuple<QString, uint32_t, int>;
    // Each write carries the selected camera, item 0, then the control's number and the new value.
    // Clicking the box turns 1 into 0.
    EXPECT_EQ(f.controls.written,
              (QList<Write>{{"/dev/video0", 1, 20}, {"/dev/video0", 2, 0}, {"/dev/video0", 3, 2}}));
    settings->close();

    // No camera, or one without settings: nothing opens.
    dialog.cbDevice->setCurrentIndex(2);
    EXPECT_FALSE(dialog.btnAdjust->isEnabled());
    dialog.cbDevice->setCurrentIndex(0);
    EXPECT_TRUE(dialog.btnAdjust->isEnabled());
    // The camera is selected again so that its now-empty control list is read.
    f.controls.controls.clear();
    dialog.cbDevice->setCurrentIndex(0);
    dialog.btnAdjust->click();
    // Pending deferred deletions are carried out first, so a window scheduled for deletion is not
    // counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(dialog.findChild<TfrmCameraControls*>(), nullptr);
}

TEST(VideoDevices, TheExpertSettingsOpenTheDialogOnce)
{
    Fixture f;
    f.twoCameras();
    // The expert dialog builds its video dialog on whatever cameras are installed here. The
    // Restore destructor resets the cameras even when an ASSERT returns early.
    Video::UseSystemCameras(&f.cameras);
    const struct Restore
    {
        ~Restore() { Video::UseSystemCameras(nullptr); }
    } restore;
    Mixer::MemoryBackend mixer;
    TfrmExpertSettings expert(mixer);
    expert.show();
    EXPECT_EQ(expert.lblLocalVideo->text().contains("打开本地视频"), true);
    // Each activation after a cancel must still find exactly one video dialog among the children.
    for (int i = 0; i < 2; ++i) {
        emit expert.lblLocalVideo->linkActivated("video");
        const auto dialogs = expert.findChildren<TfrmVideoWizzard*>();
        ASSERT_EQ(dialogs.size(), 1);
        EXPECT_TRUE(dialogs.front()->isVisible());
        // Two cameras plus "禁用", so the installed fake is the one listed.
        EXPECT_EQ(f.items(*dialogs.front()).size(), 3);
        dialogs.front()->btnCancel->click();
    }
}

} // namespace
