/*
 * Gets the room engine either from the given factory or from the library's exported
 * CreateClientEngine, and holds one reference to it until CloseInstance.
 */
#include "TClientEngineHelper.h"

#include "DebugLog.h"
#include "PlatformLibrary.h"

#include <dlfcn.h>

TClientEngineHelper::TClientEngineHelper(CreateClientEngineFunction factory) : m_factory(factory)
{
    WriteDebugLine(QStringLiteral("TClientEngineHelper.Create called"));
}

TClientEngineHelper::~TClientEngineHelper()
{
    WriteDebugLine(QStringLiteral("TClientEngineHelper.Destroy called"));
    CloseInstance();
}

bool TClientEngineHelper::CreateInstance()
{
    // Any earlier engine is shut down and released first, so each call leaves at most one.
    CloseInstance();
    CreateClientEngineFunction create = m_factory;
    if (!create) {
        m_module = OpenPlatformLibrary(LibraryName, "TClientEngineHelper");
        if (!m_module)
            return false;
        create =
            reinterpret_cast<CreateClientEngineFunction>(dlsym(m_module, "CreateClientEngine"));
    }
    IClientEngine* engine = nullptr;
    // On any failure the library handle is forgotten and m_engine stays null, as CloseInstance
    // left it.
    if (!create || create(&engine) != ComResult::Ok || !engine) {
        m_module = nullptr;
        return false;
    }
    // engine() returns a reference to this member, so the room window sees the new engine without
    // asking again.
    m_engine = engine; // the factory's reference is ours
    WriteDebugLine(QStringLiteral("TClientEngineHelper.CreateInstance successed"));
    return true;
}

bool TClientEngineHelper::CloseInstance()
{
    if (m_engine) {
        IClientEngine* engine = m_engine;
        // Cleared before Shutdown and Release, so engine() never shows an engine that is being
        // released.
        m_engine = nullptr;
        engine->Shutdown();
        engine->Release();
    }
    m_module = nullptr; // the library stays loaded
    WriteDebugLine(QStringLiteral("TClientEngineHelper.CloseInstance() successed"));
    return true;
}
