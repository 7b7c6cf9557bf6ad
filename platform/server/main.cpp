// tivano-server: the platform's lobby, bank and web services on one machine.
// Prints "ready lobby=N web=N room=N" once every service is bound, logs to
// stderr and ends cleanly on SIGINT or SIGTERM.

#include "Database.h"
#include "DemoData.h"
#include "LobbyService.h"
#include "ServerConfig.h"
#include "WebService.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <arpa/inet.h>
#include <csignal>
#include <cstdio>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int signalPipe[2] = {-1, -1};

void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] ssize_t written = ::write(signalPipe[1], &byte, 1);
}

// Holds the room port until the room service takes it: the port the hall's
// room links carry is really this server's.
int reserveRoomPort(const QString& host, uint16_t* port)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(*port);
    if (fd < 0 || ::inet_pton(AF_INET, host.toLatin1().constData(), &address.sin_addr) != 1 ||
        ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    socklen_t size = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    *port = ntohs(address.sin_port);
    return fd;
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

    Database database;
    if (!database.open(config.database, &error)) {
        qCritical().noquote() << "cannot open database" << config.database << ":" << error;
        return 1;
    }
    if (!database.hasAccounts()) {
        qInfo().noquote() << "seeding the demo platform into" << config.database;
        if (!DemoData::seed(database, config.hashIterations)) {
            qCritical() << "cannot seed the demo data";
            return 1;
        }
    }

    uint16_t roomPort = config.roomPort;
    const int roomSocket = reserveRoomPort(config.host, &roomPort);
    if (roomSocket < 0) {
        qCritical().noquote() << "cannot bind the room port" << config.roomPort;
        return 1;
    }
    LobbyService lobby(database, config);
    WebService web(database, config);
    if (!lobby.start(&error) || !web.start(roomPort, &error)) {
        qCritical().noquote() << error;
        return 1;
    }

    ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe);
    QSocketNotifier signalNotifier(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&signalNotifier, &QSocketNotifier::activated, &application,
                     &QCoreApplication::quit);
    struct sigaction action{};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);

    std::printf("ready lobby=%u web=%u room=%u\n", lobby.port(), web.port(), roomPort);
    std::fflush(stdout);
    qInfo().noquote() << "serving on" << config.host;

    const int result = application.exec();
    qInfo() << "shutting down";
    lobby.stop();
    ::close(roomSocket);
    return result;
}
