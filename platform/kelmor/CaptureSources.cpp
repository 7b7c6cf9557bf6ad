/*
 * Chooses what the own microphone sends and buffers it for the coding thread. Devices start on
 * construction unless GeneratedOnly. Camera frames arrive on the main thread through a QVideoSink
 * and replace m_latest, and input bytes are appended to m_samples, both under m_mutex. picture and
 * sound then take from these on the stream's thread. A device that is missing, disabled or
 * unsupported, or that later reports an error, leaves cameraInUse or inputInUse false, and the
 * pattern or the tone is used instead.
 */
#include "CaptureSources.h"

#include "CameraChoice.h"
#include "TestPattern.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSource>
#include <QCamera>
#include <QCameraDevice>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QVideoFrame>
#include <QVideoSink>

#include <algorithm>

namespace {

// At most a second of sound waits for the coding thread.
constexpr size_t MaxWaitingSamples = Audio::SampleRate;

} // namespace

CaptureSources::CaptureSources(QObject* parent) : QObject(parent)
{
    if (GeneratedOnly())
        return;
    startCamera();
    startInput();
}

CaptureSources::~CaptureSources()
{
    // Only the devices are stopped here; the camera, session, sink and source are children of this
    // object and are deleted with it.
    if (m_camera)
        m_camera->stop();
    if (m_input)
        m_input->stop();
}

bool CaptureSources::GeneratedOnly()
{
    // Read once per process, so setting the variable after the first call has no effect.
    static const bool generated = !qEnvironmentVariableIsEmpty("TIVANO_AV_GENERATED");
    return generated;
}

void CaptureSources::startCamera()
{
    const QList<QCameraDevice> cameras = QMediaDevices::videoInputs();
    // FromSettings is given the number of listed cameras; Disabled means the test pattern is sent.
    const int index = CameraChoice::FromSettings(static_cast<int>(cameras.size()));
    if (index == CameraChoice::Disabled)
        return; // the pattern
    m_camera = new QCamera(cameras[index], this);
    m_session = new QMediaCaptureSession(this);
    m_sink = new QVideoSink(this);
    m_session->setCamera(m_camera);
    m_session->setVideoSink(m_sink);
    connect(m_sink, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame& frame) {
        const QImage picture = frame.toImage();
        if (picture.isNull())
            return;
        const std::lock_guard lock(m_mutex);
        // Scaled without keeping the aspect ratio, to exactly the pattern's size, which is the
        // size the stream's VP8 encoder is made for.
        m_latest = picture.scaled(TestPattern::Width, TestPattern::Height, Qt::IgnoreAspectRatio,
                                  Qt::SmoothTransformation);
    });
    // Once this is set, cameraInUse stays false and picture falls back to the pattern.
    connect(m_camera, &QCamera::errorOccurred, this, [this] { m_cameraFailed = true; });
    m_camera->start();
}

void CaptureSources::startInput()
{
    const QAudioDevice device = QMediaDevices::defaultAudioInput();
    if (device.isNull())
        return;
    QAudioFormat format;
    // This is the rate, channel count and sample type the Opus encoder takes, so samples pass
    // through unconverted. An input that cannot give this format is not used, and the tone is
    // sent.
    format.setSampleRate(Audio::SampleRate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    if (!device.isFormatSupported(format))
        return;
    m_input = new QAudioSource(device, format, this);
    m_inputDevice = m_input->start();
    if (!m_inputDevice) {
        m_inputFailed = true;
        return;
    }
    connect(m_inputDevice, &QIODevice::readyRead, this, [this] {
        const QByteArray bytes = m_inputDevice->readAll();
        const auto* samples = reinterpret_cast<const int16_t*>(bytes.constData());
        const std::lock_guard lock(m_mutex);
        m_samples.insert(m_samples.end(), samples, samples + bytes.size() / 2);
        // The oldest samples go first: with 50,000 waiting, 2,000 are dropped, so the coding
        // thread stays within a second of live sound.
        while (m_samples.size() > MaxWaitingSamples)
            m_samples.pop_front();
    });
    connect(m_input, &QAudioSource::stateChanged, this, [this](QAudio::State state) {
        if (state == QAudio::StoppedState && m_input->error() != QAudio::NoError)
            m_inputFailed = true;
    });
}

QImage CaptureSources::picture(uint32_t user, uint32_t frame)
{
    if (cameraInUse()) {
        const std::lock_guard lock(m_mutex);
        // A camera that has not yet produced a frame still yields the pattern.
        if (!m_latest.isNull())
            return m_latest;
    }
    return TestPattern::Frame(user, frame);
}

void CaptureSources::sound(int16_t* samples)
{
    if (!inputInUse())
        return m_tone.next(samples);
    const std::lock_guard lock(m_mutex);
    // An input that has not caught up gives silence, never the tone.
    if (m_samples.size() < static_cast<size_t>(Audio::PacketSamples)) {
        // With fewer than 960 samples waiting, say 500, the packet is silence and the 500 stay for
        // the next call.
        std::fill_n(samples, Audio::PacketSamples, int16_t(0));
        return;
    }
    std::copy_n(m_samples.begin(), Audio::PacketSamples, samples);
    m_samples.erase(m_samples.begin(), m_samples.begin() + Audio::PacketSamples);
}
