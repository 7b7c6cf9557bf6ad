// The room service and engine on 127.0.0.1, in one process:
//  - entering: EnterRoom on an engine of libMorvane.so until OnRoomEntered,
//    with the shipped password hashing cost, against the room service;
//  - a public line: SendChat on one engine until OnShowMessage on another;
//  - the service alone: one public line fanned out to a room of N users,
//    through the room house with a clock that keeps clear of the flood limit;
//  - management in the service: an entry checked against a room's black-list
//    and banned addresses of 0 or 10,000 rows each, and a rank change sent to
//    every session of a room of 2,000, and an owner's save sent to a room of
//    1,000;
//  - leaving a room whose server has stopped answering (a tivano-server
//    process held with SIGSTOP): how long LeaveRoom holds the window thread.

#include "BenchRun.h"
#include "ChatLines.h"
#include "DemoData.h"
#include "Digest.h"
#include "Gbk.h"
#include "IClientEngine.h"
#include "NetUtils.h"
#include "PasswordVerifier.h"
#include "RoomHouse.h"
#include "RoomService.h"
#include "SqliteStore.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTime>

#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include <signal.h>

namespace {

const QString Digest = Md5Hex("demo123");

// A sink that only notes what arrived.
class CountingSink final : public IClientViewSink
{
public:
    int entered = 0;
    int lines = 0;

