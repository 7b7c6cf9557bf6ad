#include "AVEngine.h"

#include "AudioCodec.h"
#include "Letterbox.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QEvent>
#include <QMediaDevices>
#include <QMouseEvent>
#include <QPainter>

#include <array>
#include <functional>

namespace {

constexpr QSize ZoomSize(640, 480);

} // namespace

PictureView::PictureView(IAVEngineEvents* events, QWidget* parent)
    : QWidget(parent), m_events(events)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PictureView::setPicture(const QImage& picture)
{
    m_picture = picture;
    update();
}

void PictureView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    PaintLetterboxed(painter, rect(), m_picture);
}

void PictureView::mousePressEvent(QMouseEvent*)
{
    m_pressed = true;
    if (m_events)
        m_events->OnMouseDown();
}

void PictureView::mouseReleaseEvent(QMouseEvent* event)
{
    const bool click = m_pressed && rect().contains(event->position().toPoint());
    m_pressed = false;
    if (click && m_events)
        m_events->OnClick();
}

AVEngine::AVEngine(QWidget* host, IAVEngineEvents* events)
    : m_host(host), m_events(events), m_view(new PictureView(events, host))
{
    m_view->setGeometry(host->rect());
    m_view->lower(); // beneath whatever the frame lays over the control
    m_view->show();
    host->installEventFilter(this);
}

AVEngine::~AVEngine()
{
    CloseStream();
    delete m_zoomed;
    delete m_view;
    if (m_host)
        m_host->removeEventFilter(this);
}

int32_t AVEngine::QueryInterface(const TGuid& iid, void** object)
{
    if (!object)
        return ComResult::Pointer;
    if (iid == IAVEngine::IID || iid == IUnknown::IID) {
        AddRef();
        *object = static_cast<IAVEngine*>(this);
        return ComResult::Ok;
    }
    *object = nullptr;
    return ComResult::NoInterface;
}

int32_t AVEngine::AddRef()
{
    return ++m_references;
}

int32_t AVEngine::Release()
{
    const int remaining = --m_references;
    if (remaining == 0)
        delete this;
    return remaining;
}

int32_t AVEngine::OpenStream(const char16_t* address, uint16_t port, int32_t, uint8_t own)
{
    CloseStream();
    // The stream's events come to this object on the main thread; what an
    // earlier stream left on its way is recognised by its number and dropped.
    // The stream is closed before this object goes, so nothing is posted to
    // it after.
    const uint64_t stream = ++m_streamNumber;
    const auto onMainThread = [this, stream](std::function<void()> handle) {
        QMetaObject::invokeMethod(
            this,
            [this, stream, handle = std::move(handle)] {
                if (stream == m_streamNumber)
                    handle();
            },
            Qt::QueuedConnection);
    };
    MediaStream::Events events;
    events.picture = [this, onMainThread](const QImage& picture) {
        onMainThread([this, picture] { showPicture(picture); });
    };
    events.sound = [this, onMainThread](const std::vector<int16_t>& samples) {
        onMainThread([this, samples] { playSound(samples); });
    };
    m_stream = std::make_unique<MediaStream>(std::move(events));
    if (own) {
        // The own picture is shown here as it is sent.
        m_capture = std::make_unique<CaptureSources>();
        MediaStream* sending = m_stream.get();
        CaptureSources* capture = m_capture.get();
        m_stream->setSources(
            [this, onMainThread, sending, capture](uint32_t frame) {
                const QImage picture = capture->picture(sending->user(), frame);
                onMainThread([this, picture] { showPicture(picture); });
                return picture;
            },
            [capture](int16_t* samples) { capture->sound(samples); });
    }
    m_videoOn = true; // each stream starts with its picture shown
    m_announceVideo = true;
    m_spectrum.reset();
    m_samplesSinceFft = 0;
    if (!m_stream->open(QString::fromUtf16(address), port, own != 0)) {
        m_stream.reset();
        m_capture.reset();
        return -1;
    }
    return ComResult::Ok;
}

