#pragma once

// Helpers shared by the test programs. The test main points the program's
// application directory at a fresh temporary folder before any test runs, so
// logs and settings written by tests never land in the build tree.

#include <QString>
#include <QStringList>

#include <functional>

class ServerProcess;

namespace TestSupport {

// The temporary application directory of this test program (trailing '/').
QString appDir();

// Copies the demo installation laid out by the build (build/dist) into the
// application directory; false when the build has not laid it out.
bool installDist();

// The folder of the demo installation the build laid out.
QString distDir();

// Writes bytes to a file under the application directory, creating folders.
void writeFile(const QString& relative, const QByteArray& bytes);
// "loginsl.dat" listing these hosts, all on the server's lobby port.
void listLobbyServers(const ServerProcess& server, const QStringList& hosts);
// "deploy.ini" naming the server's web pages and navigation data.
void pointPagesAt(const ServerProcess& server);
QByteArray readFile(const QString& relative);

// Runs the event loop until the condition holds or timeoutMs passes; returns
// whether it holds.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 10000);

} // namespace TestSupport
