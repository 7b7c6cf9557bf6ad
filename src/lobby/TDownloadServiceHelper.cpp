#include "TDownloadServiceHelper.h"

#include "DebugLog.h"
#include "PlatformLibrary.h"
#include "TClientEngineHelper.h"

#include <dlfcn.h>

TDownloadServiceHelper::TDownloadServiceHelper(CreateDownLoadServiceFunction factory)
    : m_factory(factory)
{
    WriteDebugLine(QStringLiteral("TDownLoadServiceHelper.Create called"));
}

TDownloadServiceHelper::~TDownloadServiceHelper()
{
    CloseInstance();
    WriteDebugLine(QStringLiteral("TDownLoadServiceHelper.Destroy called"));
}

bool TDownloadServiceHelper::CreateInstance()
{
    CloseInstance();
    CreateDownLoadServiceFunction create = m_factory;
    if (!create) {
        m_module = OpenPlatformLibrary(TClientEngineHelper::LibraryName, "TDownLoadServiceHelper");
        if (!m_module)
            return false;
        create = reinterpret_cast<CreateDownLoadServiceFunction>(
            dlsym(m_module, "CreateDownLoadService"));
    }
    IDownLoadService* service = nullptr;
    if (!create || create(&service) != ComResult::Ok || !service) {
        m_module = nullptr;
        return false;
    }
    m_service = service; // the factory's reference is ours
    WriteDebugLine(QStringLiteral("TDownLoadServiceHelper.CreateInstance successed"));
    return true;
}

bool TDownloadServiceHelper::CloseInstance()
{
    if (m_service) {
        IDownLoadService* service = m_service;
        m_service = nullptr;
        service->Release();
    }
    m_module = nullptr; // the library stays loaded
    WriteDebugLine(QStringLiteral("TDownLoadServiceHelper.CloseInstance() successed"));
    return true;
}
