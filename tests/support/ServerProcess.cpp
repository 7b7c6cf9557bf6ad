#include "ServerProcess.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QRegularExpression>

#include <csignal>

#include <sys/prctl.h>

ServerProcess::ServerProcess(int hashIterations) : m_iterations(hashIterations) {}

ServerProcess::~ServerProcess()
{
    stop();
}

QString ServerProcess::logPath() const
{
    return m_dir.filePath(QStringLiteral("server.log"));
}

QString ServerProcess::errors() const
{
    QFile log(logPath());
    return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
}

QString ServerProcess::webBase() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_web);
}

bool ServerProcess::start(bool samePorts, const QStringList& extraArguments)
{
    const QString config = m_dir.filePath("server.ini");
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    file.write(QStringLiteral("[Security]\nHashIterations=%1\n").arg(m_iterations).toUtf8());
    file.close();

    QStringList arguments{"--config",     config,
                          "--db",         databasePath(),
                          "--host",       "127.0.0.1",
                          "--lobby-port", samePorts ? QString::number(m_lobby) : "0",
                          "--web-port",   samePorts ? QString::number(m_web) : "0",
                          "--room-port",  samePorts ? QString::number(m_room) : "0"};
    arguments += extraArguments;
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    // The log goes to a file: a pipe nobody reads while a test waits would
    // fill and hold the server's threads in their next line.
    m_process.setStandardErrorFile(logPath(), QIODevice::Append);
    // The server ends with the test program, also when that restarts after a hung test.
    m_process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    m_process.start(qEnvironmentVariable("TIVANO_SERVER"), arguments);
    if (!m_process.waitForStarted(10000))
        return false;
    const QRegularExpression ready(QStringLiteral("^ready lobby=(\\d+) web=(\\d+) room=(\\d+)"));
    QDeadlineTimer deadline(30000);
    QByteArray output;
    while (!deadline.hasExpired()) {
        m_process.waitForReadyRead(100);
        output += m_process.readAllStandardOutput();
        const auto match = ready.match(QString::fromUtf8(output));
        if (match.hasMatch()) {
            m_lobby = static_cast<uint16_t>(match.captured(1).toUInt());
            m_web = static_cast<uint16_t>(match.captured(2).toUInt());
            m_room = static_cast<uint16_t>(match.captured(3).toUInt());
            return true;
        }
        if (m_process.state() == QProcess::NotRunning)
            return false;
    }
    return false;
}

void ServerProcess::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    thaw();
    m_process.terminate();
    if (!m_process.waitForFinished(10000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

void ServerProcess::kill()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.kill();
    m_process.waitForFinished(5000);
}

void ServerProcess::freeze()
{
    if (m_process.state() != QProcess::NotRunning)
        ::kill(static_cast<pid_t>(m_process.processId()), SIGSTOP);
}

void ServerProcess::thaw()
{
    if (m_process.state() != QProcess::NotRunning)
        ::kill(static_cast<pid_t>(m_process.processId()), SIGCONT);
}
