#include "IniFile.h"
#include "TestSupport.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Starts the installed client with the debug marker and collects its standard
// output until the login dialog is on screen (it then waits for the user:
// the run is ended there).
QStringList runUntilLoginDialog(int waitMs)
{
    QTemporaryDir cwd;
    QFile marker(cwd.filePath("Debug.txt"));
    marker.open(QIODevice::WriteOnly);
    QProcess client;
    client.setWorkingDirectory(cwd.path());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("TIVANO_APP_DIR"); // the program finds its installation beside itself
    env.insert("QT_QPA_PLATFORM", "offscreen");
    client.setProcessEnvironment(env);
    client.start(TestSupport::appDir() + "client", {});
    QByteArray output;
    QDeadlineTimer deadline(waitMs);
    while (!deadline.hasExpired() && !output.contains("start: login dialog on screen")) {
        client.waitForReadyRead(100);
        output += client.readAllStandardOutput();
    }
    client.kill();
    client.waitForFinished(10000);
    output += client.readAllStandardOutput();
    return QString::fromUtf8(output).split('\n', Qt::SkipEmptyParts);
}

TEST(Startup, RunsTheStartupStepsInOrder)
{
    ASSERT_TRUE(TestSupport::installDist());
    const QStringList lines = runUntilLoginDialog(60000);
    const QStringList expectedOrder{"start: debug log on",
                                    "start: application object",
                                    "data module: reset process values",
                                    "data module: exception handler",
                                    "data module: application directory",
                                    "data module: resource bundle loaded",
                                    "data module: skins",
                                    "data module: filter words",
                                    "data module: seal list",
                                    "data module: image strips 175 12 6 39",
                                    "start: data module created",
                                    "start: hall window created",
                                    "start: login dialog created",
                                    "start: login dialog on screen"};
    qsizetype at = 0;
    for (const QString& step : expectedOrder) {
        while (at < lines.size() && !lines[at].startsWith(step))
            ++at;
        EXPECT_LT(at, lines.size()) << "missing or out of order: " << step.toStdString() << "\n"
                                    << lines.join('\n').toStdString();
    }
}

TEST(Startup, StaysSilentWithoutTheDebugMarker)
{
    ASSERT_TRUE(TestSupport::installDist());
    // The login banner is fetched once the dialog is on screen: a banner
    // server that sees the request knows the start-up is over.
    QTcpServer banner;
    ASSERT_TRUE(banner.listen(QHostAddress::LocalHost));
    IniFile(TestSupport::appDir() + "deploy.ini")
        .writeString("Const", "8",
                     QStringLiteral("http://127.0.0.1:%1/banner").arg(banner.serverPort()));
    QTemporaryDir cwd;
    QProcess client;
    client.setWorkingDirectory(cwd.path());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("TIVANO_APP_DIR");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    client.setProcessEnvironment(env);
    client.start(TestSupport::appDir() + "client", {});
    EXPECT_TRUE(TestSupport::waitUntil([&] { return banner.hasPendingConnections(); }, 60000))
        << "the login dialog never asked for its banner";
    const QByteArray output = client.readAllStandardOutput();
    client.kill();
    client.waitForFinished(10000);
    EXPECT_TRUE(output.isEmpty()) << output.toStdString();
    ASSERT_TRUE(TestSupport::installDist()); // the shipped deploy.ini again
}

} // namespace
