// libMorvane.so's exports: the room engine factory, the download service
// factory and the application hook.

#include "ClientEngine.h"

#define MORVANE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

void* application = nullptr;

} // namespace

MORVANE_EXPORT int32_t CreateClientEngine(IClientEngine** engine)
{
    if (!engine)
        return ComResult::Pointer;
    auto* created = new ClientEngine();
    created->AddRef();
    *engine = created;
    return ComResult::Ok;
}

// The update download service is not offered by this engine yet: the caller
// gets no object and a failure code.
MORVANE_EXPORT int32_t CreateDownLoadService(IDownLoadService** service)
{
    if (!service)
        return ComResult::Pointer;
    *service = nullptr;
    return ComResult::NotImplemented;
}

// The client's application object, which the engine's own windows would
// belong to; null when the client ends.
MORVANE_EXPORT void SetApplication(void* app)
{
    application = app;
}