    int32_t QueryInterface(const TGuid&, void** object) override
    {
        *object = nullptr;
        return ComResult::NoInterface;
    }
    int32_t AddRef() override { return 1; }
    int32_t Release() override { return 1; }
    void OnShowMessage(const char*, uint8_t isPublic, int32_t kind) override
    {
        lines += isPublic && kind == 1;
    }
    void OnRoomEntered(const char*, int32_t, int32_t, int32_t, int32_t, int16_t, int32_t) override
    {
        ++entered;
    }
    void OnBalance(int32_t, int32_t) override {}
    void OnEnterFailed(const char*) override {}
    void OnRollingTip(const char*, int32_t) override {}
    void OnRoomNote(const char*) override {}
    void OnLoudspeaker(const char*) override {}
    void OnUserEnter(int32_t, const char*, int16_t, int16_t, int16_t, int16_t, int16_t, uint8_t,
                     uint8_t, uint8_t, int32_t) override
    {
    }
    void OnUserLeave(int32_t) override {}
    void OnMicModeChanged(int32_t, int32_t, int32_t, int32_t, int16_t) override {}
    void OnUserTypeChanged(int32_t, int16_t) override {}
    void OnNickChanged(int32_t, const char*, int16_t) override {}
    void OnUserDetail(int32_t, int32_t, int32_t, uint32_t) override {}
    void OnRoomNameChanged(int32_t, const char*) override {}
    void OnMicVideo(uint8_t, int32_t, const char*, int16_t, int16_t, int16_t, int16_t, uint32_t,
                    uint32_t, uint16_t) override
    {
    }
    void OnMicClosed(int32_t, int16_t) override {}
    void OnPrivateMicCut(int32_t, const char*) override {}
    void OnDisconnected(const char*, int32_t) override {}
    void OnAutoReplyRequest(int32_t, const char*, int32_t) override {}
    void OnColourWord(const char*, const char*, const char*, int32_t, int32_t, int32_t, int32_t,
                      int32_t, int32_t, int32_t, int32_t) override
    {
    }
    void OnChatBanChanged(int32_t, int32_t, uint8_t) override {}
    void OnGift(int32_t, int32_t, const char*, const char*, int32_t, int32_t, int32_t, const char*,
                int32_t, int32_t) override
    {
    }
    void OnMicViewer(int32_t, const char*, int16_t, int16_t, int16_t) override {}
    void OnSealChanged(int32_t, int32_t) override {}
    void OnShake() override {}
    uint8_t IsTopPriced(int32_t) override { return 0; }
    const char* GetGiftUnit(int32_t) override { return ""; }
    void OnTitlesReset() override {}
    uint8_t IsMasked(uint8_t) override { return 0; }
};

struct Engine
{
    Engine()
    {
        static void* library = dlopen(MORVANE_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        const auto create =
            reinterpret_cast<CreateClientEngineFunction>(dlsym(library, "CreateClientEngine"));
        create(&engine);
        engine->SetViewSink(&sinkReference);
        engine->AddServer(ResolveHost(QStringLiteral("127.0.0.1")));
    }
    ~Engine()
    {
        engine->Shutdown();
        engine->Release();
    }
    void enter(uint16_t port, int32_t uid)
    {
        const QByteArray digest = Digest.toLatin1();
        engine->EnterRoom(1001, uid, "", digest.constData(), port, 0, 0, 0);
    }

    IClientEngine* engine = nullptr;
    CountingSink sink;
    IClientViewSink* sinkReference = &sink;
};

// Runs the event loop until the condition holds; a run that never gets
// there ends the program with a failure instead of hanging it.
template <typename Condition> void runUntil(Condition condition)
{
    const QDeadlineTimer deadline(60000);
    while (!condition()) {
        if (deadline.hasExpired()) {
            std::fprintf(stderr, "bench_room: an engine event never came\n");
            std::exit(1);
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    }
}

struct Service
{
    Service()
    {
        config.host = QStringLiteral("127.0.0.1");
        config.roomPort = 0;
        database.open(folder.filePath("bench.db"));
        DemoData::seed(database, config.hashIterations);
        QString error;
        service.start(&error);
    }
    QTemporaryDir folder;
    ServerConfig config; // the shipped hashing cost
    SqliteStore database;
    RoomService service{database, config};
};

void BM_EnterRoom(benchmark::State& state)
{
    Service server;
    for (auto _ : state) {
        Engine client;
        client.enter(server.service.port(), 10001);
        runUntil([&] { return client.sink.entered == 1; });
        client.engine->LeaveRoom();
    }
}
BENCHMARK(BM_EnterRoom)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PublicLine(benchmark::State& state)
{
    Service server;
    Engine listener;
    listener.enter(server.service.port(), 10002);
    runUntil([&] { return listener.sink.entered == 1; });
    // Senders take turns, so none reaches the flood limit.
    std::vector<std::unique_ptr<Engine>> senders;
    for (int32_t uid = 10003; uid <= 10015; ++uid) {
        senders.push_back(std::make_unique<Engine>());
        senders.back()->enter(server.service.port(), uid);
        runUntil([&] { return senders.back()->sink.entered == 1; });
    }
    const QByteArray text =
        Gbk::encode(QStringLiteral("<FONT STYLE=\"font:10pt 宋体; color:#000000\">你好</FONT>"));
    size_t turn = 0;
    for (auto _ : state) {
        const int before = listener.sink.lines;
        senders[turn++ % senders.size()]->engine->SendChat(0, "", 0, 0, text.constData());
        runUntil([&] { return listener.sink.lines > before; });
    }
}
BENCHMARK(BM_PublicLine)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->Iterations(BenchIterations(6 * 13));

// What the engine spends composing one incoming line, pictures looked up in
// the installation.
void BM_IncomingLineHtml(benchmark::State& state)
{
    const ChatParty sender{10006, QStringLiteral("巡管小王"), 70, 100, 1005};
    const ChatParty receiver{};
    const QString text =
        QStringLiteral("<FONT STYLE=\"font:10pt 宋体; color:#000000\">你好\\e101</FONT>");
    for (auto _ : state) {
        const QByteArray html =
            Gbk::encode(IncomingChatHtml(sender, receiver, text, false, QTime::currentTime()));
        benchmark::DoNotOptimize(html.constData());
    }
}
BENCHMARK(BM_IncomingLineHtml)->Unit(benchmark::kMicrosecond);

class NullOutbox final : public RoomOutbox
{
public:
    void send(ConnectionId, const RoomProtocol::Envelope& message) override
    {
        bytes += RoomProtocol::encodeMessage(message).size();
    }
    void close(ConnectionId) override {}
    qsizetype bytes = 0;
};

RoomProtocol::Envelope entryOf(int32_t user)
{
    RoomProtocol::Envelope enter;
    enter.mutable_enter()->set_version(RoomProtocol::Version);
    enter.mutable_enter()->set_room(1001);
    enter.mutable_enter()->set_user(user);
    enter.mutable_enter()->set_password_digest(Digest.toStdString());
    return enter;
}

// Enters users new accounts into room 1001 of the house, on connections
// from first on.
void fillRoom(Store& database, RoomHouse& house, int32_t users, ConnectionId first)
{
    const QString verifier = PasswordVerifier::make(Digest, 1);
    for (int32_t i = 0; i < users; ++i) {
        Account account;
        account.nickName = QStringLiteral("听众%1");
        account.verifier = verifier;
        const int32_t number = database.createAccount(account)->number;
        house.receive(first + static_cast<ConnectionId>(i),
                      RoomProtocol::encodeMessage(entryOf(number)));
    }
}

void BM_LineFanOut(benchmark::State& state)
{
    QTemporaryDir folder;
    SqliteStore database;
    database.open(folder.filePath("fanout.db"));
    DemoData::seed(database, 1);
    NullOutbox outbox;
    RoomHouse house(database, outbox);
    fillRoom(database, house, static_cast<int32_t>(state.range(0)), 1);
    RoomProtocol::Envelope line;
    line.mutable_chat()->set_text(
        Gbk::encode(
            QStringLiteral("<FONT STYLE=\"font:10pt 宋体; color:#000000\">大家好\\e101</FONT>"))
            .toStdString());
    const QByteArray message = RoomProtocol::encodeMessage(line);
    auto now = RoomHouse::Clock::now();
    for (auto _ : state) {
        now += std::chrono::seconds(1);
        house.receive(1, message, now);
    }
    state.counters["bytes/line"] =
        benchmark::Counter(double(outbox.bytes) / double(state.iterations()));
}
BENCHMARK(BM_LineFanOut)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// Gifts from two senders to each other in room 1001, each priced, paid,
// credited and written to the ledger in a savepoint of its own, on a file
// store at its durable sync setting. The argument is the gifts the room
// service takes in one turn, committed together: gifts committed per second.
void BM_GiftsCommittedPerSecond(benchmark::State& state)
{
    QTemporaryDir folder;
    SqliteStore database;
    database.open(folder.filePath("gifts.db"));
    DemoData::seed(database, 1);
    NullOutbox outbox;
    RoomHouse house(database, outbox);
    house.LoadCatalogues(QStringLiteral(TIVANO_DIST_DIR));
    house.receive(1, RoomProtocol::encodeMessage(entryOf(10009)));
    house.receive(2, RoomProtocol::encodeMessage(entryOf(10010)));
    const int64_t perTurn = state.range(0);
    uint64_t request = 0;
    for (auto _ : state) {
        Store::Batch batch(database);
        for (int64_t i = 0; i < perTurn; ++i) {
            ++request;
            RoomProtocol::Envelope gift;
            gift.mutable_gift()->set_to_user(request % 2 ? 10010 : 10009);
            gift.mutable_gift()->set_gift(101);
            gift.mutable_gift()->set_quantity(1);
            gift.mutable_gift()->set_request_id(request);
            house.receive(request % 2 ? 1 : 2, RoomProtocol::encodeMessage(gift));
        }
        if (!batch.commit())
            state.SkipWithError("the store refused a turn");
    }
    state.SetItemsProcessed(state.iterations() * perTurn);
}
BENCHMARK(BM_GiftsCommittedPerSecond)
    ->Arg(1)
    ->Arg(16)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(BenchMinTime(2));

// Fills room 1001's black-list and banned addresses with rows rows each,
// in one transaction of the store's file (the store writes row by row).
bool fillBans(const QString& path, int rows)
{
    sqlite3* db = nullptr;
    if (sqlite3_open(path.toUtf8().constData(), &db) != SQLITE_OK)
        return false;
    bool ok = sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
    for (int i = 0; i < rows && ok; ++i) {
        const QByteArray sql =
            QStringLiteral("INSERT INTO accounts (number, nickname, verifier) VALUES (%1, 'x', '');"
                           "INSERT INTO room_blacklist (room, account) VALUES (1001, %1);"
                           "INSERT INTO room_address_bans (room, address) VALUES (1001, %2);")
                .arg(200000 + i)
                .arg(0x0A000000u + static_cast<uint32_t>(i))
                .toUtf8();
        ok = sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ok = ok && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

// One entry and leave of a user who is on neither list, from an address
// that is not banned; the difference between the two arguments is what the
// lists add to an entry.
void BM_EntryCheckedAgainstBans(benchmark::State& state)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("bans.db");
    SqliteStore database;
    database.open(path);
    DemoData::seed(database, 1);
    const int rows = BenchSmoke() ? std::min<int>(100, state.range(0)) : state.range(0);
    if (!fillBans(path, rows)) {
        state.SkipWithError("the rows were not written");
        return;
    }
    NullOutbox outbox;
    RoomHouse house(database, outbox);
    house.receive(1, RoomProtocol::encodeMessage(entryOf(10003))); // keeps the room held
    const QByteArray enter = RoomProtocol::encodeMessage(entryOf(10001));
    RoomProtocol::Envelope leave;
    leave.mutable_leave();
    const QByteArray leaving = RoomProtocol::encodeMessage(leave);
    house.connected(2, 0x0200007F); // 127.0.0.2
    for (auto _ : state) {
        house.receive(2, enter);
        house.receive(2, leaving);
    }
    state.counters["rows"] = rows;
}
// Accounts with a seal each, from account 300,000 on, in one transaction of
// the store's file: the first batches × 100 end a batch a minute from minute
// 1 on, the rest lasting ones end a year on.
bool fillSeals(const QString& path, int batches, int lasting)
{
    sqlite3* db = nullptr;
    if (sqlite3_open(path.toUtf8().constData(), &db) != SQLITE_OK)
        return false;
    constexpr int64_t MinuteMs = 60'000;
    sqlite3_stmt* account = nullptr;
    sqlite3_stmt* seal = nullptr;
    bool ok = sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK &&
              sqlite3_prepare_v2(db,
                                 "INSERT INTO accounts (number, nickname, verifier) "
                                 "VALUES (?, 'x', '')",
                                 -1, &account, nullptr) == SQLITE_OK &&
              sqlite3_prepare_v2(db,
                                 "INSERT INTO seals (account, seal_key, ends_ms) "
                                 "VALUES (?, 1101, ?)",
                                 -1, &seal, nullptr) == SQLITE_OK;
    const int rows = batches * 100 + lasting;
    for (int i = 0; i < rows && ok; ++i) {
        const int64_t ends = i < batches * 100 ? (i / 100 + 1) * MinuteMs : 525'600 * MinuteMs;
        sqlite3_bind_int(account, 1, 300000 + i);
        sqlite3_bind_int(seal, 1, 300000 + i);
        sqlite3_bind_int64(seal, 2, ends);
        ok = sqlite3_step(account) == SQLITE_DONE && sqlite3_step(seal) == SQLITE_DONE;
        sqlite3_reset(account);
        sqlite3_reset(seal);
    }
    sqlite3_finalize(account);
    sqlite3_finalize(seal);
    ok = ok && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

// One sweep of the room service's tick that ends the 100 seals due, among
// 100,000 more that last, with 1,000 users in a room: each iteration moves
// the clock a minute on.
void BM_SealExpirySweep(benchmark::State& state)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("seals.db");
    SqliteStore database;
    database.open(path);
    DemoData::seed(database, 1);
    const int batches = static_cast<int>(BenchIterations(1000));
    const int lasting = BenchSmoke() ? 100 : 100'000;
    if (!fillSeals(path, batches, lasting)) {
        state.SkipWithError("the rows were not written");
        return;
    }
    NullOutbox outbox;
    int64_t now = 0;
    RoomHouse house(database, outbox, [&now] { return now; });
    fillRoom(database, house, BenchSmoke() ? 10 : 1000, 1);
    house.tick(); // reads the first end
    for (auto _ : state) {
        now += 60'000;
        house.tick();
    }
    state.counters["lasting"] = lasting;
    if (database.nextSealEnd() != 525'600LL * 60'000 && state.iterations() == batches)
        state.SkipWithError("the due seals were not all ended");
}
BENCHMARK(BM_SealExpirySweep)->Iterations(BenchIterations(1000))->Unit(benchmark::kMicrosecond);

BENCHMARK(BM_EntryCheckedAgainstBans)
    ->Arg(0)
    ->Arg(10000)
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(BenchMinTime(0.5));

// The room's master appoints and removes a temporary manager in turn; each
// change goes to every session of the room.
void BM_RankChangeToSessions(benchmark::State& state)
{
    QTemporaryDir folder;
    SqliteStore database;
    database.open(folder.filePath("ranks.db"));
    DemoData::seed(database, 1);
    NullOutbox outbox;
    RoomHouse house(database, outbox);
    house.receive(1, RoomProtocol::encodeMessage(entryOf(10003)));
    const auto users = static_cast<int32_t>(BenchSmoke() ? 10 : state.range(0));
    fillRoom(database, house, users, 2);
    QByteArray changes[2]; // appoint 10001, remove 10001
    for (const bool on : {true, false}) {
        RoomProtocol::Envelope request;
        request.mutable_temp_manager()->set_user(10001);
        request.mutable_temp_manager()->set_appoint(on);
        changes[on ? 0 : 1] = RoomProtocol::encodeMessage(request);
    }
    house.receive(static_cast<ConnectionId>(users + 2),
                  RoomProtocol::encodeMessage(entryOf(10001)));
    const qsizetype before = outbox.bytes;
    int64_t turn = 0;
    for (auto _ : state)
        house.receive(1, changes[turn++ % 2]);
    if (outbox.bytes == before)
        state.SkipWithError("no change was sent");
    state.counters["sessions"] = users + 2;
}
// The owner saves the room's notes in turn: each save goes to the store and
// then, with its settings and the changed note, to every session.
void BM_SaveToSessions(benchmark::State& state)
{
    QTemporaryDir folder;
    SqliteStore database;
    database.open(folder.filePath("save.db"));
    DemoData::seed(database, 1);
    NullOutbox outbox;
    RoomHouse house(database, outbox);
    house.receive(1, RoomProtocol::encodeMessage(entryOf(10003)));
    const auto users = static_cast<int32_t>(BenchSmoke() ? 10 : state.range(0));
    fillRoom(database, house, users, 2);
    const std::optional<Room> room = database.room(1001);
    QByteArray saves[2];
    for (int turn = 0; turn < 2; ++turn) {
        RoomProtocol::Envelope request;
        RoomProtocol::SaveSettingsRequest* body = request.mutable_save_settings();
        RoomProtocol::RoomSettings* settings = body->mutable_settings();
        settings->set_name(Gbk::encode(room->name).toStdString());
        settings->set_master(room->masterId);
        for (const int32_t vice : room->viceOwners)
            settings->add_vice_owners(vice);
        settings->set_gift_speed(room->giftSpeed);
        settings->set_allow_public_chat(true);
        settings->set_allow_private_chat(true);
        body->mutable_notices()->add_notices(
            Gbk::encode(QStringLiteral("<b>公告 %1</b>").arg(turn)).toStdString());
        body->mutable_notices()->add_notices();
        body->mutable_notices()->add_notices();
        saves[turn] = RoomProtocol::encodeMessage(request);
    }
    int64_t turn = 0;
    for (auto _ : state)
        house.receive(1, saves[turn++ % 2]);
    if (database.room(1001)->notices[0].isEmpty())
        state.SkipWithError("no save was kept");
    state.counters["sessions"] = users + 1;
}
BENCHMARK(BM_SaveToSessions)->Arg(1000)->Unit(benchmark::kMillisecond)->MinTime(BenchMinTime(0.5));

BENCHMARK(BM_RankChangeToSessions)
    ->Arg(2000)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(BenchMinTime(0.5));

void BM_LeaveRoomOfAStoppedServer(benchmark::State& state)
{
    QTemporaryDir folder;
    QProcess server;
    server.start(QStringLiteral(TIVANO_SERVER),
                 {"--db", folder.filePath("leave.db"), "--host", "127.0.0.1", "--lobby-port", "0",
                  "--web-port", "0", "--room-port", "0"});
    QByteArray output;
    const QRegularExpression ready(QStringLiteral("^ready lobby=\\d+ web=\\d+ room=(\\d+)"));
    QRegularExpressionMatch match;
    while (!(match = ready.match(QString::fromUtf8(output))).hasMatch() &&
           server.waitForReadyRead(30000))
        output += server.readAllStandardOutput();
    if (!match.hasMatch()) {
        state.SkipWithError("the server did not start");
        return;
    }
    const auto port = static_cast<uint16_t>(match.captured(1).toUInt());
    for (auto _ : state) {
        state.PauseTiming();
        ::kill(static_cast<pid_t>(server.processId()), SIGCONT);
        Engine client;
        client.enter(port, 10001);
        runUntil([&] { return client.sink.entered == 1; });
        ::kill(static_cast<pid_t>(server.processId()), SIGSTOP);
        state.ResumeTiming();
        client.engine->LeaveRoom();
    }
    ::kill(static_cast<pid_t>(server.processId()), SIGCONT);
    server.terminate();
    server.waitForFinished(10000);
}
BENCHMARK(BM_LeaveRoomOfAStoppedServer)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->Iterations(BenchIterations(5));

} // namespace

int main(int argc, char** argv)
{
    return RunInstalledBenchmarks<QCoreApplication>(argc, argv, TIVANO_DIST_DIR);
}
