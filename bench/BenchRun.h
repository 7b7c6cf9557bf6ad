#pragma once

// What every benchmark program shares. The test run sets TIVANO_BENCH_SMOKE:
// each benchmark then does the least work it allows, so that none rots and
// none costs much; its figures are not judged there. A benchmark that
// reports an error makes its program fail.

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <QtGlobal>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <vector>

// The share of one core, in percent, that this process (all its threads)
// takes while its event loop runs for ms.
inline double CoreShareOver(int ms)
{
    const auto cpuSeconds = [] {
        timespec now{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
        return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
    };
    QElapsedTimer wall;
    const double before = cpuSeconds();
    wall.start();
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    return 100.0 * (cpuSeconds() - before) / (static_cast<double>(wall.elapsed()) / 1e3);
}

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

// The program's own path, for benchmarks that run it again.
inline QString& BenchProgram()
{
    static QString program;
    return program;
}

// A memory figure means the same in every run only when nothing measured
// before it shares its process. Inside a program run of several benchmarks a
// memory benchmark therefore runs the program again for itself alone and
// takes that run's counters: true when it did so (or failed, with the error
// reported), false in the run of its own, which then measures.
inline bool MeasuredInOwnProcess(benchmark::State& state, const char* name)
{
    if (qEnvironmentVariableIsSet("TIVANO_BENCH_OWN_PROCESS"))
        return false;
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TIVANO_BENCH_OWN_PROCESS"), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    QTemporaryDir folder;
    const QString report = folder.filePath(QStringLiteral("report.json"));
    child.start(BenchProgram(),
                {QStringLiteral("--benchmark_filter=^%1(/|$)").arg(QLatin1String(name)),
                 QStringLiteral("--benchmark_out=%1").arg(report),
                 QStringLiteral("--benchmark_out_format=json")});
    if (!child.waitForFinished(600000) || child.exitCode() != 0) {
        state.SkipWithError("the benchmark's own process failed");
        return true;
    }
    static const QStringList notCounters{"name",
                                         "family_index",
                                         "per_family_instance_index",
                                         "run_name",
                                         "run_type",
                                         "repetitions",
                                         "repetition_index",
                                         "threads",
                                         "iterations",
                                         "real_time",
                                         "cpu_time",
                                         "time_unit"};
    QFile file(report);
    const QJsonArray runs =
        file.open(QIODevice::ReadOnly)
            ? QJsonDocument::fromJson(file.readAll()).object()["benchmarks"].toArray()
            : QJsonArray();
    if (runs.isEmpty()) {
        state.SkipWithError("the benchmark's own process reported nothing");
        return true;
    }
    const QJsonObject run = runs.first().toObject();
    for (auto it = run.begin(); it != run.end(); ++it) {
        if (it.value().isDouble() && !notCounters.contains(it.key()))
            state.counters[it.key().toStdString()] = it.value().toDouble();
    }
    return true;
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
    BenchProgram() = QString::fromLocal8Bit(argv[0]);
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
