#pragma once

// The cameras the system lists and a preview of one of them, and the
// driver's own settings of a camera: two small interfaces that the
// program fills with Qt Multimedia and V4L2 at start-up and tests fill
// with cameras of their own.

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>

#include <cstdint>
#include <memory>

class QVideoSink;

namespace Video {

struct CameraInfo
{
    QString id; // stays the same while the camera is plugged in
    QString name;
};

class Cameras : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // In the system's order.
    virtual QList<CameraInfo> list() const = 0;
    // Sends the camera's pictures to sink until stopped; false when it
    // cannot start. Starting another stops the one before.
    virtual bool startPreview(const QString& id, QVideoSink* sink) = 0;
    virtual void stopPreview() = 0;

signals:
    void listChanged();
    // The running preview failed and stopped.
    void previewFailed();
};

struct CameraControl
{
    enum class Kind
    {
        Integer,
        Boolean,
        Menu,
    };
    uint32_t id = 0;
    QString name;
    Kind kind = Kind::Integer;
    int minimum = 0;
    int maximum = 0;
    int step = 1;
    int value = 0;
    QList<QPair<int, QString>> items; // a menu's values and texts
};

class CameraControls
{
public:
    virtual ~CameraControls() = default;
    // The camera's settings; empty when it has none or they cannot be read.
    virtual QList<CameraControl> list(const QString& cameraId) = 0;
    // False when it could not be written.
    virtual bool set(const QString& cameraId, uint32_t control, int value) = 0;
};

// What the program uses: handed in at start-up by its owner, who keeps
// them until the windows are gone; until then no cameras and no settings.
Cameras& SystemCameras();
void UseSystemCameras(Cameras* cameras);
CameraControls& SystemCameraControls();
void UseSystemCameraControls(CameraControls* controls);

// Qt Multimedia's video inputs; the ids are their device paths.
std::unique_ptr<Cameras> MakeQtCameras();
// The V4L2 controls of a camera whose id is a device path.
std::unique_ptr<CameraControls> MakeV4l2Controls();

} // namespace Video
