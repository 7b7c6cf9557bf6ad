// From nothing to a login dialog on screen. In process: the data module, the
// hall window (which binds the socket library) and the login dialog, created
// and shown as the program's start-up does, until the dialog is exposed. The
// real program: from starting the process to its debug line of the dialog's
// first exposure (on the display when there is one, else offscreen). Both
// run on the demo installation in build/dist.

#include "BenchRun.h"
#include "TfrmHall.h"
#include "TfrmLogin.h"
#include "TgSkarn.h"
#include "WebPanes.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>

namespace {

void BM_LoginDialogOnScreen(benchmark::State& state)
{
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        TgSkarn data;
        TfrmHall hall(data.FaceList, data.imgLstNavigation, QPixmap());
        TfrmLogin login(hall, data.resources());
        login.show();
        if (!QTest::qWaitForWindowExposed(&login))
            state.SkipWithError("the dialog never showed");
        state.SetIterationTime(static_cast<double>(clock.nsecsElapsed()) / 1e9);
    }
}
BENCHMARK(BM_LoginDialogOnScreen)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(BenchIterations(10));

void BM_ProgramToLoginDialog(benchmark::State& state)
{
    QTemporaryDir cwd;
    QFile marker(cwd.filePath("Debug.txt"));
    marker.open(QIODevice::WriteOnly);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("TIVANO_APP_DIR");
    if (env.contains("DISPLAY"))
        env.remove("QT_QPA_PLATFORM");
    for (auto _ : state) {
        QProcess client;
        client.setWorkingDirectory(cwd.path());
        client.setProcessEnvironment(env);
        QElapsedTimer clock;
        clock.start();
        client.start(QStringLiteral(TIVANO_DIST_DIR "client"), {});
        QByteArray output;
        while (!output.contains("start: login dialog on screen") && clock.elapsed() < 60000) {
            client.waitForReadyRead(100);
            output += client.readAllStandardOutput();
        }
        const qint64 elapsed = clock.nsecsElapsed();
        client.kill();
        client.waitForFinished(10000);
        if (!output.contains("start: login dialog on screen")) {
            state.SkipWithError("the program never showed its login dialog");
            break;
        }
        state.SetIterationTime(static_cast<double>(elapsed) / 1e9);
    }
}
BENCHMARK(BM_ProgramToLoginDialog)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(BenchIterations(5));

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("TIVANO_APP_DIR", TIVANO_DIST_DIR);
    PrepareForWebPanes();
    QApplication application(argc, argv);
    return RunBenchmarks(argc, argv);
}
