#include "PlatformServices.h"

#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <pwd.h>
#include <unistd.h>

namespace {

const char ClusterUser[] = "tivano-pg";

// A port nobody listens on now (free until someone takes it).
uint16_t freePort()
{
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost) ? probe.serverPort() : 0;
}

// The newest installed PostgreSQL's programs.
QString postgresBinaries()
{
    QDir versions(QStringLiteral("/usr/lib/postgresql"));
    QStringList found = versions.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    std::sort(found.begin(), found.end(),
              [](const QString& a, const QString& b) { return a.toInt() < b.toInt(); });
    for (auto it = found.crbegin(); it != found.crend(); ++it) {
        const QString bin = versions.filePath(*it + QStringLiteral("/bin"));
        if (QFile::exists(bin + QStringLiteral("/initdb")))
            return bin;
    }
    return {};
}

bool listening(uint16_t port)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    return socket.waitForConnected(200);
}

} // namespace

PostgresCluster::~PostgresCluster()
{
    stop();
}

QString PostgresCluster::address() const
{
    return QStringLiteral("postgresql://tivano@127.0.0.1:%1/tivano").arg(m_port);
}

bool PostgresCluster::run(const QString& program, const QStringList& arguments, QString* output)
{
    QProcess process;
    QString command = m_binaries + '/' + program;
    QStringList all = arguments;
    if (::geteuid() == 0) {
        all.prepend(command);
        all.prepend(QStringLiteral("--"));
        all.prepend(QString::fromLatin1(ClusterUser));
        all.prepend(QStringLiteral("-u"));
        command = QStringLiteral("runuser");
    }
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setWorkingDirectory(m_folder.path());
    process.start(command, all);
    const bool done = process.waitForFinished(120000) &&
                      process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (!done && output)
        *output = program + ": " + QString::fromLocal8Bit(process.readAll());
    return done;
}

bool PostgresCluster::start(QString* error)
{
    m_binaries = postgresBinaries();
    if (m_binaries.isEmpty() || !m_folder.isValid()) {
        *error = QStringLiteral("PostgreSQL is not installed (scripts/setup.sh installs it)");
        return false;
    }
    if (::geteuid() == 0) {
        const passwd* user = ::getpwnam(ClusterUser);
        if (!user || ::chown(QFile::encodeName(m_folder.path()).constData(), user->pw_uid,
                             user->pw_gid) != 0) {
            *error = QStringLiteral("no user %1 to run PostgreSQL as (scripts/setup.sh makes it)")
                         .arg(QLatin1String(ClusterUser));
            return false;
        }
    }
    m_port = freePort();
    const QString data = m_folder.filePath(QStringLiteral("data"));
    if (!run(QStringLiteral("initdb"),
             {"-D", data, "-U", "tivano", "--auth=trust", "-E", "UTF8", "--no-locale"}, error))
        return false;
    const QString options = QStringLiteral("-p %1 -k %2 -c listen_addresses=127.0.0.1 -c fsync=off")
                                .arg(m_port)
                                .arg(m_folder.path());
    if (!run(QStringLiteral("pg_ctl"),
             {"-D", data, "-l", m_folder.filePath(QStringLiteral("server.log")), "-o", options,
              "-w", "start"},
             error))
        return false;
    m_running = true;
    return run(QStringLiteral("createdb"),
               {"-h", "127.0.0.1", "-p", QString::number(m_port), "-U", "tivano", "tivano"}, error);
}

void PostgresCluster::stop()
{
    if (!m_running)
        return;
    m_running = false;
    run(QStringLiteral("pg_ctl"),
        {"-D", m_folder.filePath(QStringLiteral("data")), "-m", "immediate", "-w", "stop"},
        nullptr);
}

RedisProcess::~RedisProcess()
{
    stop();
}

bool RedisProcess::start(QString* error)
{
    // Started again, it keeps its port: its clients reconnect where they were.
    if (m_port == 0)
        m_port = freePort();
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.start(QStringLiteral("redis-server"),
                    {"--port", QString::number(m_port), "--bind", "127.0.0.1", "--save", "",
                     "--appendonly", "no", "--daemonize", "no"});
    if (!m_process.waitForStarted(10000)) {
        *error = QStringLiteral("redis-server did not start (scripts/setup.sh installs it)");
        return false;
    }
    for (int i = 0; i < 100; ++i) {
        if (listening(m_port))
            return true;
        if (m_process.state() == QProcess::NotRunning)
            break;
        QThread::msleep(50);
    }
    *error = QStringLiteral("redis-server: ") + QString::fromLocal8Bit(m_process.readAll());
    stop();
    return false;
}

void RedisProcess::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(10000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

bool PlatformOfProcesses::startServices(bool postgres, QString* error)
{
    if (!redis.start(error))
        return false;
    if (!postgres)
        return true;
    m_postgres = std::make_unique<PostgresCluster>();
    return m_postgres->start(error);
}

bool PlatformOfProcesses::startProcesses(QString* error, const QStringList& firstOptions,
                                         const QStringList& secondOptions)
{
    const struct
    {
        ServerProcess& process;
        QStringList arguments;
    } processes[] = {
        {lobby, shared() + QStringList{"--role", "lobby"}},
        {first, roomsArguments(QStringLiteral("1001-1003")) + firstOptions},
        {second, roomsArguments(QStringLiteral("1004-1006")) + secondOptions},
    };
    for (const auto& [process, arguments] : processes) {
        if (!process.start(false, arguments)) {
            *error = QStringLiteral("a server process did not start: ") + process.errors();
            return false;
        }
    }
    return true;
}

QString PlatformOfProcesses::database() const
{
    return m_postgres ? m_postgres->address() : m_folder.filePath(QStringLiteral("shared.db"));
}

QStringList PlatformOfProcesses::shared() const
{
    return {"--db", database(), "--redis", QStringLiteral("127.0.0.1:%1").arg(redis.port())};
}

QStringList PlatformOfProcesses::roomsArguments(const QString& rooms) const
{
    return shared() + QStringList{"--role", "rooms", "--rooms", rooms};
}
