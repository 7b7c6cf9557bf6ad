// Two processes sharing one store, played by two store objects on their own
// connections: each request is applied once whichever asks, turns that wait
// on each other's rows both get through, and (PostgreSQL) a lost connection
// is tried again without applying anything twice.

#include "DemoData.h"
#include "TestStores.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <map>
#include <thread>

namespace {

constexpr std::array<int32_t, 4> Accounts = {10001, 10002, 10003, 10005};

class StoreSharing : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_location = TestStores::freshLocationForTest();
        first = TestStores::open(m_location);
        ASSERT_TRUE(first);
        ASSERT_TRUE(DemoData::seed(*first, 1));
        second = TestStores::open(m_location);
        ASSERT_TRUE(second);
    }

    std::map<int32_t, int64_t> golds() const
    {
        std::map<int32_t, int64_t> gold;
        for (const int32_t number : Accounts)
            gold[number] = first->account(number)->gold;
        return gold;
    }

    // A gift of cost from payer to receiver: the receiver earns the gold.
    static LedgerEntry gift(int32_t payer, int32_t receiver, uint64_t requestId, int64_t cost)
    {
        LedgerEntry entry;
        entry.kind = LedgerKind::Gift;
        entry.account = payer;
        entry.receiver = receiver;
        entry.requestId = requestId;
        entry.cost = cost;
        entry.goldCredit = cost;
        return entry;
    }

    QString m_location;
    std::unique_ptr<Store> first;
    std::unique_ptr<Store> second;
};

TEST_F(StoreSharing, EachRequestIsAppliedOnceWhicheverProcessAsks)
{
    constexpr int Requests = 300;
    std::map<int32_t, int64_t> expected = golds();
    // Both processes are asked for the same requests, in the same order.
    const auto entryFor = [](int i) {
        return gift(Accounts[i % 4], Accounts[(i + 1 + (i / 4) % 3) % 4],
                    static_cast<uint64_t>(i + 1), 10 + i % 7);
    };
    for (int i = 0; i < Requests; ++i) {
        const LedgerEntry entry = entryFor(i);
        expected[entry.account] -= entry.cost;
        expected[entry.receiver] += entry.goldCredit;
    }
    std::array<std::array<int, 2>, 2> results{}; // per process: done, repeated
    const auto ask = [&](Store& store, std::array<int, 2>& counted) {
        for (int i = 0; i < Requests; ++i) {
            const TransferResult result = store.transfer(entryFor(i)).result;
            counted[0] += result == TransferResult::Done;
            counted[1] += result == TransferResult::Repeated;
        }
    };
    std::thread other([&] { ask(*second, results[1]); });
    ask(*first, results[0]);
    other.join();

    EXPECT_EQ(results[0][0] + results[1][0], Requests) << "each request done once";
    EXPECT_EQ(results[0][1] + results[1][1], Requests) << "and answered as repeated once";
    EXPECT_EQ(TestStores::number(m_location, "SELECT COUNT(*) FROM ledger"), Requests);
    EXPECT_EQ(golds(), expected);
}

// Two turns, one per process, each take rows the other then asks for: both
// get through with every move, whichever waits or is chosen to give way.
TEST_F(StoreSharing, TurnsWaitingOnEachOthersRowsBothGetThrough)
{
    std::map<int32_t, int64_t> expected = golds();
    using namespace std::chrono_literals;
    const auto turn = [this](Store& store, int32_t payer, int32_t mine, int32_t theirs,
                             uint64_t firstId, std::chrono::milliseconds delay) {
        std::this_thread::sleep_for(delay);
        Store::Batch batch(store);
        EXPECT_EQ(store.transfer(gift(payer, mine, firstId, 100)).result, TransferResult::Done);
        std::this_thread::sleep_for(200ms);
        EXPECT_EQ(store.transfer(gift(payer, theirs, firstId + 1, 100)).result,
                  TransferResult::Done);
        EXPECT_TRUE(batch.commit());
    };
    std::thread other([&] { turn(*second, 10003, 10002, 10001, 20, 100ms); });
    turn(*first, 10005, 10001, 10002, 10, 0ms);
    other.join();
    EXPECT_EQ(TestStores::number(m_location, "SELECT COUNT(*) FROM ledger"), 4);
    expected[10005] -= 200;
    expected[10003] -= 200;
    expected[10001] += 200;
    expected[10002] += 200;
    EXPECT_EQ(golds(), expected);
}

