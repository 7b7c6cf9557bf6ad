// Gifts in the room service, called directly: who is shown a gift's line,
// cheques, messages, world gifts and lucky wins with what each moves, the
// draw's odds, and the balances told again after the store lost a turn's
// writes.

#include "RoomHouseFixture.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace RoomProtocol;
using RoomHouseTesting::House;

namespace {

// Wraps the fixture's request helper so each test states a gift or cheque in one call; every call
// carries a request ID, and reusing an ID checks that a repeated request moves nothing.
class Gifts : public House
{
protected:
    void gift(ConnectionId from, int32_t to, int32_t gift, int32_t quantity, uint64_t requestId)
    {
        request(from, [&](Envelope& m) {
            m.mutable_gift()->set_to_user(to);
            m.mutable_gift()->set_gift(gift);
            m.mutable_gift()->set_quantity(quantity);
            m.mutable_gift()->set_request_id(requestId);
        });
    }
    void cheque(ConnectionId from, int32_t to, int32_t amount, uint64_t requestId)
    {
        request(from, [&](Envelope& m) {
            m.mutable_cheque()->set_to_user(to);
            // Every cheque names gift 403; only the receiver, amount and request ID vary.
            m.mutable_cheque()->set_gift(403);
            m.mutable_cheque()->set_amount(amount);
            m.mutable_cheque()->set_request_id(requestId);
        });
    }
    // Runs the given SQL against the store at m_location and returns the single number it yields,
    // so a test can check what the ledger recorded.
    int64_t ledgerSum(const char* sql) { return TestStores::number(m_location, sql); }
};

// A gift to a hidden user reaches the parties and who sees them both; the
// others never learn of the hidden one from its line.
TEST_F(Gifts, ALineNamingAHiddenUserGoesOnlyToWhoSeesIt)
{
    enter(1, 10004);             // a room manager
    enter(2, 10002);             // a user
    enter(3, 10008);             // the site master, who sees everybody
    // The last argument enters this session hidden; the first gift below names it as receiver.
    enter(4, 10006, 1001, true); // a patrol, entered hidden
    gift(3, 10006, 101, 1, 1);
    // Sender 3 and hidden receiver 4 each get the line; the manager and the user, who do not see
    // the hidden patrol, get none.
    for (const ConnectionId party : {3, 4})
        EXPECT_EQ(outbox.to(party, Envelope::kGiftLine).size(), 1u) << party;
    for (const ConnectionId other : {1, 2})
        EXPECT_TRUE(outbox.to(other, Envelope::kGiftLine).empty()) << other;
    // A line between users everybody sees reaches everybody.
    gift(3, 10002, 101, 1, 2);
    // Sessions 1 and 2 now hold only the second line, while 3 and 4 hold both, hence one line for
    // viewers up to 2 and two for the rest.
    for (const ConnectionId viewer : {1, 2, 3, 4})
        EXPECT_EQ(outbox.to(viewer, Envelope::kGiftLine).size(), viewer <= 2 ? 1u : 2u) << viewer;
}

TEST_F(Gifts, AChequeMovesExactlyItsAmount)
{
    enter(1, 10008); // 1,000,000 gold
    enter(2, 10002);
    enter(3, 10004);
    // Amount 50 is expected to move 500,000 gold: the sender falls from 1,000,000 to 500,000 and
    // 10002 rises by the same to 600,000, with one cheque row crediting it.
    cheque(1, 10002, 50, 7);
    EXPECT_EQ(db.account(10008)->gold, 500000);
    EXPECT_EQ(db.account(10002)->gold, 600000);
    // Session 3 is a bystander, so its copy shows the line reaches the room and not just the two
    // parties.
    const auto lines = outbox.to(3, Envelope::kGiftLine);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].gift_line().kind(), 5);
    EXPECT_EQ(lines[0].gift_line().quantity(), 1);
    EXPECT_EQ(lines[0].gift_line().cheque(), 50);
    EXPECT_EQ(lines[0].gift_line().earned(), 500000);
    EXPECT_EQ(ledgerSum("SELECT SUM(gold_credit) FROM ledger WHERE kind = 'cheque' "
                        "AND receiver = 10002"),
              500000);
    cheque(1, 10002, 50, 7);
    EXPECT_EQ(db.account(10008)->gold, 500000) << "a repeated request moves nothing";
}

