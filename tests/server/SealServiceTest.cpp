// Seals in the room service, called directly: a stamp paid and shown in
// every room of the user, its refusals, clearing, the end of a seal on the
// house's clock, and seals kept across a restart of the store.

#include "RoomHouseFixture.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace RoomProtocol;
using RoomHouseTesting::House;
using RoomHouseTesting::RecordingOutbox;

namespace {

constexpr int32_t Angel = 1101; // 爱心天使: 500 gold, 50 minutes
constexpr int32_t Baron = 4402; // 伯爵: 3,000 gold, 180 minutes
constexpr int64_t MinuteMs = 60'000;

class Seals : public House
{
protected:
    void stamp(ConnectionId from, int32_t to, int32_t key, uint64_t requestId)
    {
        request(from, [&](Envelope& m) {
            m.mutable_seal_stamp()->set_to_user(to);
            m.mutable_seal_stamp()->set_key(key);
            m.mutable_seal_stamp()->set_request_id(requestId);
        });
    }
    void clear(ConnectionId from, int32_t to, uint64_t requestId)
    {
        request(from, [&](Envelope& m) {
            m.mutable_seal_clear()->set_to_user(to);
            m.mutable_seal_clear()->set_request_id(requestId);
        });
    }
    // The seal keys a connection was told of for an account, in order.
    std::vector<int32_t> changes(ConnectionId connection, int32_t account) const
    {
        std::vector<int32_t> keys;
        for (const Envelope& m : outbox.to(connection, Envelope::kSealChanged)) {
            if (m.seal_changed().id() == account)
                keys.push_back(m.seal_changed().key());
        }
        return keys;
    }
    int64_t count(const char* sql) const { return TestStores::number(m_location, sql); }
    // An installation whose seal catalogue holds these sections (GBK).
    QString installWithSeals(const QString& sections) const
    {
        const QString dir = TestSupport::appDir() + "seal-install/";
        QDir().mkpath(dir + "Seal");
        TestSupport::writeFile("seal-install/Seal/seal.ini", Gbk::encode(sections));
        return dir;
    }
};

// A stamp costs the stamper the price on the ledger, and the seal shows in
// every room of the sealed account, to newcomers too; clearing it costs
// 10,000 and goes everywhere as well.
TEST_F(Seals, AStampIsPaidAndShownWhereverTheUserIs)
{
    enter(1, 10001); // 100,000 gold
    enter(2, 10002); // the one sealed, in two rooms
    enter(3, 10002, 1003);
    enter(4, 10004, 1003); // 80,000 gold
    stamp(1, 10002, Angel, 7);
    EXPECT_EQ(db.account(10001)->gold, 99500);
    EXPECT_EQ(outbox.to(1, Envelope::kBalance).back().balance().gold(), 99500);
    EXPECT_EQ(count("SELECT cost * 100000 + receiver FROM ledger WHERE kind = 'seal' AND "
                    "account = 10001 AND gift = 1101"),
              500LL * 100000 + 10002);
    for (const ConnectionId session : {1, 2, 3, 4})
        EXPECT_EQ(changes(session, 10002), std::vector<int32_t>{Angel}) << session;
    ASSERT_TRUE(db.liveSeal(10002, wallMs));
    EXPECT_EQ(db.liveSeal(10002, wallMs)->endsMs, wallMs + 50 * MinuteMs);

    enter(5, 10005);
    const auto users = outbox.to(5, Envelope::kUsers).front().users().users();
    const auto sealed = std::find_if(users.begin(), users.end(),
                                     [](const User& user) { return user.id() == 10002; });
    ASSERT_NE(sealed, users.end());
    EXPECT_EQ(sealed->seal_key(), Angel);
    enter(6, 10002, 1004); // a third room: entered with the seal
    EXPECT_EQ(outbox.to(6, Envelope::kEntered).front().entered().me().seal_key(), Angel);

    // A live seal is not replaced, nor charged for; a repeated request is answered with the
    // balance.
    stamp(4, 10002, Baron, 8);
    EXPECT_EQ(lastNotice(4), QStringLiteral("对方已有印章，不能再盖。"));
    EXPECT_EQ(db.account(10004)->gold, 80000);
    stamp(1, 10002, Angel, 7);
    EXPECT_EQ(db.account(10001)->gold, 99500);
    EXPECT_EQ(outbox.to(1, Envelope::kBalance).size(), 2u);
    EXPECT_EQ(changes(2, 10002).size(), 1u);

    clear(4, 10002, 9);
    EXPECT_EQ(db.account(10004)->gold, 70000);
    EXPECT_EQ(count("SELECT gift FROM ledger WHERE kind = 'seal_cleared' AND account = 10004 "
                    "AND receiver = 10002 AND cost = 10000"),
              Angel);
    for (const ConnectionId session : {1, 2, 3, 4, 5, 6})
        EXPECT_EQ(changes(session, 10002).back(), 0) << session;
    EXPECT_FALSE(db.liveSeal(10002, wallMs));

    // Oneself: stamped and cleared like anyone.
    stamp(1, 10001, Angel, 10);
    EXPECT_EQ(changes(2, 10001), std::vector<int32_t>{Angel});
    clear(1, 10001, 11);
    EXPECT_EQ(db.account(10001)->gold, 99500 - 500 - 10000);
    EXPECT_EQ(changes(2, 10001), (std::vector<int32_t>{Angel, 0}));
}

// Each refusal leaves every balance, seal and ledger row as it was.
TEST_F(Seals, RefusalsMoveNothing)
{
    enter(1, 10001);
    enter(2, 10002);
    enter(3, 10016);             // the guest: no gold
    enter(4, 10006, 1001, true); // a patrol manager, hidden
    enter(5, 10004, 1003);       // elsewhere
    stamp(1, 10002, Angel, 1);   // the seal the first refusal meets
    const int64_t rows = count("SELECT COUNT(*) FROM ledger");
    const struct
    {
        const char* what;
        ConnectionId from;
        bool clears;
        int32_t target;
        int32_t key;
        const char* notice;
    } refused[] = {
        {"a live seal", 1, false, 10002, Baron, "对方已有印章，不能再盖。"},
        {"an unknown key", 1, false, 10001, 1999, "该印章不存在。"},
        {"a key of no type", 1, false, 10001, 101, "该印章不存在。"},
        {"an absent user", 1, false, 10004, Angel, "对方不在房间中。"},
        {"a hidden user unseen", 1, false, 10006, Angel, "对方不在房间中。"},
        {"gold short", 3, false, 10001, Angel, "您的金币不足，请先充值！"},
        {"gold short to clear", 3, true, 10002, 0, "您的金币不足，请先充值！"},
        {"nothing to clear", 1, true, 10001, 0, "对方没有印章。"},
        {"clearing the absent", 1, true, 10004, 0, "对方不在房间中。"},
    };
    uint64_t requestId = 100;
    for (const auto& c : refused) {
        if (c.clears)
            clear(c.from, c.target, ++requestId);
        else
            stamp(c.from, c.target, c.key, ++requestId);
        EXPECT_EQ(lastNotice(c.from), QString::fromUtf8(c.notice)) << c.what;
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM ledger"), rows);
    EXPECT_EQ(db.account(10001)->gold, 99500);
    EXPECT_EQ(db.liveSeal(10002, wallMs)->key, Angel);
    EXPECT_FALSE(db.liveSeal(10001, wallMs));
    EXPECT_TRUE(outbox.to(5, Envelope::kSealChanged).empty());
}

// Seals end on the house's clock, in every room of the user, and the
// catalogue's unsound entries are not on sale.
TEST_F(Seals, ASealEndsOnTimeInEveryRoom)
{
    house.LoadCatalogues(installWithSeals(QStringLiteral(
        "[Count]\r\nCount=4\r\n[1]\r\nID=901\r\nType=1\r\nName=一分钟\r\nValue=10\r\nTime=1\r\n"
        "[2]\r\nID=902\r\nType=1\r\nName=倒贴\r\nValue=-10\r\nTime=5\r\n"
        "[3]\r\nID=903\r\nType=1\r\nName=无期\r\nValue=10\r\nTime=0\r\n"
        "[4]\r\nID=5\r\nType=-1\r\nName=负号\r\nValue=10\r\nTime=5\r\n")));
    enter(1, 10001);
    enter(2, 10002);
    enter(3, 10002, 1003);
    for (const int32_t unsound : {1902, 1903, -995}) {
        stamp(1, 10002, unsound, unsound);
        EXPECT_EQ(lastNotice(1), QStringLiteral("该印章不存在。")) << unsound;
    }
    const int64_t start = wallMs;
    stamp(1, 10002, 1901, 1);
    ASSERT_EQ(changes(3, 10002), std::vector<int32_t>{1901});
    wallMs = start + MinuteMs - 1;
    house.tick();
    EXPECT_EQ(changes(3, 10002).size(), 1u) << "not yet";
    wallMs = start + MinuteMs;
    house.tick();
    for (const ConnectionId session : {1, 2, 3})
        EXPECT_EQ(changes(session, 10002), (std::vector<int32_t>{1901, 0})) << session;
    EXPECT_EQ(count("SELECT COUNT(*) FROM seals"), 0);
    house.tick();
    EXPECT_EQ(changes(2, 10002).size(), 2u) << "ended once";
    // Once ended it may be stamped again.
    stamp(1, 10002, 1901, 2);
    EXPECT_EQ(changes(2, 10002).back(), 1901);
}

// A stamp and a clear repeated are answered with the balance and move nothing.
TEST_F(Seals, RepeatedRequestsAreAnsweredOnce)
{
    enter(1, 10001);
    enter(2, 10002);
    stamp(1, 10002, Angel, 1);
    clear(1, 10002, 2);
    const size_t balances = outbox.to(1, Envelope::kBalance).size();
    clear(1, 10002, 2);
    stamp(1, 10002, Angel, 1);
    EXPECT_EQ(outbox.to(1, Envelope::kBalance).size(), balances + 2);
    EXPECT_EQ(outbox.to(1, Envelope::kNotice).size(), 0u);
    EXPECT_EQ(db.account(10001)->gold, 100000 - 500 - 10000);
    EXPECT_FALSE(db.liveSeal(10002, wallMs));
}

// A turn whose writes the store lost takes its stamp back from every room.
TEST_F(Seals, ALostStampIsTakenBack)
{
    enter(1, 10001);
    enter(2, 10002);
    enter(3, 10002, 1003);
    {
        Store::Batch lost(db); // never committed
        stamp(1, 10002, Angel, 1);
        ASSERT_EQ(changes(3, 10002), std::vector<int32_t>{Angel});
    }
    house.reloadFromStore();
    for (const ConnectionId session : {1, 2, 3})
        EXPECT_EQ(changes(session, 10002), (std::vector<int32_t>{Angel, 0})) << session;
    EXPECT_EQ(outbox.to(1, Envelope::kBalance).back().balance().gold(), 100000);
    enter(4, 10004);
    const UserList listed = outbox.to(4, Envelope::kUsers).front().users();
    for (const User& user : listed.users())
        EXPECT_EQ(user.seal_key(), 0) << user.id();
}

// The store keeps a live seal across a restart and drops one that ended meanwhile.
TEST_F(Seals, ARestartKeepsLiveSealsOnly)
{
    enter(1, 10001);
    enter(2, 10002);
    enter(3, 10004);
    stamp(1, 10002, 2201, 1);  // 点赞: 30 minutes
    stamp(1, 10004, Baron, 2); // 180 minutes
    house.disconnected(2);
    house.disconnected(3);

    const std::unique_ptr<Store> again = TestStores::open(m_location);
    ASSERT_TRUE(again);
    RecordingOutbox told;
    int64_t later = wallMs + 31 * MinuteMs;
    RoomHouse restarted(*again, told, [&later] { return later; });
    restarted.LoadCatalogues(QStringLiteral(TIVANO_DEFAULT_INSTALL_DIR));
    restarted.receive(11, entryRequest(10002));
    restarted.receive(12, entryRequest(10004));
    EXPECT_EQ(told.to(11, Envelope::kEntered).front().entered().me().seal_key(), 0);
    EXPECT_EQ(told.to(12, Envelope::kEntered).front().entered().me().seal_key(), Baron);
    restarted.tick();
    EXPECT_EQ(count("SELECT COUNT(*) FROM seals WHERE account = 10002"), 0);
    EXPECT_EQ(count("SELECT seal_key FROM seals WHERE account = 10004"), Baron);
    EXPECT_TRUE(told.to(11, Envelope::kSealChanged).empty()) << "it never showed here";
}

// Two processes sharing the store: an ended seal is taken off, and told, by one.
TEST_F(Seals, EachEndIsAppliedOnce)
{
    enter(1, 10001);
    stamp(1, 10001, Angel, 1);
    const std::unique_ptr<Store> other = TestStores::open(m_location);
    ASSERT_TRUE(other);
    const int64_t ended = wallMs + 50 * MinuteMs;
    EXPECT_EQ(other->nextSealEnd(), ended);
    const QList<StampedSeal> first = other->endSeals(ended);
    ASSERT_EQ(first.size(), 1);
    EXPECT_EQ(first.front().account, 10001);
    EXPECT_EQ(first.front().key, Angel);
    EXPECT_TRUE(db.endSeals(ended).isEmpty());
    EXPECT_EQ(db.nextSealEnd(), Store::NoSealEnd);
}

} // namespace
