/*
 * Fills ServerConfig from the command line, reading an optional INI file named by --config first
 * so that flags win over its values. Ports and the required version are carried as text through
 * both layers and parsed once at the end, so a bad INI value that a flag overrides causes no
 * error. parseRoomList turns the --rooms text into distinct room numbers, and loginRoomServers
 * supplies the room server list the login reply carries.
 */
#include "ServerConfig.h"

#include <QSet>

#include "HallProtocol.h"
#include "IniFile.h"

#include <QCommandLineParser>
#include <QFileInfo>

namespace {

// toUInt rejects signs and non-digits, so only 0 to 65535 pass. "70000" or "-1" fail and leave
// *port untouched.
bool parsePort(const QString& text, uint16_t* port)
{
    bool ok = false;
    const uint value = text.toUInt(&ok);
    if (!ok || value > 65535)
        return false;
    *port = static_cast<uint16_t>(value);
    return true;
}

} // namespace

bool ServerConfig::load(const QStringList& arguments, QString* error)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Tivano platform server: lobby, bank and web"));
    parser.addHelpOption();
    const QCommandLineOption config(QStringLiteral("config"), QStringLiteral("INI settings file"),
                                    QStringLiteral("file"));
    const QCommandLineOption db(QStringLiteral("db"),
                                QStringLiteral("SQLite database file or postgresql:// address"),
                                QStringLiteral("file"));
    const QCommandLineOption hostOption(QStringLiteral("host"), QStringLiteral("address to bind"),
                                        QStringLiteral("address"));
    const QCommandLineOption lobby(QStringLiteral("lobby-port"), QStringLiteral("lobby UDP port"),
                                   QStringLiteral("port"));
    const QCommandLineOption web(QStringLiteral("web-port"), QStringLiteral("web HTTP port"),
                                 QStringLiteral("port"));
    const QCommandLineOption room(QStringLiteral("room-port"), QStringLiteral("room UDP port"),
                                  QStringLiteral("port"));
    const QCommandLineOption version(QStringLiteral("required-version"),
                                     QStringLiteral("client version required"),
                                     QStringLiteral("a.b.c.d"));
    const QCommandLineOption install(
        QStringLiteral("install-dir"),
        QStringLiteral("client installation whose catalogues are read"), QStringLiteral("folder"));
    const QCommandLineOption update(QStringLiteral("update-dir"),
                                    QStringLiteral("folder of the update program"),
                                    QStringLiteral("folder"));
    const QCommandLineOption rate(
        QStringLiteral("update-rate"),
        QStringLiteral("KiB/s the update folder is served at (0: unpaced)"), QStringLiteral("KiB"));
    const QCommandLineOption lucky(QStringLiteral("lucky-seed"),
                                   QStringLiteral("seed of the lucky gifts' draw (tests)"),
                                   QStringLiteral("number"));
    const QCommandLineOption roleOption(QStringLiteral("role"),
                                        QStringLiteral("services to run: all, lobby or rooms"),
                                        QStringLiteral("role"));
    const QCommandLineOption roomsOption(
        QStringLiteral("rooms"), QStringLiteral("rooms a room service serves, as 1001-1003,1010"),
        QStringLiteral("list"));
    const QCommandLineOption redisOption(QStringLiteral("redis"),
                                         QStringLiteral("event bus of processes sharing the store"),
                                         QStringLiteral("host:port"));
    parser.addOptions({config, db, hostOption, lobby, web, room, version, install, update, rate,
                       lucky, roleOption, roomsOption, redisOption});
    if (!parser.parse(arguments)) {
        *error = parser.errorText();
        return false;
    }
    // A help request returns false with the help text in *error in place of a reason.
    if (parser.isSet(QStringLiteral("help"))) {
        *error = parser.helpText();
        return false;
    }

    // The defaults are turned into text so that they, the INI values and the flag values all go
    // through the same parsing at the end.
    QString versionText = HallProtocol::versionText(requiredVersion);
    QString lobbyText = QString::number(lobbyPort);
    QString webText = QString::number(webPort);
    QString roomText = QString::number(roomPort);
    if (parser.isSet(config)) {
        const QString path = parser.value(config);
        // A named file that does not exist is an error; loading does not fall back to the
        // defaults.
        if (!QFileInfo::exists(path)) {
            *error = QStringLiteral("config file %1 not found").arg(path);
            return false;
        }
        const IniFile ini(path);
        // Each INI read takes the current value as its fallback, so a missing key keeps the
        // default.
        database = ini.readString("Server", "Database", database);
        host = ini.readString("Server", "Host", host);
        lobbyText = ini.readString("Server", "LobbyPort", lobbyText);
        webText = ini.readString("Server", "WebPort", webText);
        roomText = ini.readString("Server", "RoomPort", roomText);
        versionText = ini.readString("Server", "RequiredVersion", versionText);
        installDir = ini.readString("Server", "InstallDir", installDir);
        hashIterations = ini.readInteger("Security", "HashIterations", hashIterations);
        netType = static_cast<uint16_t>(ini.readInteger("Lobby", "NetType", netType));
        faceCount = ini.readInteger("Profile", "FaceCount", faceCount);
        // Entries are read from Server1 up to Count, stopping once RoomServerCount are kept. Blank
        // entries are skipped but still use their number, so with Count 3 and Server2 blank,
        // Server1 and Server3 are kept.
        const int count = ini.readInteger("RoomServers", "Count", 0);
        for (int i = 1; i <= count && roomServers.size() < HallProtocol::RoomServerCount; ++i) {
            const QString entry = ini.readString("RoomServers", QStringLiteral("Server%1").arg(i));
            if (!entry.trimmed().isEmpty())
                roomServers << entry.trimmed();
        }
    }
    if (parser.isSet(db))
        database = parser.value(db);
    if (parser.isSet(hostOption))
        host = parser.value(hostOption);
    if (parser.isSet(lobby))
        lobbyText = parser.value(lobby);
    if (parser.isSet(web))
        webText = parser.value(web);
    if (parser.isSet(room))
        roomText = parser.value(room);
    if (parser.isSet(version))
        versionText = parser.value(version);
    if (parser.isSet(install))
        installDir = parser.value(install);
    if (parser.isSet(update))
        updateDir = parser.value(update);
    // Derived after --install-dir is applied, so moving the installation also moves the default
    // update folder: --install-dir /srv/c gives /srv/c/update.
    if (updateDir.isEmpty())
        updateDir = installDir + QStringLiteral("/update");
    if (parser.isSet(rate)) {
        bool ok = false;
        updateRateKiB = parser.value(rate).toInt(&ok);
        // A non-number or a negative rate is refused; 0 means unpaced.
        if (!ok || updateRateKiB < 0) {
            *error = QStringLiteral("the update rate must be a number of KiB/s, 0 or more");
            return false;
        }
    }
    // Any role text other than the three names is an error. Without the flag the role keeps its
    // default.
    if (parser.isSet(roleOption)) {
        const QString text = parser.value(roleOption);
        if (text == QLatin1String("all"))
            role = Role::All;
        else if (text == QLatin1String("lobby"))
            role = Role::Lobby;
        else if (text == QLatin1String("rooms"))
            role = Role::Rooms;
        else {
            *error = QStringLiteral("the role must be all, lobby or rooms");
            return false;
        }
    }
    if (parser.isSet(roomsOption)) {
        const std::optional<QList<int32_t>> list = parseRoomList(parser.value(roomsOption));
        if (!list) {
            *error = QStringLiteral("the rooms must read like 1001-1003,1010");
            return false;
        }
        rooms = *list;
    }
    if (parser.isSet(redisOption))
        redis = parser.value(redisOption);
    if (parser.isSet(lucky)) {
        bool ok = false;
        luckySeed = parser.value(lucky).toULongLong(&ok);
        if (!ok) {
            *error = QStringLiteral("the lucky seed must be a number");
            return false;
        }
    }

    // The ports from every layer are checked only here, with one message for all three.
    if (!parsePort(lobbyText, &lobbyPort) || !parsePort(webText, &webPort) ||
        !parsePort(roomText, &roomPort)) {
        *error = QStringLiteral("a port must be a number from 0 to 65535");
        return false;
    }
    const auto packed = HallProtocol::packVersion(versionText);
    if (!packed) {
        *error = QStringLiteral("the required version must read like 4.0.0.8");
        return false;
    }
    requiredVersion = *packed;
    // These two can only come from the INI file, so they are checked after it; each must be at
    // least 1.
    if (faceCount < 1) {
        *error = QStringLiteral("FaceCount must be at least 1");
        return false;
    }
    if (hashIterations < 1) {
        *error = QStringLiteral("HashIterations must be at least 1");
        return false;
    }
    return true;
}

