// Engines of the real library against the platform as three processes (a
// lobby, rooms 1001-1003, rooms 1004-1006) on one PostgreSQL cluster and one
// Redis.
//
// Under load: gifts in both room processes, one account in a room of each,
// and the bank moving their gold meanwhile. Whatever happens in the middle
// (nothing, a room process killed and started again, Redis away for five
// seconds), every account's balances are its start and its ledger rows, and
// each request is on the ledger once.
//
// On two addresses: with every rooms host in the engine's server list, the
// engine finds the host whose process serves the room's port.

#include "Digest.h"
#include "EngineClient.h"
#include "HallProtocol.h"
#include "LobbyClient.h"
#include "NetUtils.h"
#include "PlatformServices.h"
#include "PostgresStore.h"
#include "ServerProcess.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QTest>

#include <libpq-fe.h>

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <thread>

using TestSupport::waitUntil;

namespace {

enum class Fault
{
    None,
    RoomProcessKilled,
    RedisAway,
};

constexpr int Each = 1000;      // gifts each engine sends
constexpr int GiftCost = 10;    // gift 101: 10 gold paid, 10 score earned
constexpr int32_t Both = 10005; // in 1001 and in 1004 at once
constexpr int32_t InFirst = 10009;
constexpr int32_t InSecond = 10010;

class PlatformReliability : public ::testing::TestWithParam<Fault>
{
protected:
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(platform.startServices(true, &error)) << error.toStdString();
        ASSERT_TRUE(platform.startProcesses(&error)) << error.toStdString();
    }

    static bool enter(EngineClient& client, int32_t room, int32_t uid, uint16_t port)
    {
        client.clearEvents();
        client.enter(room, uid, {}, port);
        waitUntil([&] { return client.has("OnRoomEntered") || client.has("OnEnterFailed"); });
        return client.has("OnRoomEntered");
    }

    // The first column of each row of a query on the cluster's database.
    std::vector<int64_t> column(const char* sql) const
    {
        PGconn* connection = PQconnectdb(platform.database().toUtf8().constData());
        PGresult* result = PQexec(connection, sql);
        std::vector<int64_t> values;
        for (int i = 0; PQresultStatus(result) == PGRES_TUPLES_OK && i < PQntuples(result); ++i)
            values.push_back(std::strtoll(PQgetvalue(result, i, 0), nullptr, 10));
        PQclear(result);
        PQfinish(connection);
        return values;
    }

    PlatformOfProcesses platform;
    ServerProcess& lobby = platform.lobby;
    ServerProcess& first = platform.first;
    ServerProcess& second = platform.second;
};