TEST_F(Gifts, AMessageGoesWithItsGiftAndAWorldGiftIsToldInEveryRoom)
{
    enter(1, 10005);
    enter(2, 10002);
    enter(3, 10004, 1003); // another room
    request(1, [](Envelope& m) {
        m.mutable_gift()->set_to_user(10002);
        m.mutable_gift()->set_gift(802);
        m.mutable_gift()->set_quantity(1);
        m.mutable_gift()->set_world(true);
        // The message is sent with leading and trailing spaces; the line must carry it trimmed.
        m.mutable_gift()->set_message(fieldOf(Gbk::encode(QStringLiteral("  天天开心 "))));
        m.mutable_gift()->set_request_id(9);
    });
    EXPECT_EQ(db.account(10005)->gold, 200000 - 2000) << "priced from the world catalogue";
    const auto lines = outbox.to(2, Envelope::kGiftLine);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].gift_line().world());
    EXPECT_EQ(Gbk::decode(bytesOf(lines[0].gift_line().message())), QStringLiteral("天天开心"));
    // The gift line stays in room 1001, while the world tip reaches every session, session 3 in
    // room 1003 included, and names the room of the gift.
    EXPECT_TRUE(outbox.to(3, Envelope::kGiftLine).empty()) << "the line stays in the room";
    for (const ConnectionId session : {1, 2, 3}) {
        const auto tips = outbox.to(session, Envelope::kWorldGiftTip);
        ASSERT_EQ(tips.size(), 1u) << session;
        EXPECT_EQ(tips[0].world_gift_tip().room(), 1001);
    }
}

TEST(LuckyDraw, ReturnsHalfAPricePerRequestOnAverage)
{
    int64_t won = 0;
    int wins = 0;
    // Walks every outcome once, so won is the sum of all multiples and wins counts the outcomes
    // that pay anything.
    for (int outcome = 0; outcome < LuckyDraw::Outcomes; ++outcome) {
        const int multiple = LuckyDraw::multipleAt(outcome);
        won += multiple;
        wins += multiple > 0;
        EXPECT_LE(multiple, 500);
    }
    // won * 2 == Outcomes means the mean multiple is exactly one half, so a price of 100 returns
    // 50 per request on average.
    EXPECT_EQ(won * 2, LuckyDraw::Outcomes) << "0.5 of a price per request";
    EXPECT_EQ(wins, 166);
    EXPECT_EQ(LuckyDraw::multipleAt(0), 500);
    // Fresh objects with the same seed must draw alike, which lets the tests below know the
    // service's next multiple in advance.
    EXPECT_EQ(LuckyDraw(5).draw(), LuckyDraw(5).draw()) << "the same seed draws the same";
}

// A seed whose first draw wins, found with the service's own draw.
uint64_t winningSeed()
{
    // Tries seeds 1, 2, 3 and on, returning the first whose first draw is positive.
    for (uint64_t seed = 1;; ++seed) {
        if (LuckyDraw(seed).draw() > 0)
            return seed;
    }
}

TEST_F(Gifts, ALuckyWinIsPaidInTheGiftsOwnTransfer)
{
    enter(1, 10005);
    enter(2, 10002);
    // The same seed is drawn locally and given to the house, so the house's next draw yields this
    // multiple.
    const uint64_t seed = winningSeed();
    const int multiple = LuckyDraw(seed).draw();
    house.SeedLuckyDraw(seed);
    request(1, [](Envelope& m) {
        m.mutable_gift()->set_to_user(10002);
        m.mutable_gift()->set_gift(602); // 四叶草, 100
        m.mutable_gift()->set_quantity(3);
        m.mutable_gift()->set_request_id(11);
    });
    // Three gifts at 100 cost 300 and the win pays the multiple times one gift's price; were the
    // multiple 5, the VIP would end at 200000 - 300 + 500 = 200,200.
    EXPECT_EQ(db.account(10005)->gold, 200000 - 300 + multiple * 100);
    const auto wins = outbox.to(2, Envelope::kLuckyWin);
    ASSERT_EQ(wins.size(), 1u) << "the room sees the win";
    EXPECT_EQ(wins[0].lucky_win().multiple(), multiple);
    EXPECT_EQ(wins[0].lucky_win().gold(), multiple * 100);
    // The win is its own ledger row of kind lucky under request 11, with the VIP as both account
    // and receiver.
    EXPECT_EQ(ledgerSum("SELECT SUM(gold_credit) FROM ledger WHERE kind = 'lucky' "
                        "AND account = 10005 AND receiver = 10005 AND request_id = 11"),
              multiple * 100);

    // Near the top, the win is what the gold carried can still take.
    ASSERT_TRUE(TestStores::execute(m_location,
                                    "UPDATE accounts SET gold = 2147483600 WHERE number = 10005"));
    house.SeedLuckyDraw(seed);
    request(1, [](Envelope& m) {
        m.mutable_gift()->set_to_user(10002);
        m.mutable_gift()->set_gift(602);
        m.mutable_gift()->set_quantity(1);
        m.mutable_gift()->set_request_id(12);
    });
    // 2,147,483,600 less the gift's 100 leaves 2,147,483,500; the win is capped at 2,147,483,647,
    // the int32 maximum, so a multiple of 500 (50,000) would end exactly there.
    EXPECT_EQ(db.account(10005)->gold,
              std::min<int64_t>(2147483647, int64_t(2147483500) + multiple * 100));
}

