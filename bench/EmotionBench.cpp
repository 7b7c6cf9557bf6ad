// The emoticon chooser over the installation's catalogue: the first opening
// (catalogue read, every face scaled, the window built, shown and painted),
// a later opening, one hover step, and the heap the chooser keeps.

#include "AppPaths.h"
#include "BenchRun.h"
#include "EmotionGrid.h"
#include "TEmotionManager.h"
#include "TframeEmotion.h"
#include "TfrmEmotion.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include <malloc.h>

#include <memory>

namespace {

QString folder()
{
    return AppPaths::appPath(QStringLiteral("emotions")) + u'/';
}

// Shows the chooser and waits until it has been painted.
void showPainted(TfrmEmotion& chooser)
{
    chooser.ShowAt({40, 40});
    (void)QTest::qWaitForWindowExposed(&chooser);
    chooser.repaint();
}

void BM_FirstOpeningUntilPainted(benchmark::State& state)
{
    for (auto _ : state) {
        TEmotionManager manager;
        TfrmEmotion chooser(manager, folder());
        showPainted(chooser);
        state.PauseTiming();
        if (chooser.pageCount() == 0)
            state.SkipWithError("the installation has no emoticon catalogue");
        chooser.close();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstOpeningUntilPainted)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(BenchIterations(20));

void BM_LaterOpeningUntilPainted(benchmark::State& state)
{
    TEmotionManager manager;
    TfrmEmotion chooser(manager, folder());
    for (auto _ : state) {
        showPainted(chooser);
        state.PauseTiming();
        chooser.close();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LaterOpeningUntilPainted)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(BenchIterations(200));

// The pointer moves to the next cell: two cell frames, the preview movie and
// the hint, painted.
void BM_HoverStep(benchmark::State& state)
{
    TEmotionManager manager;
    TfrmEmotion chooser(manager, folder());
    showPainted(chooser);
    TframeEmotion* page = chooser.page(0);
    int index = 0;
    for (auto _ : state) {
        index = (index + 1) % std::min(page->faceCount(), EmotionGrid::PerPage);
        const QPoint at = EmotionGrid::CellRect(index).center();
        QMouseEvent move(QEvent::MouseMove, at, page->pnlDraw->mapToGlobal(at), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(page->pnlDraw, &move);
        page->pnlDraw->repaint(EmotionGrid::CellRect(index));
    }
}
BENCHMARK(BM_HoverStep)->Unit(benchmark::kMicrosecond)->MinTime(BenchMinTime(0.5));

void BM_HeapTheChooserKeeps(benchmark::State& state)
{
    for (auto _ : state) {
        if (MeasuredInOwnProcess(state, "BM_HeapTheChooserKeeps"))
            continue;
        const struct mallinfo2 start = mallinfo2();
        const double before = static_cast<double>(start.uordblks + start.hblkhd);
        auto manager = std::make_unique<TEmotionManager>();
        auto chooser = std::make_unique<TfrmEmotion>(*manager, folder());
        showPainted(*chooser);
        chooser->close();
        QApplication::processEvents();
        const struct mallinfo2 end = mallinfo2();
        const double after = static_cast<double>(end.uordblks + end.hblkhd);
        state.counters["heap_MB"] = (after - before) / (1024.0 * 1024.0); // may be below 0
    }
}
BENCHMARK(BM_HeapTheChooserKeeps)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    return RunInstalledBenchmarks<QApplication>(argc, argv, TIVANO_DIST_DIR);
}
