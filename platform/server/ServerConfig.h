#pragma once

// The server's settings: command-line flags over an optional INI file.
//
//   tivano-server [--config FILE] [--db FILE|postgresql://...] [--host 127.0.0.1] [--lobby-port
//   7400]
//                 [--web-port 8080] [--room-port 10086] [--required-version 4.0.0.8]
//                 [--install-dir FOLDER] [--update-dir FOLDER] [--update-rate KIB]
//                 [--role all|lobby|rooms] [--rooms 1001-1003,1010] [--redis HOST:PORT]
//
// The INI file may also give [Server] Database, Host, LobbyPort, WebPort,
// RoomPort, RequiredVersion, InstallDir; [Security] HashIterations; [Lobby] NetType;
// [Profile] FaceCount; and
// [RoomServers] Count with Server1..ServerN as "host,networktype".

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

#include <cstdint>

struct ServerConfig
{
    // Which services the process runs: all of them; the lobby, bank and web
    // services; or room services.
    enum class Role
    {
        All,
        Lobby,
        Rooms,
    };
    Role role = Role::All;
    // The rooms a room service serves; empty: every room of the store.
    QList<int32_t> rooms;
    // The event bus the processes sharing a store talk over ("host:port");
    // empty: none, for a process on its own.
    QString redis;

    QString database = QStringLiteral("tivano.db");
    QString host = QStringLiteral("127.0.0.1");
    uint16_t lobbyPort = 7400;
    uint16_t webPort = 8080;
    uint16_t roomPort = 10086;
    uint32_t requiredVersion = 0x04000008; // 4.0.0.8
    int hashIterations = 20000;
    // Faces a profile may choose: 0 to faceCount - 1, the client's face list.
    int faceCount = 39;
    uint16_t netType = 1;
    QStringList roomServers; // "host,networktype"; the host's own entry when empty
    // The client installation whose catalogues the services read (gifts);
    // the built demo installation unless given.
    QString installDir = QStringLiteral(TIVANO_DEFAULT_INSTALL_DIR);
    // The folder "/update/<name>" serves files from; the installation's
    // "update" folder unless given.
    QString updateDir;
    // How fast those files go out, in KiB/s; 0: as fast as the client takes them.
    int updateRateKiB = 0;
    // Fixes the lucky gifts' draw, for tests; none: a random seed.
    std::optional<uint64_t> luckySeed;

    // Reads the flags (and the file named by --config); false with a reason
    // on a bad value.
    bool load(const QStringList& arguments, QString* error);

    bool servesLobby() const { return role != Role::Rooms; }
    bool servesRooms() const { return role != Role::Lobby; }

    // The room server entries the login reply carries.
    QStringList loginRoomServers() const;
};

// "1001-1003,1010" as its room numbers, in order; nullopt when it is not such a list.
std::optional<QList<int32_t>> parseRoomList(const QString& text);
