/*
 * Provides the camera list and preview through Qt Multimedia, and each camera's adjustable
 * settings through V4L2 ioctls, behind process-wide registrations. SystemCameras and
 * SystemCameraControls return whatever was registered, or a fallback that lists nothing and
 * refuses every request. QtCameras runs at most one preview, tearing the previous one down before
 * starting another. V4l2Controls opens the camera's device node only for the length of a single
 * list or set call.
 */
#include "Cameras.h"

#include <QCamera>
#include <QCameraDevice>
#include <QMediaCaptureSession>
#include <QMediaDevices>

#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace Video {

namespace {

// The fallback when nothing is registered: no cameras, and every preview fails.
class NoCameras final : public Cameras
{
public:
    QList<CameraInfo> list() const override { return {}; }
    bool startPreview(const QString&, QVideoSink*) override { return false; }
    void stopPreview() override {}
};

class NoControls final : public CameraControls
{
public:
    QList<CameraControl> list(const QString&) override { return {}; }
    bool set(const QString&, uint32_t, int) override { return false; }
};

// Not owned here; a registered object must stay alive until it is replaced or nullptr is
// registered.
Cameras* g_cameras = nullptr;
CameraControls* g_controls = nullptr;

class QtCameras final : public Cameras
{
public:
    // Stops a running camera before freeing it and its session.
    ~QtCameras() override
    {
        if (m_camera)
            m_camera->stop();
        delete m_session;
        delete m_camera;
    }

    QList<CameraInfo> list() const override
    {
        // Watched from the first listing on: the multimedia backend loads
        // when a dialog asks, not at start-up.
        if (!m_devices) {
            m_devices = std::make_unique<QMediaDevices>();
            connect(m_devices.get(), &QMediaDevices::videoInputsChanged, this,
                    &Cameras::listChanged);
        }
        QList<CameraInfo> cameras;
        for (const QCameraDevice& device : QMediaDevices::videoInputs())
            cameras.append({QString::fromUtf8(device.id()), device.description()});
        return cameras;
    }

    // Replaces any running preview; an id matching no current input returns false without starting
    // anything.
    bool startPreview(const QString& id, QVideoSink* sink) override
    {
        stopPreview();
        for (const QCameraDevice& device : QMediaDevices::videoInputs()) {
            if (QString::fromUtf8(device.id()) != id)
                continue;
            m_camera = new QCamera(device);
            m_session = new QMediaCaptureSession;
            m_session->setCamera(m_camera);
            m_session->setVideoSink(sink);
            // A later camera error ends the preview and emits previewFailed.
            connect(m_camera, &QCamera::errorOccurred, this, [this] {
                stopPreview();
                emit previewFailed();
            });
            m_camera->start();
            // An error while starting may have stopped the preview already.
            if (m_camera && m_camera->error() == QCamera::NoError)
                return true;
            stopPreview();
            return false;
        }
        return false;
    }

