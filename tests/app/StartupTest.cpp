#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct ClientRun
{
    int exitCode = -1;
    QStringList lines;
};

ClientRun runClient(bool debugMarker)
{
    QTemporaryDir cwd;
    if (debugMarker) {
        QFile marker(cwd.filePath("Debug.txt"));
        marker.open(QIODevice::WriteOnly);
    }
    QProcess client;
    client.setWorkingDirectory(cwd.path());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("TIVANO_APP_DIR"); // the program finds its installation beside itself
    env.insert("QT_QPA_PLATFORM", "offscreen");
    client.setProcessEnvironment(env);
    client.start(TestSupport::appDir() + "client", {});
    ClientRun run;
    if (!client.waitForFinished(60000))
        return run;
    run.exitCode = client.exitStatus() == QProcess::NormalExit ? client.exitCode() : -2;
    run.lines = QString::fromUtf8(client.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    return run;
}

TEST(Startup, RunsTheStartupStepsInOrderAndEndsCleanly)
{
    ASSERT_TRUE(TestSupport::installDist());
    const ClientRun run = runClient(true);
    EXPECT_EQ(run.exitCode, 0);
    const QStringList expectedOrder{
        "start: debug log on",          "start: application object",
        "data module: reset process values", "data module: exception handler",
        "data module: application directory", "data module: resource bundle loaded",
        "data module: skins",           "data module: filter words",
        "data module: seal list",       "data module: image strips 175 12 6 39",
        "start: data module created",   "start: no login dialog, program ends"};
    qsizetype at = 0;
    for (const QString& step : expectedOrder) {
        while (at < run.lines.size() && !run.lines[at].startsWith(step))
            ++at;
        EXPECT_LT(at, run.lines.size()) << "missing or out of order: " << step.toStdString()
                                        << "\n" << run.lines.join('\n').toStdString();
    }
}

TEST(Startup, StaysSilentWithoutTheDebugMarker)
{
    ASSERT_TRUE(TestSupport::installDist());
    const ClientRun run = runClient(false);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.lines.isEmpty()) << run.lines.join('\n').toStdString();
}

} // namespace
