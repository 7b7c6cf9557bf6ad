#pragma once

// The platform's web pages and data, generated from the store on each
// request: HTML in UTF-8 with every stored text escaped, room links in the
// form the hall follows ("room:<number>,<area>,<port>,<locked>"), and the
// navigation data as a call of "response" with one JSON object. Elements the
// client reads carry both an id and a name.

#include "Store.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace WebPages {

QString escape(const QString& text);
QByteArray page(const QString& title, const QString& body);

QString roomLink(const Room& room, uint16_t roomPort);

QByteArray hallPage(const QList<Area>& areas, const QList<Room>& rooms, uint16_t roomPort,
                    const std::optional<Account>& visitor);
QByteArray areaPage(const Area& area, const QList<Room>& rooms, uint16_t roomPort);
QByteArray searchPage(const QString& key, const QList<Room>& rooms, uint16_t roomPort);
// Rooms whose number is the key, or whose name holds it.
QList<Room> findRooms(const QList<Room>& rooms, const QString& key);

// online: users present per room number (missing: 0).
QByteArray navigationData(const QList<Area>& areas, const QList<Room>& rooms,
                          const QHash<int32_t, int>& online, const QString& webBase);

QByteArray bannerPage();
QByteArray infoPage(const QString& title, const QString& text);

// The registration form, with a refusal shown above it when error is not empty.
QByteArray registrationForm(int mode, int promotion, const QString& error,
                            const QString& nickName = {});
// The page that hands a new account to the client: "Account" and "LogonPassword".
QByteArray registrationResult(int32_t number, const QString& password, bool guest);

// Checks a registration: a nickname as NicknameProblem wants it, a password
// of 6 to 20 characters typed twice alike. The
// refusal text, or empty when acceptable.
QString checkRegistration(const QString& nickName, const QString& password,
                          const QString& confirmation);

} // namespace WebPages
