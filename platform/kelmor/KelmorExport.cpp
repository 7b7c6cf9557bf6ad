// libKelmor.so's export: the AV control's factory.

#include "AVEngine.h"

#define KELMOR_EXPORT extern "C" __attribute__((visibility("default")))

KELMOR_EXPORT IAVEngine* CreateAVEngine(QWidget* host, IAVEngineEvents* events)
{
    if (!host)
        return nullptr;
    // Qt Multimedia's FFmpeg backend fails on playback without an audio
    // device here; GStreamer serves, unless the user chose otherwise.
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", "gstreamer");
    auto* engine = new AVEngine(host, events);
    engine->AddRef();
    return engine;
}
