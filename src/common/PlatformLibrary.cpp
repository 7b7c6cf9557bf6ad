#include "PlatformLibrary.h"

#include "AppPaths.h"
#include "DebugLog.h"

#include <QFile>

#include <dlfcn.h>

void* OpenPlatformLibrary(const char* fileName, const char* caller)
{
    const QByteArray beside = QFile::encodeName(AppPaths::appPath(QString::fromLatin1(fileName)));
    void* module = dlopen(beside.constData(), RTLD_NOW | RTLD_LOCAL);
    if (!module)
        module = dlopen(fileName, RTLD_NOW | RTLD_LOCAL);
    if (!module)
        WriteDebugLine(
            QStringLiteral("%1: %2").arg(QLatin1String(caller), QString::fromLocal8Bit(dlerror())));
    return module;
}
