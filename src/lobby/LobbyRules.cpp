#include "LobbyRules.h"

#include "DayLog.h"
#include "IniFile.h"
#include "NetUtils.h"

LobbyServers ReadLobbyServers(const QString& path, bool* readable)
{
    LobbyServers servers;
    const IniFile ini(path);
    if (readable)
        *readable = !ini.unreadable();
    const int count = ini.readInteger("server", "ServerCount", 0);
    servers.port = static_cast<uint16_t>(ini.readInteger("server", "ServerPort", 7400));
    for (int n = 1; n <= count; ++n) {
        const uint32_t address =
            ResolveHost(ini.readString("server", QStringLiteral("Server%1").arg(n)).trimmed());
        if (address != 0)
            servers.addresses << IpToText(address);
    }
    return servers;
}

int32_t ReadPromotionNumber(const QString& path)
{
    return IniFile(path).readInteger("Other", "PromotionID", 0);
}

void SetLoginAccount(HallProtocol::LoginRequestMessage& request, const QString& accountText)
{
    const QString text = accountText.trimmed();
    bool number = false;
    const int value = text.toInt(&number, 10);
    request.nameLogin = !number || value == -1;
    request.accountNumber = request.nameLogin ? 0 : value;
    request.accountName = request.nameLogin ? text : QString();
}

int32_t HelloAccountNumber(const QString& accountText)
{
    bool ok = false;
    const int value = accountText.trimmed().toInt(&ok, 10);
    return ok ? value : 0;
}

void AddRoomServers(QList<RoomServer>& list, const QStringList& entries, uint16_t loginNetType)
{
    for (const QString& raw : entries) {
        const QString entry = raw.trimmed();
        const qsizetype comma = entry.indexOf(',');
        if (entry.isEmpty() || comma < 0)
            continue;
        bool ok = false;
        const uint type = entry.mid(comma + 1).trimmed().toUInt(&ok, 10);
        if (!ok || type > 0xFFFF)
            continue;
        RoomServer server;
        server.host = entry.left(comma).trimmed();
        server.address = ResolveHost(server.host);
        server.netType = static_cast<uint16_t>(type);
        if (server.address == 0)
            continue;
        if (server.netType == loginNetType)
            list.prepend(server);
        else
            list.append(server);
    }
}

uint32_t OwnVersion(const QString& versionText)
{
    if (const auto packed = HallProtocol::packVersion(versionText))
        return *packed;
    WriteLog(versionText + QStringLiteral("版本号得到错误"));
    return 0;
}
