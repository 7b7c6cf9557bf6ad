#pragma once

// What the own microphone sends: the camera the user chose when Qt
// Multimedia lists it, and the default audio input; otherwise, or once a device fails in
// use, the test pattern and the tone. TIVANO_AV_GENERATED (read once, any
// value) forces the generated sources, as tests need. Devices run on the
// main thread; the stream takes pictures and sound on its coding thread.

#include "AudioCodec.h"

#include <QImage>
#include <QObject>

#include <atomic>
#include <deque>
#include <mutex>

class QAudioSource;
class QCamera;
class QIODevice;
class QMediaCaptureSession;
class QVideoSink;

class CaptureSources : public QObject
{
public:
    explicit CaptureSources(QObject* parent = nullptr);
    ~CaptureSources() override;

    static bool GeneratedOnly();

    // Any thread: the camera's latest picture at 320 × 240, else the pattern.
    QImage picture(uint32_t user, uint32_t frame);
    // Any thread: 20 ms from the input (silence while it has not caught
    // up), or the tone without one.
    void sound(int16_t* samples);

    bool cameraInUse() const { return m_camera != nullptr && !m_cameraFailed; }
    bool inputInUse() const { return m_input != nullptr && !m_inputFailed; }

private:
    void startCamera();
    void startInput();

    QCamera* m_camera = nullptr;
    QMediaCaptureSession* m_session = nullptr;
    QVideoSink* m_sink = nullptr;
    QAudioSource* m_input = nullptr;
    QIODevice* m_inputDevice = nullptr;
    std::atomic<bool> m_cameraFailed{false};
    std::atomic<bool> m_inputFailed{false};
    std::mutex m_mutex; // the two below
    QImage m_latest;
    std::deque<int16_t> m_samples;
    Audio::Tone m_tone; // the coding thread's only
};