// Score for gold: VIPs only, from 1000 points up to the score held, two
// points a coin rounded down, on the ledger; everything else refused.
TEST_F(Gifts, ScoreIsExchangedForGoldByVipsOnly)
{
    enter(1, 10005);       // a VIP: 200,000 gold, 3,000 score
    enter(2, 10001);       // level 100
    enter(3, 10016, 1001); // the guest
    const auto exchange = [this](ConnectionId from, int32_t amount, uint64_t requestId) {
        request(from, [&](Envelope& m) {
            m.mutable_exchange()->set_amount(amount);
            m.mutable_exchange()->set_request_id(requestId);
        });
    };
    // Each refusal must leave its notice: too low a level for the registered user and the guest,
    // too few points at 999, more than the 3,000 held at 3001.
    const struct
    {
        ConnectionId from;
        int32_t amount;
        const char* notice;
    } refused[] = {
        {2, 1000, "注册用户暂时无法使用此功能，请升级成VIP用户！"},
        {3, 1000, "注册用户暂时无法使用此功能，请升级成VIP用户！"},
        {1, 999, "积分大于1000才能兑换！"},
        {1, 3001, "兑换的积分不能超过现有礼品积分！"},
    };
    uint64_t requestId = 0;
    for (const auto& c : refused) {
        exchange(c.from, c.amount, ++requestId);
        EXPECT_EQ(lastNotice(c.from), QString::fromUtf8(c.notice)) << c.amount;
    }
    EXPECT_EQ(db.account(10005)->score, 3000);

    // Two points a coin, rounded down: 1001 points buy 500 coins and only the 1000 points those
    // cost are taken, so score goes from 3000 to 2000.
    exchange(1, 1001, 50); // an odd amount: 500 coins for 1000 points
    EXPECT_EQ(db.account(10005)->gold, 200500);
    EXPECT_EQ(db.account(10005)->score, 2000);
    EXPECT_EQ(lastNotice(1), QStringLiteral("兑换成功：您用1000积分兑换了500金币。"));
    EXPECT_EQ(outbox.to(1, Envelope::kBalance).back().balance().score(), 2000);
    // Packs both columns into one number, score_cost in the millions and gold_credit below, so one
    // query checks 1000 points spent and 500 coins credited.
    EXPECT_EQ(ledgerSum("SELECT score_cost * 1000000 + gold_credit FROM ledger "
                        "WHERE kind = 'exchange' AND account = 10005"),
              1000LL * 1000000 + 500);
    exchange(1, 1001, 50);
    EXPECT_EQ(db.account(10005)->score, 2000) << "a repeated request moves nothing";

    // Gold at the top refuses the exchange.
    ASSERT_TRUE(TestStores::execute(m_location,
                                    "UPDATE accounts SET gold = 2147483000 WHERE number = 10005"));
    // 2000 points would add 1000 coins to 2,147,483,000, past 2,147,483,647, so the exchange is
    // refused and the score stays.
    exchange(1, 2000, 51);
    EXPECT_EQ(lastNotice(1), QStringLiteral("您的金币已达上限，不能再兑换。"));
    EXPECT_EQ(db.account(10005)->score, 2000);
}

// What the sessions were told of a lost turn is put right from the store.
TEST_F(Gifts, BalancesAreReadAgainAfterLostWrites)
{
    enter(1, 10002);
    enter(2, 10002, 1003); // the same account in another room
    enter(3, 10004);
    // Moving 1000 into the bank directly in the store takes the carried gold of 10002 from 100,000
    // to 99,000.
    ASSERT_EQ(db.bank(10002, BankOperation::Deposit, 1000).error, "");
    // Clearing the outbox leaves only what the reload sends to be counted.
    outbox.sent.clear();
    house.reloadFromStore();
    // Both sessions of 10002, in rooms 1001 and 1003, must be told the stored 99,000 gold and
    // 2,000 score once.
    for (const ConnectionId session : {1, 2}) {
        const auto told = outbox.to(session, Envelope::kBalance);
        ASSERT_EQ(told.size(), 1u) << session;
        EXPECT_EQ(told.front().balance().gold(), 99000);
        EXPECT_EQ(told.front().balance().score(), 2000);
    }
    EXPECT_EQ(outbox.to(3, Envelope::kBalance).size(), 1u);
}

