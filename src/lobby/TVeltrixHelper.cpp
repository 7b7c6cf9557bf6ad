#include "TVeltrixHelper.h"

#include "AppPaths.h"
#include "DebugLog.h"

#include <QFile>

#include <dlfcn.h>

bool TVeltrixHelper::CreateInstance()
{
    CloseInstance();
    const QByteArray beside = QFile::encodeName(AppPaths::appPath(QString::fromLatin1(LibraryName)));
    m_module = dlopen(beside.constData(), RTLD_NOW | RTLD_LOCAL);
    if (!m_module)
        m_module = dlopen(LibraryName, RTLD_NOW | RTLD_LOCAL);
    if (!m_module) {
        WriteDebugLine(QStringLiteral("TVeltrixHelper: %1").arg(QString::fromLocal8Bit(dlerror())));
        return false;
    }
    const auto create = reinterpret_cast<CreateVeltrixFunction>(dlsym(m_module, CreateVeltrixName));
    if (!create)
        return false;
    m_socket = create();
    if (m_socket)
        m_socket->AddRef();
    return m_socket != nullptr;
}

void TVeltrixHelper::CloseInstance()
{
    if (m_socket)
        m_socket->Release();
    m_socket = nullptr;
    m_module = nullptr; // the library stays loaded
}