    // Later deletion: a failing camera stops its preview from its own signal.
    void stopPreview() override
    {
        if (m_camera) {
            // Disconnecting first keeps a stopping camera from reaching the error handler and
            // emitting previewFailed again.
            m_camera->disconnect(this);
            m_camera->stop();
            m_camera->deleteLater();
            // The sink is detached at once, before the session's deferred deletion.
            m_session->setVideoSink(nullptr);
            m_session->deleteLater();
        }
        m_camera = nullptr;
        m_session = nullptr;
    }

private:
    mutable std::unique_ptr<QMediaDevices> m_devices;
    QCamera* m_camera = nullptr;
    QMediaCaptureSession* m_session = nullptr;
};

// One open device for one call.
class Device
{
public:
    // Only paths under /dev/ are opened; any other id leaves the descriptor at -1, so every ioctl
    // fails. Opened read-write, non-blocking and not inherited by child processes.
    explicit Device(const QString& path)
    {
        if (path.startsWith(QLatin1String("/dev/")))
            m_fd = ::open(path.toLocal8Bit().constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    }
    ~Device()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    // Retries calls interrupted by a signal; false on an unopened device or any other error.
    bool ioctl(unsigned long request, void* argument) const
    {
        if (m_fd < 0)
            return false;
        int result = 0;
        do
            result = ::ioctl(m_fd, request, argument);
        while (result < 0 && errno == EINTR);
        return result >= 0;
    }

private:
    int m_fd = -1;
};

constexpr int MaxMenuItems = 64;

class V4l2Controls final : public CameraControls
{
public:
    // Each query returns the control after the given id, so the walk ends when the driver reports
    // no more or the device did not open. Disabled and read-only controls, other types, empty
    // menus and unreadable values are left out.
    QList<CameraControl> list(const QString& cameraId) override
    {
        const Device device(cameraId);
        QList<CameraControl> controls;
        v4l2_queryctrl query{};
        query.id = V4L2_CTRL_FLAG_NEXT_CTRL;
        while (device.ioctl(VIDIOC_QUERYCTRL, &query)) {
            const uint32_t id = query.id;
            // Set again before any continue, so a skipped control still advances the walk.
            query.id |= V4L2_CTRL_FLAG_NEXT_CTRL;
            if (query.flags & (V4L2_CTRL_FLAG_DISABLED | V4L2_CTRL_FLAG_READ_ONLY))
                continue;
            CameraControl control;
            control.id = id;
            control.name = QString::fromUtf8(
                reinterpret_cast<const char*>(query.name),
                qstrnlen(reinterpret_cast<const char*>(query.name), sizeof query.name));
            control.minimum = query.minimum;
            control.maximum = query.maximum;
            control.step = query.step > 0 ? query.step : 1;
            switch (query.type) {
            case V4L2_CTRL_TYPE_INTEGER:
                control.kind = CameraControl::Kind::Integer;
                break;
            case V4L2_CTRL_TYPE_BOOLEAN:
                control.kind = CameraControl::Kind::Boolean;
                break;
            case V4L2_CTRL_TYPE_MENU:
            case V4L2_CTRL_TYPE_INTEGER_MENU:
                control.kind = CameraControl::Kind::Menu;
                control.items = menuItems(device, query);
                if (control.items.isEmpty())
                    continue;
                break;
            default:
                continue; // buttons, strings, compound values
            }
            v4l2_control value{};
            value.id = id;
            if (!device.ioctl(VIDIOC_G_CTRL, &value))
                continue;
            control.value = value.value;
            controls.append(control);
        }
        return controls;
    }

    // Opens the device only for this write; false when it cannot be opened or the driver refuses
    // the value.
    bool set(const QString& cameraId, uint32_t control, int value) override
    {
        v4l2_control write{};
        write.id = control;
        write.value = value;
        return Device(cameraId).ioctl(VIDIOC_S_CTRL, &write);
    }

private:
    // Example: minimum 0, maximum 1000 queries indexes 0 to 63 only. Indexes the driver rejects
    // are skipped, so each pair keeps the driver's own index; integer menus show their number as
    // text.
    static QList<QPair<int, QString>> menuItems(const Device& device, const v4l2_queryctrl& query)
    {
        QList<QPair<int, QString>> items;
        // A driver's bounds are not trusted to be small.
        const int64_t last =
            std::min<int64_t>(query.maximum, int64_t(query.minimum) + MaxMenuItems - 1);
        for (int64_t index = query.minimum; index <= last; ++index) {
            v4l2_querymenu item{};
            item.id = query.id;
            item.index = static_cast<uint32_t>(index);
            if (!device.ioctl(VIDIOC_QUERYMENU, &item))
                continue; // a gap in the menu
            const QString text =
                query.type == V4L2_CTRL_TYPE_MENU
                    ? QString::fromUtf8(
                          reinterpret_cast<const char*>(item.name),
                          qstrnlen(reinterpret_cast<const char*>(item.name), sizeof item.name))
                    : QString::number(item.value);
            items.append({static_cast<int>(index), text});
        }
        return items;
    }
};

} // namespace

Cameras& SystemCameras()
{
    static NoCameras none;
    return g_cameras ? *g_cameras : none;
}

// Registering nullptr brings back the fallback.
void UseSystemCameras(Cameras* cameras)
{
    g_cameras = cameras;
}

CameraControls& SystemCameraControls()
{
    static NoControls none;
    return g_controls ? *g_controls : none;
}

// Registering nullptr brings back the fallback.
void UseSystemCameraControls(CameraControls* controls)
{
    g_controls = controls;
}

std::unique_ptr<Cameras> MakeQtCameras()
{
    return std::make_unique<QtCameras>();
}

std::unique_ptr<CameraControls> MakeV4l2Controls()
{
    return std::make_unique<V4l2Controls>();
}

} // namespace Video
