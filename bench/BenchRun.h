#pragma once

// What every benchmark program shares. The test run sets TIVANO_BENCH_SMOKE:
// each benchmark then does the least work it allows, so that none rots and
// none costs much; its figures are not judged there. A benchmark that
// reports an error makes its program fail.

#include <QString>
#include <QtGlobal>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

inline bool BenchSmoke()
{
    return std::getenv("TIVANO_BENCH_SMOKE") != nullptr;
}
inline int64_t BenchIterations(int64_t iterations)
{
    return BenchSmoke() ? 1 : iterations;
}
inline double BenchMinTime(double seconds)
{
    return BenchSmoke() ? 0.001 : seconds;
}
inline int BenchRepetitions(int repetitions)
{
    return BenchSmoke() ? 1 : repetitions;
}

// Runs the benchmarks the command line selects; 1 when any reported an error.
inline int RunBenchmarks(int argc, char** argv)
{
    class Reporter : public benchmark::ConsoleReporter
    {
    public:
        void ReportRuns(const std::vector<Run>& runs) override
        {
            for (const Run& run : runs)
                errors += run.error_occurred ? 1 : 0;
            ConsoleReporter::ReportRuns(runs);
        }
        int errors = 0;
    };
    benchmark::Initialize(&argc, argv);
    Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return reporter.errors > 0 ? 1 : 0;
}

// The start of a benchmark program over the demo installation: the
// application directory, the application object (App), silenced messages.
template <typename App> int RunInstalledBenchmarks(int argc, char** argv, const char* installation)
{
    qputenv("TIVANO_APP_DIR", installation);
    App application(argc, argv);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    return RunBenchmarks(argc, argv);
}