int32_t AVEngine::CloseStream()
{
    ++m_streamNumber;
    if (m_stream) {
        m_stream->close(); // no stream event after this
        m_stream.reset();
    }
    m_capture.reset(); // the stream no longer takes from it
    m_noOutput = false;
    if (m_sink) {
        m_sink->stop();
        delete m_sink;
        m_sink = nullptr;
        m_output = nullptr;
    }
    if (m_view)
        m_view->setPicture({});
    if (m_zoomed)
        m_zoomed->setPicture({});
    return ComResult::Ok;
}

int32_t AVEngine::SetParameterA(int32_t value)
{
    m_parameterA = value;
    return ComResult::Ok;
}

int32_t AVEngine::SetParameterB(int32_t value)
{
    m_parameterB = value;
    return ComResult::Ok;
}

int32_t AVEngine::EnableVideo(int32_t on)
{
    m_videoOn = on != 0;
    if (m_videoOn)
        m_announceVideo = true;
    else if (m_view)
        m_view->setPicture({});
    return ComResult::Ok;
}

int32_t AVEngine::EnableAudio(int32_t on)
{
    m_audioOn = on != 0;
    return ComResult::Ok;
}

int32_t AVEngine::ZoomIn()
{
    if (!m_zoomed) {
        m_zoomed = new PictureView(nullptr, nullptr);
        m_zoomed->setAttribute(Qt::WA_DeleteOnClose);
        m_zoomed->resize(ZoomSize);
    }
    if (m_view)
        m_zoomed->setPicture(m_view->picture());
    m_zoomed->show();
    m_zoomed->raise();
    return ComResult::Ok;
}

int32_t AVEngine::SaveSnapshot(const char16_t* path, int32_t* written)
{
    if (!written)
        return ComResult::Pointer;
    *written = 0;
    if (m_view && !m_view->picture().isNull() &&
        m_view->picture().save(QString::fromUtf16(path), "BMP"))
        *written = 1;
    return ComResult::Ok;
}

bool AVEngine::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_host && event->type() == QEvent::Resize && m_view)
        m_view->setGeometry(m_host->rect());
    return QObject::eventFilter(watched, event);
}

void AVEngine::showPicture(const QImage& picture)
{
    if (!m_stream || !m_videoOn || !m_view)
        return;
    m_view->setPicture(picture);
    if (m_zoomed && m_zoomed->isVisible())
        m_zoomed->setPicture(picture);
    if (m_announceVideo) {
        m_announceVideo = false;
        if (m_events)
            m_events->OnVideoOut();
    }
}

void AVEngine::playSound(const std::vector<int16_t>& samples)
{
    if (!m_stream || !m_audioOn)
        return;
    if (!m_sink && !m_noOutput) {
        // Looked for once per stream: no output now means none for this stream.
        m_noOutput = true;
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        if (!device.isNull()) {
            QAudioFormat format;
            format.setSampleRate(Audio::SampleRate);
            format.setChannelCount(1);
            format.setSampleFormat(QAudioFormat::Int16);
            if (device.isFormatSupported(format)) {
                m_sink = new QAudioSink(device, format);
                m_output = m_sink->start();
                m_noOutput = false;
            }
        }
    }
    if (m_output)
        m_output->write(reinterpret_cast<const char*>(samples.data()),
                        static_cast<qint64>(samples.size() * sizeof(int16_t)));
    m_spectrum.add(samples.data(), samples.size());
    m_samplesSinceFft += static_cast<int>(samples.size());
    if (m_samplesSinceFft < FftIntervalSamples)
        return;
    m_samplesSinceFft -= FftIntervalSamples;
    // Eight pairs: the band's value, then 0.
    std::array<int16_t, 2 * SpectrumAnalyser::Bands> pairs{};
    const auto bands = m_spectrum.bands();
    for (int band = 0; band < SpectrumAnalyser::Bands; ++band)
        pairs[static_cast<size_t>(2 * band)] = bands[static_cast<size_t>(band)];
    if (m_events)
        m_events->OnFFTOut(pairs.data(), static_cast<int32_t>(pairs.size()));
}
