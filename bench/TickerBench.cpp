// The rolling tips: one tick of a ticker moved and painted, and the share of
// a core a room's two tickers take while they scroll.

#include "BenchRun.h"
#include "TRollingTipPanel.h"

#include <QApplication>
#include <QTest>

#include <memory>

namespace {

const QString Tip = QStringLiteral("<b>欢迎来到演示房间</b>，祝您聊天愉快！本周六晚八点有<font "
                                   "color=\"#ff0000\">主持人专场</font>，敬请光临。");

std::unique_ptr<TRollingTipPanel> shownTicker(int y)
{
    auto ticker = std::make_unique<TRollingTipPanel>();
    ticker->resize(480, 22);
    ticker->move(0, y);
    ticker->SetTip(Tip);
    ticker->show();
    (void)QTest::qWaitForWindowExposed(ticker.get());
    return ticker;
}

void BM_TickerStepPainted(benchmark::State& state)
{
    const std::unique_ptr<TRollingTipPanel> ticker = shownTicker(0);
    for (auto _ : state) {
        ticker->Step();
        ticker->repaint();
    }
}
BENCHMARK(BM_TickerStepPainted)->Unit(benchmark::kMicrosecond)->MinTime(BenchMinTime(0.5));

// The process's CPU time over the wall time while two tickers scroll on
// their own timers and nothing else happens.
void BM_TwoTickersShareOfACore(benchmark::State& state)
{
    const std::unique_ptr<TRollingTipPanel> upper = shownTicker(0);
    const std::unique_ptr<TRollingTipPanel> lower = shownTicker(40);
    const int ms = BenchSmoke() ? 200 : 5000;
    for (auto _ : state)
        state.counters["core_percent"] = CoreShareOver(ms);
}
BENCHMARK(BM_TwoTickersShareOfACore)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    return RunInstalledBenchmarks<QApplication>(argc, argv, TIVANO_DIST_DIR);
}
