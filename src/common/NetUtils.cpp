#include "NetUtils.h"

#include <QNetworkInterface>

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

QString IpToText(uint32_t address)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(&address);
    return QStringLiteral("%1.%2.%3.%4").arg(bytes[0]).arg(bytes[1]).arg(bytes[2]).arg(bytes[3]);
}

uint32_t ResolveHost(const QString& name)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* list = nullptr;
    if (name.isEmpty() || getaddrinfo(name.toUtf8().constData(), nullptr, &hints, &list) != 0)
        return 0;
    uint32_t address = 0;
    for (const addrinfo* entry = list; entry; entry = entry->ai_next) {
        if (entry->ai_family == AF_INET) {
            address = reinterpret_cast<const sockaddr_in*>(entry->ai_addr)->sin_addr.s_addr;
            break;
        }
    }
    freeaddrinfo(list);
    return address;
}

QString PickMacAddress(const QStringList& addresses)
{
    for (const QString& address : addresses) {
        if (address.contains(QLatin1String("00-50-56")) ||
            address.contains(QLatin1String("00-53-45")) ||
            address == QLatin1String("00-00-00-00-00-00"))
            continue;
        return address;
    }
    return {};
}

QString GetMacAddress()
{
    QStringList addresses;
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface& adapter : interfaces) {
        // The first six address bytes; adapters with shorter addresses read as zeros.
        QByteArray bytes = QByteArray::fromHex(adapter.hardwareAddress().toLatin1()).left(6);
        bytes.append(6 - bytes.size(), '\0');
        addresses << QString::fromLatin1(bytes.toHex('-'));
    }
    return PickMacAddress(addresses);
}
