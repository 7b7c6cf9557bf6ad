// From nothing to a login dialog on screen: the data module, the hall
// window (which binds the socket library) and the login dialog, created and
// shown as the program's start-up does, until the dialog is exposed. Runs
// on the demo installation in build/dist (offscreen).

#include "RoomScheme.h"
#include "TfrmHall.h"
#include "TfrmLogin.h"
#include "TgSkarn.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>

#include <benchmark/benchmark.h>

#include <unistd.h>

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
BENCHMARK(BM_LoginDialogOnScreen)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("TIVANO_APP_DIR", TIVANO_DIST_DIR);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    if (::geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    RegisterRoomScheme();
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