TEST_P(PlatformReliability, EveryCoinIsAccountedFor)
{
    const Fault fault = GetParam();
    EngineClient bothHere, firstOther, bothThere, secondOther;
    ASSERT_TRUE(enter(bothHere, 1001, Both, first.roomPort()));
    ASSERT_TRUE(enter(firstOther, 1001, InFirst, first.roomPort()));
    ASSERT_TRUE(enter(bothThere, 1004, Both, second.roomPort()));
    ASSERT_TRUE(enter(secondOther, 1004, InSecond, second.roomPort()));
    ASSERT_TRUE(waitUntil([&] {
        return bothHere.seesUser(InFirst) && firstOther.seesUser(Both) &&
               bothThere.seesUser(InSecond) && secondOther.seesUser(Both);
    }));

    PostgresStore store;
    ASSERT_TRUE(store.open(platform.database()));
    std::map<int32_t, Account> start;
    for (const int32_t number : {Both, InFirst, InSecond})
        start[number] = *store.account(number);

    std::atomic<bool> banking{true};
    std::thread bank([&] {
        LobbyClient client(lobby.lobbyPort());
        const int32_t accounts[] = {Both, InFirst, InSecond};
        for (int i = 0; banking && client.connected; ++i) {
            const uint16_t operation = i % 2 == 0 ? 1 : 0; // out of the bank, then back in
            client.request(HallProtocol::encode(HallProtocol::BankRequestMessage{
                accounts[(i / 2) % 3], Md5Hex("demo123"), operation, 700}));
        }
    });
    const auto send = [&](int from, int to) {
        for (int i = from; i < to; ++i) {
            bothHere.engine()->SendGift(InFirst, 101, 1, "", 0);
            firstOther.engine()->SendGift(Both, 101, 1, "", 0);
            bothThere.engine()->SendGift(InSecond, 101, 1, "", 0);
            secondOther.engine()->SendGift(Both, 101, 1, "", 0);
            if (i % 50 == 49)
                QCoreApplication::processEvents();
        }
    };
    send(0, Each / 2);
    if (fault == Fault::RoomProcessKilled) {
        ASSERT_TRUE(waitUntil([&] { return bothHere.eventsNamed("OnGift").size() >= 100; }));
        first.kill();
        ASSERT_TRUE(first.start(true, platform.roomsArguments(QStringLiteral("1001-1003"))))
            << first.errors().toStdString();
        // The room window enters again after a lost link; so do these.
        ASSERT_TRUE(enter(bothHere, 1001, Both, first.roomPort()));
        ASSERT_TRUE(enter(firstOther, 1001, InFirst, first.roomPort()));
        ASSERT_TRUE(waitUntil([&] { return bothHere.seesUser(InFirst); }));
    } else if (fault == Fault::RedisAway) {
        platform.redis.stop();
        QTest::qWait(5000);
        QString error;
        ASSERT_TRUE(platform.redis.start(&error)) << error.toStdString();
    }
    send(Each / 2, Each);

    // Every gift told in both rooms, or (after a kill) none for three seconds.
    const size_t all = fault == Fault::RoomProcessKilled ? 0 : 4 * Each;
    size_t seen = 0;
    QElapsedTimer quiet;
    quiet.start();
    waitUntil(
        [&] {
            const size_t now =
                bothHere.eventsNamed("OnGift").size() + bothThere.eventsNamed("OnGift").size();
            if (now != seen)
                quiet.restart();
            seen = now;
            return (all && now >= all) || (!all && quiet.elapsed() > 3000);
        },
        120000);
    banking = false;
    bank.join();
    if (all) {
        EXPECT_EQ(seen, all) << "every gift reached its room";
    }

    // Each account: its start, less what its gift rows paid, plus what the
    // rows naming it earned; the bank only moved gold between its two places.
    for (const int32_t number : {Both, InFirst, InSecond}) {
        const QByteArray paid = QStringLiteral("SELECT COUNT(*) FROM ledger WHERE kind = 'gift' "
                                               "AND account = %1")
                                    .arg(number)
                                    .toUtf8();
        const QByteArray earned = QStringLiteral("SELECT COUNT(*) FROM ledger WHERE kind = "
                                                 "'gift' AND receiver = %1")
                                      .arg(number)
                                      .toUtf8();
        const int64_t gifts = column(paid.constData()).at(0);
        const int64_t received = column(earned.constData()).at(0);
        const Account end = *store.account(number);
        EXPECT_EQ(int64_t(end.gold) + end.bank,
                  int64_t(start[number].gold) + start[number].bank - GiftCost * gifts)
            << number;
        EXPECT_EQ(end.score, start[number].score + GiftCost * received) << number;
        EXPECT_GE(end.gold, 0);
        if (fault != Fault::RoomProcessKilled) {
            EXPECT_EQ(gifts, number == Both ? 2 * Each : Each) << number << ": no gift lost";
        }
    }
    EXPECT_EQ(column("SELECT COUNT(*) - COUNT(DISTINCT (account, request_id)) FROM ledger"),
              std::vector<int64_t>{0})
        << "one row per request";
    if (fault == Fault::RoomProcessKilled) {
        // Every gift the givers were told of is stored.
        EXPECT_GE(column("SELECT COUNT(*) FROM ledger WHERE kind = 'gift' AND room = 1001").at(0),
                  static_cast<int64_t>(bothHere.eventsNamed("OnGift").size()));
    }

    // Events cross the processes again: a bank move in the lobby reaches
    // the account's session in each room process as the store's balance.
    bothHere.clearEvents();
    bothThere.clearEvents();
    LobbyClient client(lobby.lobbyPort());
    const auto reply = HallProtocol::decodeBankReply(client.request(
        HallProtocol::encode(HallProtocol::BankRequestMessage{Both, Md5Hex("demo123"), 0, 100})));
    ASSERT_EQ(reply.errorText, QString());
    for (EngineClient* session : {&bothHere, &bothThere}) {
        const bool told = waitUntil([&] {
            const auto balances = session->eventsNamed("OnBalance");
            return !balances.empty() && balances.back().numbers.at(0) == store.account(Both)->gold;
        });
        EXPECT_TRUE(told) << (session == &bothHere ? "in 1001" : "in 1004");
    }
}

