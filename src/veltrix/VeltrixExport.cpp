// The library's only export.

#include "UdpSocket.h"

#include <new>

extern "C" __attribute__((visibility("default"))) IVeltrix* CreateVeltrix()
{
    return new (std::nothrow) UdpSocket();
}
