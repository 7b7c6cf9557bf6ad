// The update download on 127.0.0.1: a 100 MB program served unpaced by a
// tivano-server process, fetched by the engine library's download service
// (hashing as it writes) into a temporary folder. Reported: the throughput,
// the window messages per second the update window gets, and the 99th
// percentile of how late a main-thread event runs meanwhile (a probe posted
// every 2 ms), which shows whether the download ever holds the window's
// thread.

#include "BenchRun.h"
#include "IClientEngine.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QWidget>

#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <algorithm>

namespace {

constexpr QEvent::Type ProbeType = static_cast<QEvent::Type>(QEvent::User + 100);

class ProbeEvent : public QEvent
{
public:
    explicit ProbeEvent(qint64 postedNs) : QEvent(ProbeType), postedNs(postedNs) {}
    const qint64 postedNs;
};

// The update window's stand-in: counts the service's messages and how late
// each probe ran.
class Window : public QWidget
{
public:
    explicit Window(const QElapsedTimer& clock) : m_clock(clock) { winId(); }
    int messages = 0;
    bool finished = false;
    bool failed = false;
    std::vector<double> lateMs;
    QEventLoop loop; // runs until the download ends

protected:
    bool event(QEvent* event) override
    {
        if (event->type() == ProbeType) {
            lateMs.push_back(static_cast<double>(m_clock.nsecsElapsed() -
                                                 static_cast<ProbeEvent*>(event)->postedNs) /
                             1e6);
            return true;
        }
        if (event->type() != TWindowMessageEvent::EventType)
            return QWidget::event(event);
        const auto* message = static_cast<TWindowMessageEvent*>(event);
        ++messages;
        finished |= message->Message == DownloadMessage::Finished;
        failed |= message->Message == DownloadMessage::Result;
        if (finished || failed)
            loop.quit();
        return true;
    }

private:
    const QElapsedTimer& m_clock;
};

void BM_UpdateDownload(benchmark::State& state)
{
    // The smoke run serves 1 MiB (1,048,576 bytes) instead of 100 MiB; both sizes are multiples of
    // 4, which the word fill below relies on.
    const qsizetype size = BenchSmoke() ? 1024 * 1024 : 100 * 1024 * 1024;
    QTemporaryDir served;
    QTemporaryDir target;
    {
        QByteArray program(size, Qt::Uninitialized);
        // A fixed seed makes the served program the same bytes in every run; fillRange writes size
        // / 4 words, e.g. 262,144 for the smoke size.
        QRandomGenerator generator(7);
        generator.fillRange(reinterpret_cast<quint32*>(program.data()), program.size() / 4);
        QFile file(QDir(served.path()).filePath("update.exe"));
        QFile hash(file.fileName() + ".sha256");
        if (!file.open(QIODevice::WriteOnly) || file.write(program) != size ||
            !hash.open(QIODevice::WriteOnly)) {
            state.SkipWithError("cannot write the program to serve");
            return;
        }
        // The hash file holds the hex digest, two spaces and the file name, beside the program as
        // update.exe.sha256.
        hash.write(QCryptographicHash::hash(program, QCryptographicHash::Sha256).toHex() +
                   "  update.exe\n");
    }
    QProcess server;
    server.start(QStringLiteral(TIVANO_SERVER),
                 {"--db", QDir(served.path()).filePath("bench.db"), "--host", "127.0.0.1",
                  "--lobby-port", "0", "--web-port", "0", "--room-port", "0", "--update-dir",
                  served.path()});
    QByteArray output;
    const QRegularExpression ready(QStringLiteral("^ready lobby=\\d+ web=(\\d+)"));
    QRegularExpressionMatch match;
    // Output is gathered until the server's "ready" line appears, or until 30 s pass with no new
    // output; capture 1 is the web port that the download address uses.
    while (!(match = ready.match(QString::fromUtf8(output))).hasMatch() &&
           server.waitForReadyRead(30000))
        output += server.readAllStandardOutput();
    void* library = dlopen(MORVANE_LIBRARY, RTLD_NOW);
    const auto create = library ? reinterpret_cast<CreateDownLoadServiceFunction>(
                                      dlsym(library, "CreateDownLoadService"))
                                : nullptr;
    IDownLoadService* service = nullptr;
    // A missing ready line, a library that did not load, a missing entry point or a failed create
    // all skip the whole benchmark before anything is timed.
    if (!match.hasMatch() || !create || create(&service) != ComResult::Ok) {
        state.SkipWithError("no server or no download service");
        return;
    }

    QElapsedTimer clock;
    clock.start();
    double seconds = 0;
    int messages = 0;
    std::vector<double> lateMs;
    for (auto _ : state) {
        // A fresh window each iteration restarts its message count, its flags and its probe
        // samples.
        Window window(clock);
        QTimer probe;
        probe.setTimerType(Qt::PreciseTimer);
        // Every 2 ms a probe is posted, stamped with the clock, and is measured only when the main
        // thread gets round to it.
        QObject::connect(&probe, &QTimer::timeout, [&] {
            QCoreApplication::postEvent(&window, new ProbeEvent(clock.nsecsElapsed()));
        });
        TDownloadRequest request{};
        request.Window = static_cast<uint32_t>(window.winId());
        FillDownloadField(request.FileName, "update.exe");
        FillDownloadField(request.Directory, target.path().toLocal8Bit());
        FillDownloadField(
            request.Address,
            QStringLiteral("http://127.0.0.1:%1/update/").arg(match.captured(1)).toLocal8Bit());
        // The start is read before the probe timer and the download begin, so the time counted
        // covers the whole download until the final message.
        const qint64 start = clock.nsecsElapsed();
        probe.start(2);
        service->StartDownload(request);
        window.loop.exec();
        probe.stop();
        if (window.failed) {
            state.SkipWithError("the download failed");
            break;
        }
        // Only iterations that finished add time, messages and samples to the totals.
        seconds += static_cast<double>(clock.nsecsElapsed() - start) / 1e9;
        messages += window.messages;
        lateMs.insert(lateMs.end(), window.lateMs.begin(), window.lateMs.end());
    }
    service->Release();
    server.terminate();
    server.waitForFinished(10000);
    // Nothing is reported when no iteration finished or no probe ran, which also keeps the
    // divisions and the percentile index below valid.
    if (seconds <= 0 || lateMs.empty())
        return;
    std::sort(lateMs.begin(), lateMs.end());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * size);
    // Decimal megabytes: three iterations of 104,857,600 bytes over 6 s give 52.4 MB/s.
    state.counters["MB_per_s"] =
        static_cast<double>(state.iterations()) * static_cast<double>(size) / 1e6 / seconds;
    state.counters["messages_per_s"] = messages / seconds;
    // The index is size × 99 / 100 rounded down: 1,500 samples give index 1,485. It always stays
    // below size.
    state.counters["event_late_p99_ms"] = lateMs[lateMs.size() * 99 / 100];
}
// Real time is measured because the work runs in the server and in the library, while the main
// thread mostly waits in its event loop.
BENCHMARK(BM_UpdateDownload)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(BenchIterations(3));

} // namespace

int main(int argc, char** argv)
{
    // The offscreen platform is used unless one is already set, so the window needs no display.
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    return RunInstalledBenchmarks<QApplication>(argc, argv, TIVANO_DIST_DIR);
}
