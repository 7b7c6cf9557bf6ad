/*
 * Looks up the AV engine's factory in a shared library once and returns that same pointer,
 * possibly null, at every call.
 */
#include "AVEngineLibrary.h"

#include "DebugLog.h"
#include "PlatformLibrary.h"

#include <dlfcn.h>

CreateAVEngineFunction AVEngineFactory()
{
    // Static initialisation makes the load and lookup run only at the first call.
    static const CreateAVEngineFunction factory = [] {
        void* module = OpenPlatformLibrary("libKelmor.so", "AVEngineFactory");
        auto* found =
            module ? reinterpret_cast<CreateAVEngineFunction>(dlsym(module, CreateAVEngineName))
                   : nullptr;
        if (module && !found)
            WriteDebugLine(QStringLiteral("AVEngineFactory: libKelmor.so has no CreateAVEngine"));
        return found;
    }();
    return factory;
}
