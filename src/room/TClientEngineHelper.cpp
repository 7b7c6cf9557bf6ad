#include "TClientEngineHelper.h"

#include "AppPaths.h"
#include "DebugLog.h"

#include <QFile>

#include <dlfcn.h>

TClientEngineHelper::TClientEngineHelper()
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
    CloseInstance();
    const QByteArray beside = QFile::encodeName(AppPaths::appPath(QString::fromLatin1(LibraryName)));
    m_module = dlopen(beside.constData(), RTLD_NOW | RTLD_LOCAL);
    if (!m_module)
        m_module = dlopen(LibraryName, RTLD_NOW | RTLD_LOCAL);
    if (!m_module) {
        WriteDebugLine(QStringLiteral("TClientEngineHelper: %1").arg(QString::fromLocal8Bit(dlerror())));
        return false;
    }
    const auto create = reinterpret_cast<CreateClientEngineFunction>(dlsym(m_module, "CreateClientEngine"));
    IClientEngine* engine = nullptr;
    if (!create || create(&engine) != ComResult::Ok || !engine) {
        m_module = nullptr;
        return false;
    }
    m_engine = engine; // the factory's reference is ours
    WriteDebugLine(QStringLiteral("TClientEngineHelper.CreateInstance successed"));
    return true;
}

bool TClientEngineHelper::CloseInstance()
{
    if (m_engine) {
        IClientEngine* engine = m_engine;
        m_engine = nullptr;
        engine->Shutdown();
        engine->Release();
    }
    m_module = nullptr; // the library stays loaded
    WriteDebugLine(QStringLiteral("TClientEngineHelper.CloseInstance() successed"));
    return true;
}
