#include "HallRules.h"

#include <QStringList>

bool IsRoomLink(const QString& address)
{
    const qsizetype colon = address.indexOf(':');
    return colon >= 0 && address.left(colon) == QLatin1String("room");
}

std::optional<RoomLink> ParseRoomLink(const QString& address)
{
    if (!IsRoomLink(address))
        return std::nullopt;
    const QStringList fields = address.mid(address.indexOf(':') + 1).split(',');
    if (fields.size() < 4)
        return std::nullopt;
    RoomLink link;
    bool ok = false;
    link.roomNumber = fields[0].toInt(&ok);
    if (!ok)
        link.roomNumber = 0;
    if (link.roomNumber < 0)
        return std::nullopt;
    const uint port = fields[2].toUInt(&ok);
    link.port = ok && port <= 0xFFFF ? static_cast<uint16_t>(port) : DefaultRoomPort;
    link.locked = fields[3] == QLatin1String("1");
    link.hasHiddenField = fields.size() >= 5;
    link.hidden = link.hasHiddenField && fields[4] == QLatin1String("1");
    return link;
}

int RoomLimit(int userType, int userLevel)
{
    switch (userType & 0xFF) {
    case 60:
    case 70:
    case 80:
    case 100:
    case 200:
    case 235:
    case 255:
        return -1;
    default:
        break;
    }
    if (userLevel >= 1050 && userLevel <= 1096)
        return -1;
    switch (userLevel) {
    case 2025:
    case 2030:
        return -1;
    case 1010:
    case 1020:
    case 2010:
    case 2011:
    case 2012:
        return 2;
    case 1030:
    case 1040:
        return 3;
    default:
        return userLevel >= 2013 && userLevel <= 2023 ? 3 : 1;
    }
}

bool MayOpenAnotherRoom(int userType, int userLevel, int openRooms)
{
    const int limit = RoomLimit(userType, userLevel);
    return limit < 0 || openRooms < limit;
}

QString RoomLimitMessage(int userType)
{
    if ((userType & 0xFF) == 1)
        return QStringLiteral("不能进入更多的房间了！\n\r如需进入更多房间，请购买会员.");
    return QStringLiteral("不能进入更多的房间了！请提升您的用户等级.");
}

QString NavigationAddress(const QString& address, int32_t accountNumber, const QString& digest)
{
    return address + (address.contains('?') ? QStringLiteral("&") : QStringLiteral("?")) +
           QStringLiteral("UserID=%1&UserPass=%2").arg(accountNumber).arg(digest);
}
