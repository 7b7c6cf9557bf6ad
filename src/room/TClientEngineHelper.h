#pragma once

// Binds the room engine library for one room window: loads "libMorvane.so"
// by name (from the application directory, then the standard search path),
// looks up CreateClientEngine and keeps the engine it returns. CloseInstance
// shuts the engine down and releases it, and forgets the library handle
// without unloading the library. A helper given a factory calls that one
// instead of loading the library.

#include "IClientEngine.h"

class TClientEngineHelper
{
public:
    static constexpr const char* LibraryName = "libMorvane.so";

    explicit TClientEngineHelper(CreateClientEngineFunction factory = nullptr);
    ~TClientEngineHelper();
    TClientEngineHelper(const TClientEngineHelper&) = delete;
    TClientEngineHelper& operator=(const TClientEngineHelper&) = delete;

    // True when an engine was obtained; false (and no engine) when the
    // library or its factory is missing.
    bool CreateInstance();
    bool CloseInstance();
    // The variable holding the engine reference, as the room window keeps it.
    IClientEngine* const& engine() const { return m_engine; }

private:
    CreateClientEngineFunction m_factory;
    void* m_module = nullptr;
    IClientEngine* m_engine = nullptr;
};
