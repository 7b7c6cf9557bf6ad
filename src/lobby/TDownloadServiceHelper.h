#pragma once

// Binds the engine library's update download service for the update window:
// loads "libMorvane.so" by name (from the application directory, then the
// standard search path), looks up CreateDownLoadService and keeps the
// service it returns. CloseInstance releases the service and forgets the
// library handle without unloading the library. A helper given a factory
// calls that one instead of loading the library (tests).

#include "IClientEngine.h"

class TDownloadServiceHelper
{
public:
    explicit TDownloadServiceHelper(CreateDownLoadServiceFunction factory = nullptr);
    ~TDownloadServiceHelper();
    TDownloadServiceHelper(const TDownloadServiceHelper&) = delete;
    TDownloadServiceHelper& operator=(const TDownloadServiceHelper&) = delete;

    // True when a service was obtained; false (and no service) when the
    // library, its export or the object is missing.
    bool CreateInstance();
    bool CloseInstance();
    IDownLoadService* service() const { return m_service; }

private:
    CreateDownLoadServiceFunction m_factory;
    void* m_module = nullptr;
    IDownLoadService* m_service = nullptr;
};