// Reads comma-separated parts, each a number or a first-last range. Any bad part rejects the whole
// text, including an empty text, a trailing comma, a backwards range, a zero or a leading minus.
// Repeats are dropped in first-seen order, so "1003,1001-1003" yields 1003, 1001, 1002.
std::optional<QList<int32_t>> parseRoomList(const QString& text)
{
    constexpr int MostRooms = 100000;
    QList<int32_t> rooms;
    QSet<int32_t> seen;
    for (const QString& part : text.split(u',')) {
        const QStringList ends = part.trimmed().split(u'-');
        bool firstOk = false;
        bool lastOk = false;
        const int first = ends.first().toInt(&firstOk);
        const int last = ends.size() == 2 ? ends.last().toInt(&lastOk) : first;
        // The size check caps the list at 100000 rooms: rooms.size() plus last - first is one
        // short of the new total. So "1-100000" passes and "1-100001" fails.
        if (ends.size() > 2 || !firstOk || (ends.size() == 2 && !lastOk) || first <= 0 ||
            last < first || rooms.size() + (last - first) >= MostRooms)
            return std::nullopt;
        for (int room = first; room <= last; ++room) {
            if (!seen.contains(room)) {
                seen.insert(room);
                rooms.append(room);
            }
        }
    }
    return rooms;
}

QStringList ServerConfig::loginRoomServers() const
{
    if (!roomServers.isEmpty())
        return roomServers;
    return {QStringLiteral("%1,%2").arg(host).arg(netType)};
}
