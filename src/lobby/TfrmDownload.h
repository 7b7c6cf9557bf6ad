#pragma once

// The update window: downloads the update program into the application
// directory through the engine library's download service, shows its size,
// progress and speed, and starts it once the service has checked it. The
// service's messages arrive as posted TWindowMessageEvents. Closing before
// the end asks first and stops the task.

#include "IClientEngine.h"
#include "UpdateProgress.h"

#include <QDialog>

#include <memory>

class QLabel;
class QMovie;
class QProgressBar;
class QPushButton;
class QTimer;
class TDownloadServiceHelper;
class TResDLL;

class TfrmDownload : public QDialog
{
    Q_OBJECT

public:
    // serviceFactory: where the service comes from; the engine library's
    // CreateDownLoadService unless given (tests).
    explicit TfrmDownload(TResDLL& resources,
                          CreateDownLoadServiceFunction serviceFactory = nullptr);
    ~TfrmDownload() override;

    void done(int result) override;
    void reject() override;

    // Controls, named as the form names them.
    QLabel* imgDownLoad;
    QLabel* lblSize;
    QLabel* lblProgress;
    QLabel* lblSpeed;
    QProgressBar* Gauge;
    QPushButton* btn1;
    QPushButton* btn2;
    QTimer* tmr;

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void startDownload();
    void sizeKnown(int64_t total);
    void progressed(int64_t received);
    void finished();
    void failed();
    void tmrTimer();
    void stopTask();

    std::unique_ptr<TDownloadServiceHelper> m_service;
    QMovie* m_animation = nullptr;
    QString m_programPath;
    UpdateProgress m_progress;
    bool m_finished = false;
    bool m_closed = false; // ended; messages still on their way are ignored
    int32_t m_task = 0;
};
