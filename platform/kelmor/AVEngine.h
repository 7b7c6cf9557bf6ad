#pragma once

// The AV control: one microphone's stream shown in a child widget filling
// the host (pictures painted with their aspect kept), its sound played on
// the default output when there is one, and its spectrum reported about 20
// times a second while sound is on. The own microphone sends the camera and
// the audio input (or the test pattern and the tone), and shows its picture
// too. Stream events reach the
// main thread through queued calls to this object; the control answers on
// that thread only.

#include "CaptureSources.h"
#include "IAVEngine.h"
#include "MediaStream.h"
#include "Spectrum.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <memory>

class QAudioSink;
class QIODevice;

// Paints the last picture, letterboxed on black; presses and clicks go to
// the control's events.
class PictureView : public QWidget
{
public:
    PictureView(IAVEngineEvents* events, QWidget* parent);
    void setPicture(const QImage& picture);
    const QImage& picture() const { return m_picture; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    IAVEngineEvents* m_events;
    QImage m_picture;
    bool m_pressed = false;
};

class AVEngine final : public IAVEngine, public QObject
{
public:
    static constexpr int FftIntervalSamples = 2400; // 50 ms at 48 kHz

    AVEngine(QWidget* host, IAVEngineEvents* events);

    int32_t QueryInterface(const TGuid& iid, void** object) override;
    int32_t AddRef() override;
    int32_t Release() override;
    int32_t Reserved3() override { return ComResult::NotImplemented; }
    int32_t Reserved4() override { return ComResult::NotImplemented; }
    int32_t Reserved5() override { return ComResult::NotImplemented; }
    int32_t Reserved6() override { return ComResult::NotImplemented; }
    int32_t OpenStream(const char16_t* address, uint16_t port, int32_t value, uint8_t own) override;
    int32_t CloseStream() override;
    int32_t SetParameterA(int32_t value) override;
    int32_t SetParameterB(int32_t value) override;
    int32_t Reserved11() override { return ComResult::NotImplemented; }
    int32_t Reserved12() override { return ComResult::NotImplemented; }
    int32_t Reserved13() override { return ComResult::NotImplemented; }
    int32_t EnableVideo(int32_t on) override;
    int32_t EnableAudio(int32_t on) override;
    int32_t ZoomIn() override;
    int32_t SaveSnapshot(const char16_t* path, int32_t* written) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ~AVEngine() override;
    void showPicture(const QImage& picture);
    void playSound(const std::vector<int16_t>& samples);

    int m_references = 0;
    QPointer<QWidget> m_host;
    IAVEngineEvents* m_events;
    QPointer<PictureView> m_view;
    QPointer<PictureView> m_zoomed;
    std::unique_ptr<MediaStream> m_stream;
    std::unique_ptr<CaptureSources> m_capture; // the own microphone's devices
    uint64_t m_streamNumber = 0;               // events of other numbers are an earlier stream's
    SpectrumAnalyser m_spectrum;
    int m_samplesSinceFft = 0;
    bool m_videoOn = true;
    bool m_audioOn = true;
    bool m_announceVideo = false;
    int32_t m_parameterA = 0;
    int32_t m_parameterB = 0;
    QAudioSink* m_sink = nullptr;
    bool m_noOutput = false; // this stream found no output to play to
    QIODevice* m_output = nullptr;
};
