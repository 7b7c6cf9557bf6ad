// The platform of several server processes, each figure on both store
// engines side by side (argument 0: an SQLite file the processes share;
// 1: a private PostgreSQL cluster), with Redis between the processes:
//
// - BM_GiftsFromTwoProcesses: gifts committed per second by two room
//   processes on one store, two clients in a room of each gifting each other;
//   a gift counts once every client of its room was told of it.
// - BM_BalanceEventAcrossProcesses: p50/p99 of how long after the giver is
//   told of its gift (right after the commit) the receiver's session in the
//   other process is told the receiver's new balance.
// - BM_EnterRoom: entering a room of one process (the account, the room,
//   its roles and bans read from the store).

#include "BenchRun.h"
#include "Digest.h"
#include "PlatformServices.h"
#include "RoomClient.h"
#include "ServerProcess.h"

#include <QCoreApplication>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace {

using RoomProtocol::Envelope;
using Clock = std::chrono::steady_clock;

bool startPlatform(PlatformOfProcesses& platform, bool postgres)
{
    QString error;
    return platform.startServices(postgres, &error) && platform.startProcesses(&error);
}

Envelope giftTo(int32_t receiver, uint64_t requestId)
{
    Envelope gift;
    gift.mutable_gift()->set_to_user(receiver);
    gift.mutable_gift()->set_gift(101); // 10 gold
    gift.mutable_gift()->set_quantity(1);
    gift.mutable_gift()->set_request_id(requestId);
    return gift;
}

const char* engineName(int64_t engine)
{
    return engine ? "postgresql" : "sqlite";
}

void BM_GiftsFromTwoProcesses(benchmark::State& state)
{
    const int each = static_cast<int>(BenchIterations(500));
    PlatformOfProcesses platform;
    if (!startPlatform(platform, state.range(0) != 0))
        return state.SkipWithError("the platform did not start");
    const ServerProcess& first = platform.first;
    const ServerProcess& second = platform.second;
    struct Pair
    {
        int32_t room;
        uint16_t port;
        int32_t a;
        int32_t b;
    };
    const Pair pairs[] = {{1001, first.roomPort(), 10005, 10009},
                          {1004, second.roomPort(), 10010, 10011}};
    std::vector<std::unique_ptr<RoomClient>> clients;
    for (const Pair& pair : pairs) {
        for (const int32_t account : {pair.a, pair.b}) {
            clients.push_back(std::make_unique<RoomClient>(pair.port));
            if (!clients.back()->enter(pair.room, account))
                return state.SkipWithError("a client did not enter");
        }
    }
    uint64_t requestId = 1;
    int64_t gifts = 0;
    double seconds = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        for (int i = 0; i < each; ++i) {
            for (size_t c = 0; c < clients.size(); ++c) {
                const Pair& pair = pairs[c / 2];
                clients[c]->send(giftTo(c % 2 == 0 ? pair.b : pair.a, requestId++));
            }
        }
        // Each client sees its own gifts and its partner's.
        std::vector<std::thread> readers;
        std::atomic<bool> complete{true};
        for (auto& client : clients) {
            readers.emplace_back([&, raw = client.get()] {
                for (int i = 0; i < 2 * each; ++i) {
                    if (!raw->waitFor(Envelope::kGiftLine, std::chrono::seconds(60))) {
                        complete = false;
                        return;
                    }
                }
            });
        }
        for (std::thread& reader : readers)
            reader.join();
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
        if (!complete)
            return state.SkipWithError("gifts went unconfirmed");
        gifts += 4 * each;
    }
    state.SetLabel(engineName(state.range(0)));
    state.counters["gifts_per_s"] = static_cast<double>(gifts) / seconds;
}
BENCHMARK(BM_GiftsFromTwoProcesses)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

void BM_BalanceEventAcrossProcesses(benchmark::State& state)
{
    const int samples = static_cast<int>(BenchIterations(300));
    PlatformOfProcesses platform;
    if (!startPlatform(platform, state.range(0) != 0))
        return state.SkipWithError("the platform did not start");
    const ServerProcess& first = platform.first;
    const ServerProcess& second = platform.second;
    RoomClient giver(first.roomPort());
    RoomClient receiverHere(first.roomPort());
    RoomClient receiverThere(second.roomPort());
    if (!giver.enter(1001, 10005) || !receiverHere.enter(1001, 10009) ||
        !receiverThere.enter(1004, 10009))
        return state.SkipWithError("a client did not enter");
    // Entering tells a balance; what follows is the gifts'.
    receiverThere.waitFor(Envelope::kBalance, std::chrono::seconds(2));
    std::vector<double> latenciesMs;
    uint64_t requestId = 1;
    for (auto _ : state) {
        for (int i = 0; i < samples; ++i) {
            Clock::time_point told{};
            Clock::time_point heard{};
            // Each side on a thread of its own, so each time is its arrival's.
            std::thread there([&] {
                if (receiverThere.waitFor(Envelope::kBalance, std::chrono::seconds(10)))
                    heard = Clock::now();
            });
            giver.send(giftTo(10009, requestId++));
            if (giver.waitFor(Envelope::kGiftLine, std::chrono::seconds(10)))
                told = Clock::now();
            there.join();
            receiverHere.waitFor(Envelope::kGiftLine, std::chrono::seconds(10));
            if (told == Clock::time_point{} || heard == Clock::time_point{})
                return state.SkipWithError("a balance event did not arrive");
            latenciesMs.push_back(std::chrono::duration<double, std::milli>(heard - told).count());
        }
    }
    std::sort(latenciesMs.begin(), latenciesMs.end());
    state.SetLabel(engineName(state.range(0)));
    state.counters["p50_ms"] = latenciesMs[latenciesMs.size() / 2];
    state.counters["p99_ms"] = latenciesMs[latenciesMs.size() * 99 / 100];
}
BENCHMARK(BM_BalanceEventAcrossProcesses)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

void BM_EnterRoom(benchmark::State& state)
{
    PlatformOfProcesses platform;
    QString error;
    ServerProcess server;
    if (!platform.startServices(state.range(0) != 0, &error) ||
        !server.start(false, platform.shared()))
        return state.SkipWithError("the server did not start");
    for (auto _ : state) {
        // Each entry on a connection of its own, as a client enters; the
        // connecting is not timed.
        state.PauseTiming();
        auto client = std::make_unique<RoomClient>(server.roomPort());
        state.ResumeTiming();
        const bool entered = client->connected() && client->enter(1001, 10001);
        state.PauseTiming();
        client.reset();
        state.ResumeTiming();
        if (!entered)
            return state.SkipWithError("the entry was refused");
    }
    state.SetLabel(engineName(state.range(0)));
}
BENCHMARK(BM_EnterRoom)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->MinTime(BenchMinTime(1.0));

} // namespace

int main(int argc, char** argv)
{
    qputenv("TIVANO_SERVER", TIVANO_SERVER);
    QCoreApplication application(argc, argv);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    return RunBenchmarks(argc, argv);
}
