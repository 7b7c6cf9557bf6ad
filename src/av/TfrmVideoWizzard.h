#pragma once

// "视频设备": the user picks the camera the next room entry uses, sees it
// in a preview and tunes the driver's picture settings; "确定" stores the
// choice.

#include "Cameras.h"

#include <QDialog>
#include <QImage>
#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;
class QVideoSink;

// The pictures of a video sink, painted as the video frames paint theirs.
class VideoPreview : public QWidget
{
public:
    explicit VideoPreview(QWidget* parent = nullptr);

    QVideoSink* sink() const { return m_sink; }
    const QImage& picture() const { return m_picture; }
    void clear();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVideoSink* m_sink;
    QImage m_picture;
};

// The driver's own settings of one camera, each written as it is moved:
// numbers as sliders, switches as boxes, menus as lists.
class TfrmCameraControls : public QDialog
{
    Q_OBJECT

public:
    TfrmCameraControls(const QList<Video::CameraControl>& controls, Video::CameraControls& access,
                       const QString& cameraId, QWidget* parent = nullptr);
};

class TfrmVideoWizzard : public QDialog
{
    Q_OBJECT

public:
    // settingsPath: the "AVSet.ini" the choice is read from and written to.
    TfrmVideoWizzard(Video::Cameras& cameras, Video::CameraControls& controls, QString settingsPath,
                     QWidget* parent = nullptr);
    ~TfrmVideoWizzard() override;

    QLabel* lblSelect;
    QLabel* lblHint;
    QComboBox* cbDevice;
    VideoPreview* pnlPreview;
    QPushButton* btnAdjust;
    QPushButton* btnOk;
    QPushButton* btnCancel;

    // The selected camera's position, or CameraChoice::Disabled.
    int choice() const;

protected:
    void showEvent(QShowEvent* event) override;
    // Closing, by any button, stops the preview.
    void hideEvent(QHideEvent* event) override;

private:
    // Lists the cameras and "禁用", keeping the camera of id selected
    // ("禁用" when it is gone, or for an empty id).
    void listCameras(const QString& id);
    QString selectedId() const;
    void preview();
    void adjust();

    Video::Cameras& m_cameras;
    Video::CameraControls& m_controls;
    QString m_settingsPath;
    QList<Video::CameraInfo> m_listed;
};