// A room is one process's at a time: taken when free, kept while its owner
// is seen, taken over once the owner has been silent too long, and the
// owner learns so when it renews.
TEST_F(StoreSharing, ARoomIsServedByOneProcessAtATime)
{
    const QString a = QStringLiteral("10.0.0.2:10086");
    const QString b = QStringLiteral("10.0.0.3:10087");
    const int64_t t = 1'000'000;
    const int64_t life = Store::ClaimLifetimeMs;
    EXPECT_TRUE(first->claimRoom(1001, a, 10086, t, t - life));
    EXPECT_TRUE(first->claimRoom(1001, a, 10086, t + 1, t + 1 - life)) << "its own again";
    EXPECT_FALSE(second->claimRoom(1001, b, 10087, t + 10, t + 10 - life)) << "a is alive";
    EXPECT_EQ(first->renewClaims(a, t + 20), (QSet<int32_t>{1001}));
    EXPECT_EQ(second->servedRoomPorts(t + 20 - life), (QHash<int32_t, uint16_t>{{1001, 10086}}));
    EXPECT_TRUE(second->servedRoomPorts(t + 21).isEmpty()) << "not seen since then";
    // a goes silent; after the lifetime b may take the room.
    const int64_t later = t + 20 + life + 1;
    EXPECT_TRUE(second->claimRoom(1001, b, 10087, later, later - life));
    EXPECT_EQ(first->renewClaims(a, later + 1), QSet<int32_t>()) << "a learns it lost 1001";
    EXPECT_FALSE(first->claimRoom(1001, a, 10086, later + 2, later + 2 - life));
    EXPECT_TRUE(second->releaseClaims(b));
    EXPECT_TRUE(first->claimRoom(1001, a, 10086, later + 3, later + 3 - life)) << "free again";
    EXPECT_FALSE(first->claimRoom(4711, a, 10086, t, t - life)) << "no such room";
}

// PostgreSQL: the server ends the store's connection (a restart, a network
// fault). The next move connects again and is applied once; a turn whose
// writes went with the connection is lost as a whole and says so.
TEST_F(StoreSharing, ALostConnectionIsTriedAgainAndNothingIsAppliedTwice)
{
    if (!TestStores::onPostgres())
        GTEST_SKIP() << "an SQLite file has no connection to lose";
    const char* endOthers = "SELECT COUNT(pg_terminate_backend(pid)) FROM pg_stat_activity "
                            "WHERE datname = current_database() AND pid <> pg_backend_pid()";
    const int32_t gold = first->account(10005)->gold;
    ASSERT_EQ(TestStores::number(m_location, endOthers), 2);
    EXPECT_EQ(first->transfer(gift(10005, 10001, 1, 100)).result, TransferResult::Done);
    EXPECT_EQ(first->transfer(gift(10005, 10001, 1, 100)).result, TransferResult::Repeated);
    EXPECT_EQ(first->account(10005)->gold, gold - 100);

    {
        Store::Batch batch(*first);
        EXPECT_EQ(first->transfer(gift(10005, 10001, 2, 100)).result, TransferResult::Done);
        ASSERT_EQ(TestStores::number(m_location, endOthers), 1) << "the first store's alone";
        EXPECT_EQ(first->transfer(gift(10005, 10001, 3, 100)).result, TransferResult::Failed)
            << "not applied on its own either";
        EXPECT_FALSE(batch.commit()) << "the move before the loss is gone";
    }
    EXPECT_EQ(first->account(10005)->gold, gold - 100);
    EXPECT_EQ(
        TestStores::number(m_location, "SELECT COUNT(*) FROM ledger WHERE request_id IN (2, 3)"),
        0);
    EXPECT_EQ(second->transfer(gift(10005, 10001, 3, 100)).result, TransferResult::Done)
        << "the lost turn's request is free again";
}

} // namespace
