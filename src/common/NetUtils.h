#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

// Dotted decimal text of an IPv4 address given in network byte order.
QString IpToText(uint32_t address);

// First IPv4 address of the host in network byte order; 0 when the name does
// not resolve.
uint32_t ResolveHost(const QString& name);

// The first adapter address, as "xx-xx-xx-xx-xx-xx" in lower-case hex, that is
// not a virtual machine's (00-50-56, 00-53-45) nor all zeros; empty when none.
QString GetMacAddress();

// The choice GetMacAddress makes, over formatted addresses in adapter order.
QString PickMacAddress(const QStringList& addresses);
