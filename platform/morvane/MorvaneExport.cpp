// libMorvane.so's exports: the room engine factory, the download service
// factory and the application hook.

#include "ClientEngine.h"
#include "DownloadService.h"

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

// A new update download service, held by the caller's reference.
MORVANE_EXPORT int32_t CreateDownLoadService(IDownLoadService** service)
{
    if (!service)
        return ComResult::Pointer;
    auto* created = new DownloadService();
    created->AddRef();
    *service = created;
    return ComResult::Ok;
}

// The client's application object, which the engine's own windows would
// belong to; null when the client ends.
MORVANE_EXPORT void SetApplication(void* app)
{
    application = app;
}
