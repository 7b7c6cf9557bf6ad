// From nothing to a login dialog on screen. In process: the data module, the
// hall window (which binds the socket library) and the login dialog, created
// and shown as the program's start-up does, until the dialog is exposed. The
// real program: from starting the process to its debug line of the dialog's
// first exposure (on the display when there is one, else offscreen), beside
// the floor a minimal Qt Widgets program sets. Both client measures run on
// the demo installation in build/dist.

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

#include <algorithm>
#include <vector>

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

// From starting a program until its line of the dialog's first exposure
// (stdout; the client writes it with "Debug.txt" in its folder); -1 when it
// never came.
double millisecondsToDialog(const QString& program, const QString& folder,
                            const QProcessEnvironment& environment)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.setProcessEnvironment(environment);
    QElapsedTimer clock;
    clock.start();
    process.start(program, {});
    QByteArray output;
    while (!output.contains("start: login dialog on screen") && clock.elapsed() < 60000) {
        process.waitForReadyRead(100);
        output += process.readAllStandardOutput();
    }
    const double elapsed = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    process.kill();
    process.waitForFinished(10000);
    return output.contains("start: login dialog on screen") ? elapsed : -1;
}

double median(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    return samples.empty() ? 0 : samples[samples.size() / 2];
}

// The client and the floor (a minimal Qt Widgets program with one dialog),
// each started in a process of its own, taking turns so that both see the
// same machine; the time is the client's, the counters give both medians and
// the client's multiple of the floor (goal: at most 1.3 and under 250 ms).
void BM_ProgramToLoginDialog(benchmark::State& state)
{
    QTemporaryDir folder;
    QFile marker(folder.filePath("Debug.txt"));
    marker.open(QIODevice::WriteOnly);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("TIVANO_APP_DIR");
    if (environment.contains("DISPLAY"))
        environment.remove("QT_QPA_PLATFORM");
    std::vector<double> client;
    std::vector<double> floor;
    for (auto _ : state) {
        const double floorMs =
            millisecondsToDialog(QStringLiteral(STARTUP_FLOOR), folder.path(), environment);
        const double clientMs = millisecondsToDialog(QStringLiteral(TIVANO_DIST_DIR "client"),
                                                     folder.path(), environment);
        if (clientMs < 0 || floorMs < 0) {
            state.SkipWithError("a program never showed its dialog");
            return;
        }
        client.push_back(clientMs);
        floor.push_back(floorMs);
        state.SetIterationTime(clientMs / 1e3);
    }
    state.counters["client_ms"] = median(client);
    state.counters["floor_ms"] = median(floor);
    state.counters["client_per_floor"] = median(client) / median(floor);
}
BENCHMARK(BM_ProgramToLoginDialog)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(BenchIterations(11));

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("TIVANO_APP_DIR", TIVANO_DIST_DIR);
    PrepareForWebPanes();
    QApplication application(argc, argv);
    FinishPreparingForWebPanes(); // the programs it starts get the environment as given
    return RunBenchmarks(argc, argv);
}
