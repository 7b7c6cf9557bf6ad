#pragma once

// Binds the socket library: loads "libVeltrix.so" by name (from the
// application directory, then the standard search path), looks up
// CreateVeltrix and keeps the one session it returns, with a reference.
// CloseInstance releases the session and forgets the library handle without
// unloading the library.

#include "IVeltrix.h"

class TVeltrixHelper
{
public:
    static constexpr const char* LibraryName = "libVeltrix.so";

    TVeltrixHelper() = default;
    ~TVeltrixHelper() { CloseInstance(); }
    TVeltrixHelper(const TVeltrixHelper&) = delete;
    TVeltrixHelper& operator=(const TVeltrixHelper&) = delete;

    // True when a session was obtained.
    bool CreateInstance();
    void CloseInstance();
    IVeltrix* socket() const { return m_socket; }

private:
    void* m_module = nullptr;
    IVeltrix* m_socket = nullptr;
};