// A store whose ledger knew one row per request, of any kind, keeps its rows
// when it learns lucky wins, and still carries out a request once.
TEST(LedgerMigration, KeepsTheRowsAndOneRowPerRequest)
{
    const QString location = TestStores::freshLocation(QStringLiteral("ledger-migration"));
    {
        // The block closes the first store before the schema is rewritten under it.
        const std::unique_ptr<Store> store = TestStores::open(location);
        ASSERT_TRUE(store);
        ASSERT_TRUE(DemoData::seed(*store, 1));
    }
    // Back to the ledger as it was, with one charge in it.
    const char* older = TestStores::onPostgres() ? R"sql(
        DROP TABLE room_services;
        DROP TABLE seals;
        DROP TABLE ledger;
        CREATE TABLE ledger (
            id bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY, kind text NOT NULL,
            account integer NOT NULL REFERENCES accounts(number), request_id bigint NOT NULL,
            receiver integer NOT NULL DEFAULT 0, room integer NOT NULL DEFAULT 0,
            gift integer NOT NULL DEFAULT 0, gift_kind integer NOT NULL DEFAULT 0,
            quantity integer NOT NULL DEFAULT 0, cost bigint NOT NULL,
            gold_credit bigint NOT NULL DEFAULT 0, score_credit bigint NOT NULL DEFAULT 0,
            at_ms bigint NOT NULL, CONSTRAINT ledger_request UNIQUE (account, request_id));
        INSERT INTO ledger (kind, account, request_id, cost, at_ms)
            VALUES ('loudspeaker', 10005, 77, 2000, 1);
        DELETE FROM schema_version WHERE version > 5;
    )sql"
                                                 : R"sql(
        DROP TABLE room_services;
        DROP TABLE seals;
        DROP TABLE ledger;
        CREATE TABLE ledger (
            id INTEGER PRIMARY KEY AUTOINCREMENT, kind TEXT NOT NULL,
            account INTEGER NOT NULL REFERENCES accounts(number), request_id INTEGER NOT NULL,
            receiver INTEGER NOT NULL DEFAULT 0, room INTEGER NOT NULL DEFAULT 0,
            gift INTEGER NOT NULL DEFAULT 0, gift_kind INTEGER NOT NULL DEFAULT 0,
            quantity INTEGER NOT NULL DEFAULT 0, cost INTEGER NOT NULL,
            gold_credit INTEGER NOT NULL DEFAULT 0, score_credit INTEGER NOT NULL DEFAULT 0,
            at_ms INTEGER NOT NULL, UNIQUE (account, request_id));
        INSERT INTO ledger (kind, account, request_id, cost, at_ms)
            VALUES ('loudspeaker', 10005, 77, 2000, 1);
        PRAGMA user_version = 5;
    )sql";
    ASSERT_TRUE(TestStores::execute(location, older));

    // Reopening meets the version 5 store; the checks below expect the old row to survive it.
    const std::unique_ptr<Store> store = TestStores::open(location);
    ASSERT_TRUE(store);
    LedgerEntry again;
    again.kind = LedgerKind::Loudspeaker;
    again.account = 10005;
    again.requestId = 77;
    again.cost = 2000;
    EXPECT_EQ(store->transfer(again).result, TransferResult::Repeated) << "the old row was kept";
    LedgerEntry lucky;
    lucky.kind = LedgerKind::Gift;
    lucky.account = 10005;
    lucky.receiver = 10002;
    lucky.requestId = 78;
    lucky.cost = 100;
    lucky.scoreCredit = 100;
    lucky.luckyWin = 500;
    // A gift carrying a lucky win under new request 78 must be carried out.
    EXPECT_EQ(store->transfer(lucky).result, TransferResult::Done) << "a gift and its win";
    // A hand-written cheque row for the same account and request 78 must be rejected by the store
    // itself.
    EXPECT_FALSE(TestStores::execute(location, "INSERT INTO ledger (kind, account, request_id, "
                                               "cost, at_ms) VALUES ('cheque', 10005, 78, 0, 2)"))
        << "a second row of another kind for the request";
}

} // namespace
