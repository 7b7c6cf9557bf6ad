// tivano-server: the platform's lobby, bank, room and web services, all in
// one process (--role all) or spread over processes that share a PostgreSQL
// store and a Redis bus (--role lobby, --role rooms --rooms LIST).
// Prints "ready lobby=N web=N room=N" once its services are bound (0 for a
// service it does not run), logs to stderr and ends cleanly on SIGINT or SIGTERM.

#include "DemoData.h"
#include "LobbyService.h"
#include "OnlineBoard.h"
#include "PlatformBus.h"
#include "RoomService.h"
#include "ServerConfig.h"
#include "StoreOpener.h"
#include "WebService.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QSocketNotifier>
#include <QSysInfo>

#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int signalPipe[2] = {-1, -1};

void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] ssize_t written = ::write(signalPipe[1], &byte, 1);
}

// The process's services, stopped in this order however main ends: the
// rooms (whose worker publishes on the bus), the lobby, then the bus (whose
// listener hands events to the rooms).
struct Services
{
    OnlineBoard online;
    std::unique_ptr<PlatformBus> bus;
    std::unique_ptr<RoomService> rooms;
    std::unique_ptr<LobbyService> lobby;
    std::unique_ptr<WebService> web;

    Services() = default;
    Services(const Services&) = delete;
    Services& operator=(const Services&) = delete;
    ~Services()
    {
        if (rooms)
            rooms->stop();
        if (lobby)
            lobby->stop();
        if (bus)
            bus->stop();
    }
};

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tivano-server"));
    qSetMessagePattern(QStringLiteral("%{time yyyy-MM-dd hh:mm:ss} %{type}: %{message}"));

    ServerConfig config;
    QString error;
    if (!config.load(application.arguments(), &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 2;
    }

    const std::unique_ptr<Store> store = OpenStore(config.database, &error);
    if (!store) {
        qCritical().noquote() << "cannot open database" << StoreShownName(config.database) << ":"
                              << error;
        return 1;
    }
    Store& database = *store;
    if (!DemoData::seed(database, config.hashIterations)) {
        qCritical() << "cannot seed the demo data";
        return 1;
    }

    Services services;
    auto& [online, bus, rooms, lobby, web] = services;
    // Events between the processes sharing the store, when there is a bus.
    if (!config.redis.isEmpty()) {
        const QString self =
            QStringLiteral("%1/%2").arg(QSysInfo::machineHostName()).arg(::getpid());
        bus = std::make_unique<PlatformBus>(
            self,
            [&services](const PlatformEvents::Message& message) {
                if (const auto* counts = std::get_if<PlatformEvents::Online>(&message.event))
                    services.online.report(message.from, counts->counts,
                                           QDateTime::currentMSecsSinceEpoch());
                else if (services.rooms)
                    services.rooms->eventArrived(message.event);
            },
            [&services] {
                if (services.rooms)
                    services.rooms->republish();
            });
    }
    if (config.servesRooms())
        rooms = std::make_unique<RoomService>(database, config, bus.get());
    if (config.servesLobby()) {
        lobby = std::make_unique<LobbyService>(
            database, config, [&services](int32_t account, int32_t gold, int32_t score) {
                if (services.rooms)
                    services.rooms->balanceChanged(account, gold, score);
                if (services.bus)
                    services.bus->publish(PlatformEvents::Balance{account, gold, score});
            });
        web = std::make_unique<WebService>(database, config, [&services] {
            return services.online.counts(QDateTime::currentMSecsSinceEpoch(),
                                          services.rooms ? services.rooms->onlineCounts()
                                                         : QHash<int32_t, int>());
        });
    }
    if ((bus && !bus->start(config.redis, &error)) || (rooms && !rooms->start(&error)) ||
        (lobby && !lobby->start(&error)) ||
        (web && !web->start(rooms ? rooms->port() : config.roomPort, &error))) {
        qCritical().noquote() << error;
        return 1;
    }

    ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe);
    QSocketNotifier signalNotifier(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&signalNotifier, &QSocketNotifier::activated, &application,
                     &QCoreApplication::quit);
    struct sigaction action
    {
    };
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);

    std::printf("ready lobby=%u web=%u room=%u\n", lobby ? lobby->port() : 0u,
                web ? web->port() : 0u, rooms ? rooms->port() : 0u);
    std::fflush(stdout);
    qInfo().noquote() << "serving on" << config.host;

    const int result = application.exec();
    qInfo() << "shutting down";
    return result;
}
