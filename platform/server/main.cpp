// tivano-server: the platform's lobby, bank, room and web services on one machine.
// Prints "ready lobby=N web=N room=N" once every service is bound, logs to
// stderr and ends cleanly on SIGINT or SIGTERM.

#include "DemoData.h"
#include "LobbyService.h"
#include "RoomService.h"
#include "ServerConfig.h"
#include "StoreOpener.h"
#include "WebService.h"

#include <QCoreApplication>
#include <QSocketNotifier>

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

    RoomService rooms(database, config);
    LobbyService lobby(database, config, [&rooms](int32_t account, int32_t gold, int32_t score) {
        rooms.balanceChanged(account, gold, score);
    });
    WebService web(database, config, [&rooms] { return rooms.onlineCounts(); });
    if (!lobby.start(&error) || !rooms.start(&error) || !web.start(rooms.port(), &error)) {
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

    std::printf("ready lobby=%u web=%u room=%u\n", lobby.port(), web.port(), rooms.port());
    std::fflush(stdout);
    qInfo().noquote() << "serving on" << config.host;

    const int result = application.exec();
    qInfo() << "shutting down";
    rooms.stop();
    lobby.stop();
    return result;
}
