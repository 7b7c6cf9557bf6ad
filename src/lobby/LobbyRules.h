#pragma once

// The rules of the hall session as plain functions: the lobby server list,
// the login request's account fields, the room server order and the own
// version.

#include "HallProtocol.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

struct LobbyServers
{
    QStringList addresses; // dotted IPv4, in file order
    uint16_t port = 7400;
};

// "loginsl.dat": [server] ServerCount, ServerPort, Server1..N (names are
// resolved; those that do not resolve are left out). readable is set false
// when the file exists but cannot be read.
LobbyServers ReadLobbyServers(const QString& path, bool* readable = nullptr);
// "loginsl.dat": [Other] PromotionID, the number the registration page gets.
int32_t ReadPromotionNumber(const QString& path);

// The account fields of a login request: a name login unless the trimmed
// text is a decimal 32-bit integer other than -1.
void SetLoginAccount(HallProtocol::LoginRequestMessage& request, const QString& accountText);
// The account number of the hello: the text as a decimal integer, 0 when it is not one.
int32_t HelloAccountNumber(const QString& accountText);

struct RoomServer
{
    uint32_t address = 0; // network byte order
    uint16_t netType = 0;
    QString host; // as the lobby named it
};

// Adds the login reply's room server entries ("host,networktype"): entries
// of the login network go to the front (so they end up in reverse reply
// order), the others are appended. Entries that are empty, have no comma, a
// type that is not decimal, or a host that does not resolve are skipped.
void AddRoomServers(QList<RoomServer>& list, const QStringList& entries, uint16_t loginNetType);

// The program's own version packed as the version notice packs it; 0 (and
// a line in the day log) when the version text is not four numbers.
uint32_t OwnVersion(const QString& versionText);
