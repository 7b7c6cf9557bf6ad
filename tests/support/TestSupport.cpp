#include "TestSupport.h"

#include "ServerProcess.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace TestSupport {

QString appDir()
{
    QString dir = qEnvironmentVariable("TIVANO_APP_DIR");
    return dir.endsWith('/') ? dir : dir + '/';
}

QString distDir()
{
    return qEnvironmentVariable("TIVANO_DIST_DIR");
}

bool installDist()
{
    const QString source = distDir();
    if (source.isEmpty() || !QFileInfo::exists(source + "/client"))
        return false;
    QDirIterator it(source, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = appDir() + QDir(source).relativeFilePath(file);
        QDir().mkpath(QFileInfo(target).absolutePath());
        QFile::remove(target);
        if (!QFile::copy(file, target))
            return false;
        QFile::setPermissions(target, QFileInfo(file).permissions() | QFile::WriteOwner);
    }
    return true;
}

void writeFile(const QString& relative, const QByteArray& bytes)
{
    const QString path = appDir() + relative;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

void listLobbyServers(const ServerProcess& server, const QStringList& hosts)
{
    QByteArray file = "[server]\r\nServerCount=" + QByteArray::number(hosts.size()) +
                      "\r\nServerPort=" + QByteArray::number(server.lobbyPort()) + "\r\n";
    for (int i = 0; i < hosts.size(); ++i)
        file += "Server" + QByteArray::number(i + 1) + "=" + hosts[i].toLatin1() + "\r\n";
    writeFile("loginsl.dat", file);
}

void pointPagesAt(const ServerProcess& server)
{
    QByteArray deploy = readFile("deploy.ini");
    deploy.replace("http://127.0.0.1:8080", server.webBase().toLatin1());
    writeFile("deploy.ini", deploy);
}

QByteArray readFile(const QString& relative)
{
    QFile file(appDir() + relative);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool waitUntil(const std::function<bool()>& condition, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCoreApplication::sendPostedEvents();
        // Objects freed later go now, as the event loop would free them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

} // namespace TestSupport