// The hall's page: each room's port from its link.
QHash<int, uint16_t> linkPorts(uint16_t webPort)
{
    QNetworkAccessManager manager;
    QNetworkRequest request{QUrl(QStringLiteral("http://127.0.0.1:%1/hall").arg(webPort))};
    request.setTransferTimeout(10000);
    QNetworkReply* reply = manager.get(request);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const QString page = QString::fromUtf8(reply->readAll());
    reply->deleteLater();
    QHash<int, uint16_t> ports;
    const QRegularExpression link(QStringLiteral("room:(\\d+),\\d+,(\\d+),"));
    for (const auto& match : link.globalMatch(page))
        ports.insert(match.captured(1).toInt(), static_cast<uint16_t>(match.captured(2).toUInt()));
    return ports;
}

TEST(PlatformOnTwoAddresses, TheEngineFindsTheHostServingTheRoom)
{
    PlatformOfProcesses platform;
    QString error;
    ASSERT_TRUE(platform.startServices(true, &error)) << error.toStdString();
    ASSERT_TRUE(platform.startProcesses(&error, {"--host", "127.0.0.2"}, {"--host", "127.0.0.3"}))
        << error.toStdString();
    const ServerProcess& lobby = platform.lobby;
    const ServerProcess& first = platform.first;
    const ServerProcess& second = platform.second;
    const QHash<int, uint16_t> ports = linkPorts(lobby.webPort());
    ASSERT_EQ(ports.value(1001), first.roomPort());
    ASSERT_EQ(ports.value(1004), second.roomPort());

    // The login's list of rooms hosts, as the engine is given it.
    const auto enter = [&](EngineClient& client, int32_t room, int32_t uid) {
        client.engine()->ClearServers();
        client.engine()->AddServer(ResolveHost(QStringLiteral("127.0.0.2")));
        client.engine()->AddServer(ResolveHost(QStringLiteral("127.0.0.3")));
        const QByteArray digest = Md5Hex(QByteArrayLiteral("demo123")).toLatin1();
        client.engine()->EnterRoom(room, uid, "", digest.constData(), ports.value(room), 0, 0, 0);
        waitUntil([&] { return client.has("OnRoomEntered") || client.has("OnEnterFailed"); },
                  30000);
        return client.has("OnRoomEntered");
    };
    EngineClient onFirst;
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(enter(onFirst, 1001, 10001));
    const qint64 firstHostMs = clock.restart();
    EngineClient onSecond;
    ASSERT_TRUE(enter(onSecond, 1004, 10002)) << "found on the second host";
    const qint64 secondHostMs = clock.elapsed();
    // The first host was tried first: the engine moved on only after its
    // connection attempts there (3 of 1.5 s) went unanswered.
    EXPECT_GE(secondHostMs, 3000);
    std::printf("entered on the first host in %lld ms, on the second in %lld ms\n",
                static_cast<long long>(firstHostMs), static_cast<long long>(secondHostMs));
}

INSTANTIATE_TEST_SUITE_P(Faults, PlatformReliability,
                         ::testing::Values(Fault::None, Fault::RoomProcessKilled, Fault::RedisAway),
                         [](const auto& info) {
                             switch (info.param) {
                             case Fault::None:
                                 return "Undisturbed";
                             case Fault::RoomProcessKilled:
                                 return "ARoomProcessKilled";
                             case Fault::RedisAway:
                                 return "RedisAwayFiveSeconds";
                             }
                             return "";
                         });

} // namespace
