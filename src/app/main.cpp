// The client's start-up: unit initialisation, the application object, the
// data module and the windows, in that order. The login dialog decides
// whether the message loop runs at all.

#include "AlsaMixer.h"
#include "Cameras.h"
#include "DebugLog.h"
#include "IClientEngine.h"
#include "TfrmHall.h"
#include "TfrmLogin.h"
#include "TfrmSimpleGift.h"
#include "TgSkarn.h"
#include "TivanoApplication.h"
#include "WebPanes.h"

#include <QWindow>

#include <memory>

namespace {

// Writes a debug line the first time a window is exposed.
class FirstExposure : public QObject
{
public:
    FirstExposure(QWindow* window, QString line) : m_line(std::move(line))
    {
        if (window)
            window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed()) {
            watched->removeEventFilter(this);
            WriteDebugLine(m_line);
        }
        return false;
    }

private:
    QString m_line;
};

} // namespace

int main(int argc, char* argv[])
{
    WriteDebugLine(QStringLiteral("start: debug log on"));
    WriteDebugLine(QStringLiteral("start: vocabulary tables"));
    // The banner, hall and registration pages load their browser module later.
    PrepareForWebPanes();

    TivanoApplication application(argc, argv);
    FinishPreparingForWebPanes();
    WriteDebugLine(QStringLiteral("start: application object"));
    // The room engine's own windows belong to this application while it runs.
    SetApplication(&application);
    struct EngineApplication
    {
        ~EngineApplication() { SetApplication(nullptr); }
    } engineApplication;

    // The sound mixer the rooms' volumes work on, before any window holds it.
    Mixer::UseSystemMixer(Mixer::MakeAlsaBackend());
    // The cameras and their settings that the video device dialog offers.
    const std::unique_ptr<Video::Cameras> cameras = Video::MakeQtCameras();
    const std::unique_ptr<Video::CameraControls> cameraControls = Video::MakeV4l2Controls();
    Video::UseSystemCameras(cameras.get());
    Video::UseSystemCameraControls(cameraControls.get());

    TgSkarn dataModule(&application);
    if (!dataModule.skinData1.isEmpty())
        application.setStyleSheet(dataModule.skinData1);
    WriteDebugLine(QStringLiteral("start: data module created"));

    // Made after the login dialog; kept until the hall and its rooms are gone.
    std::unique_ptr<TfrmSimpleGift> simpleGift;
    QImage hint;
    dataModule.resources().LoadJpeg(hint, QStringLiteral("loginhint"), QStringLiteral("JPG"));
    TfrmHall hall(dataModule.FaceList, dataModule.imgLstNavigation, QPixmap::fromImage(hint));
    WriteDebugLine(QStringLiteral("start: hall window created"));
    TfrmLogin login(hall, dataModule.resources());
    hall.attach(login);
    WriteDebugLine(QStringLiteral("start: login dialog created"));
    // One quick-gift chooser for every room.
    simpleGift = std::make_unique<TfrmSimpleGift>(dataModule.gGiftInfoManager);
    hall.SetSimpleGift(simpleGift.get());

    // The moment a user first sees the program.
    login.winId();
    FirstExposure onScreen(login.windowHandle(), QStringLiteral("start: login dialog on screen"));
    if (login.exec() != QDialog::Accepted) {
        WriteDebugLine(QStringLiteral("start: login cancelled, program ends"));
        return 0;
    }
    hall.show();
    WriteDebugLine(QStringLiteral("start: logged in, message loop runs"));
    return application.exec();
}
