#include "TVeltrixHelper.h"

#include "PlatformLibrary.h"

#include <dlfcn.h>

bool TVeltrixHelper::CreateInstance()
{
    CloseInstance();
    m_module = OpenPlatformLibrary(LibraryName, "TVeltrixHelper");
    if (!m_module)
        return false;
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
