// Loudspeaker lines and notices in the room service: every refusal with the
// client's words and nothing charged or shown, the charge taken once per
// request and reported to every session of the account, the lines reaching
// everyone in the room; and the store's charge holding against concurrent
// charges and bank moves.

#include "BroadcastRules.h"
#include "RoomHouseFixture.h"

#include <gtest/gtest.h>

#include <thread>

using namespace RoomProtocol;
using RoomHouseTesting::House;

namespace {

QString chatText(const QString& content)
{
    return QStringLiteral("<FONT STYLE=\"color:#000000\">%1</FONT>").arg(content);
}

std::string gbkField(const QString& text)
{
    return fieldOf(Gbk::encode(text));
}

class Broadcasts : public House
{
protected:
    void loudspeaker(ConnectionId from, const QString& text, uint64_t requestId, bool world = false,
                     RoomHouse::Clock::time_point now = RoomHouse::Clock::now())
    {
        request(
            from,
            [&](Envelope& m) {
                m.mutable_loudspeaker()->set_text(gbkField(text));
                m.mutable_loudspeaker()->set_world(world);
                m.mutable_loudspeaker()->set_request_id(requestId);
            },
            now);
    }
    void tempNotice(ConnectionId from, const QString& text)
    {
        request(from, [&](Envelope& m) { m.mutable_temp_notice()->set_text(gbkField(text)); });
    }
    void systemNotice(ConnectionId from, const QString& text)
    {
        request(from, [&](Envelope& m) { m.mutable_system_notice()->set_text(gbkField(text)); });
    }
    int32_t storedGold(int32_t account) { return db.account(account)->gold; }
    void banChat(int32_t account)
    {
        ASSERT_NE(house.userState(account), nullptr);
        house.userState(account)->chatBanned = true;
    }
};

TEST_F(Broadcasts, ALoudspeakerLineIsChargedOnceAndEveryoneInTheRoomSeesIt)
{
    enter(1, 10005);       // the blue VIP
    enter(2, 10001);       // someone else in room 1001
    enter(3, 10005, 1003); // the VIP's own window in another room
    enter(4, 10002, 1003); // someone in that other room
    const int32_t before = storedGold(10005);
    loudspeaker(1, chatText(QStringLiteral("大家好\\e105")), 77);

    EXPECT_EQ(storedGold(10005), before - LoudspeakerPrice);
    for (const ConnectionId c : {1, 2}) {
        const auto lines = outbox.to(c, Envelope::kLoudspeakerLine);
        ASSERT_EQ(lines.size(), 1u) << c;
        EXPECT_EQ(lines[0].loudspeaker_line().from().id(), 10005);
        EXPECT_EQ(Gbk::decode(bytesOf(lines[0].loudspeaker_line().text())),
                  chatText(QStringLiteral("大家好\\e105")));
    }
    EXPECT_TRUE(outbox.to(4, Envelope::kLoudspeakerLine).empty()) << "another room";
    // The balance goes to both of the VIP's sessions, nobody else's.
    for (const ConnectionId c : {1, 3}) {
        const auto balances = outbox.to(c, Envelope::kBalance);
        ASSERT_EQ(balances.size(), 1u) << c;
        EXPECT_EQ(balances[0].balance().gold(), before - LoudspeakerPrice);
        EXPECT_EQ(balances[0].balance().score(), db.account(10005)->score);
    }
    EXPECT_TRUE(outbox.to(2, Envelope::kBalance).empty());

    // The same request again: answered with the balance, neither charged nor shown.
    loudspeaker(1, chatText(QStringLiteral("大家好\\e105")), 77);
    EXPECT_EQ(storedGold(10005), before - LoudspeakerPrice);
    EXPECT_EQ(outbox.to(2, Envelope::kLoudspeakerLine).size(), 1u);
    EXPECT_EQ(outbox.to(1, Envelope::kBalance).size(), 2u);
    EXPECT_EQ(outbox.to(3, Envelope::kBalance).size(), 1u);
}

TEST_F(Broadcasts, EveryLoudspeakerRefusalChargesAndShowsNothing)
{
    enter(1, 10001); // a registered user, level 100
    enter(2, 10016); // the guest, level 1080
    enter(3, 10005); // the VIP
    enter(4, 10008); // the site master, who may ban
    struct Case
    {
        ConnectionId from;
        QString text;
        bool world;
        const char* notice;
    };
    const QString ok = chatText(QStringLiteral("喇叭"));
    const Case cases[] = {
        {1, ok, false, "注册用户暂时无法使用此功能，请升级成VIP用户！"},
        {2, ok, false, "注册用户暂时无法使用此功能，请升级成VIP用户！"},
        {3, ok, true, "世界喇叭暂未开放。"},
        {3, chatText(QString(201, u'a')), false, "您输入的字数超过最大字符限制！"},
        {3, chatText(QString(99, QChar(0x4E00)) + QStringLiteral("ab&lt;")), false,
         "您输入的字数超过最大字符限制！"}, // 198 + 2 + 4 bytes as written
        {3, QStringLiteral("<b>喇叭</b>"), false, "消息含有不允许的内容，未能发送。"},
    };
    uint64_t id = 1;
    for (const Case& c : cases) {
        loudspeaker(c.from, c.text, id++, c.world);
        EXPECT_EQ(lastNotice(c.from), QString::fromUtf8(c.notice)) << c.text.toStdString();
    }
    // 200 bytes fit.
    loudspeaker(3, chatText(QString(100, QChar(0x4E00))), id++);
    EXPECT_EQ(outbox.to(1, Envelope::kLoudspeakerLine).size(), 1u);

    // Banned: refused whatever the client does about it.
    banChat(10005);
    loudspeaker(3, ok, id++);
    EXPECT_EQ(lastNotice(3), QStringLiteral("您在本房间被禁止发言，请联系房主或巡管申请解禁。"));
    EXPECT_EQ(outbox.to(1, Envelope::kLoudspeakerLine).size(), 1u);
    EXPECT_EQ(storedGold(10005), 200000 - LoudspeakerPrice);
}

TEST_F(Broadcasts, ShortOfGoldIsRefusedAndFloodsAreHeldBack)
{
    enter(1, 10005);
    // Gold for exactly two lines.
    ASSERT_EQ(db.bank(10005, BankOperation::Deposit, 200000 - 2 * LoudspeakerPrice).error, "");
    const auto now = RoomHouse::Clock::now();
    for (uint64_t id = 1; id <= 3; ++id)
        loudspeaker(1, chatText(QStringLiteral("第%1条").arg(id)), id, false, now);
    EXPECT_EQ(outbox.to(1, Envelope::kLoudspeakerLine).size(), 2u);
    EXPECT_EQ(lastNotice(1), QStringLiteral("您的金币不足，不能发送小喇叭！"));
    EXPECT_EQ(storedGold(10005), 0);

    ASSERT_EQ(db.bank(10005, BankOperation::Withdraw, 100000).error, "");
    const auto later = now + RoomHouse::FloodWindow;
    for (uint64_t id = 10; id < 20; ++id)
        loudspeaker(1, chatText(QStringLiteral("刷屏")), id, false, later);
    EXPECT_EQ(outbox.to(1, Envelope::kLoudspeakerLine).size(),
              static_cast<size_t>(2 + RoomHouse::FloodLines));
    EXPECT_EQ(storedGold(10005), 100000 - RoomHouse::FloodLines * LoudspeakerPrice)
        << "lines held back cost nothing";
}

TEST_F(Broadcasts, TemporaryNoticesComeFromRoomManagersWhereTheRoomAllows)
{
    enter(1, 10004); // the room manager of 1001 (rank 30)
    enter(2, 10001);
    enter(3, 10007); // customer service (235)
    tempNotice(2, chatText(QStringLiteral("我也想")));
    EXPECT_EQ(lastNotice(2), QStringLiteral("您没有发送临时公告的权限。"));

    tempNotice(1, chatText(QStringLiteral("今晚八点开会\\e101")));
    for (const ConnectionId c : {1, 2, 3}) {
        const auto lines = outbox.to(c, Envelope::kNoticeLine);
        ASSERT_EQ(lines.size(), 1u) << c;
        EXPECT_EQ(lines[0].notice_line().kind(), NoticeLine::TEMPORARY);
        EXPECT_EQ(lines[0].notice_line().from().id(), 10004);
    }
    tempNotice(1, chatText(QString(801, u'a')));
    EXPECT_EQ(lastNotice(1), QStringLiteral("您输入的字数超过最大字符限制！"));
    tempNotice(1, chatText(QString(800, u'a')));
    EXPECT_EQ(outbox.to(2, Envelope::kNoticeLine).size(), 2u);

    // The room forbids them: rank 235 still may.
    Room room = *db.room(1001);
    room.allowTempNotice = false;
    ASSERT_TRUE(db.saveRoomSettings(room));
    for (ConnectionId c : {1, 2, 3})
        house.disconnected(c);
    enter(1, 10004);
    enter(3, 10007);
    tempNotice(1, chatText(QStringLiteral("再说一次")));
    EXPECT_EQ(lastNotice(1), QStringLiteral("本房间目前不允许发送临时公告。"));
    tempNotice(3, chatText(QStringLiteral("客服通知")));
    EXPECT_EQ(outbox.to(1, Envelope::kNoticeLine).size(), 3u);

    banChat(10007);
    tempNotice(3, chatText(QStringLiteral("禁言中")));
    EXPECT_EQ(lastNotice(3), QStringLiteral("您在本房间被禁止发言，请联系房主或巡管申请解禁。"));
    EXPECT_EQ(outbox.to(1, Envelope::kNoticeLine).size(), 3u);
}

TEST_F(Broadcasts, ASystemNoticeMustBeginWithTheHeaderExactly)
{
    enter(1, 10007); // customer service
    enter(2, 10001);
    enter(3, 10002, 1003);
    const QString body = chatText(QStringLiteral("系统维护"));
    systemNotice(2, SystemNoticeHeader() + body);
    EXPECT_EQ(lastNotice(2), QStringLiteral("您没有发送系统公告的权限。"));

    QString altered = SystemNoticeHeader();
    altered.replace(QStringLiteral("【系统通知】"), QStringLiteral("【系统通告】"));
    systemNotice(1, altered + body);
    EXPECT_EQ(lastNotice(1), QStringLiteral("消息含有不允许的内容，未能发送。"));
    systemNotice(1, SystemNoticeHeader() + QStringLiteral("<script>x</script>"));
    EXPECT_EQ(lastNotice(1), QStringLiteral("消息含有不允许的内容，未能发送。"));
    systemNotice(1, SystemNoticeHeader() + chatText(QString(201, u'a')));
    EXPECT_EQ(lastNotice(1), QStringLiteral("您输入的字数超过最大字符限制！"));
    EXPECT_TRUE(outbox.to(2, Envelope::kNoticeLine).empty());

    systemNotice(1, SystemNoticeHeader() + body);
    const auto lines = outbox.to(2, Envelope::kNoticeLine);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].notice_line().kind(), NoticeLine::SYSTEM);
    EXPECT_EQ(Gbk::decode(bytesOf(lines[0].notice_line().text())), SystemNoticeHeader() + body);
    EXPECT_EQ(outbox.to(1, Envelope::kNoticeLine).size(), 1u) << "the sender too";
    EXPECT_TRUE(outbox.to(3, Envelope::kNoticeLine).empty()) << "no other room";
}

// The store alone, from two threads as the room and bank services call it:
// no coin is lost, none is created, no balance goes below zero.
TEST_F(House, ChargesAndBankMovesTogetherLoseNoCoin)
{
    constexpr int Lines = 25;
    const Account start = *db.account(10005);
    const int64_t total = int64_t(start.gold) + start.bank;
    // Gold carried for exactly Lines lines; the rest in the bank.
    ASSERT_EQ(db.bank(10005, BankOperation::Deposit, start.gold - Lines * LoudspeakerPrice).error,
              "");
    std::atomic<int> charged{0};
    std::thread room([&] {
        for (uint64_t id = 0; id < 2 * Lines; ++id) {
            LedgerEntry entry;
            entry.kind = QStringLiteral("loudspeaker");
            entry.account = 10005;
            entry.requestId = id % (Lines + 10);
            entry.cost = LoudspeakerPrice;
            const TransferOutcome outcome = db.transfer(entry);
            charged += outcome.result == TransferResult::Done;
            EXPECT_GE(outcome.gold, 0);
        }
    });
    // The bank puts coins in and takes them out again, ending where it began.
    std::thread bank([&] {
        for (int i = 0; i < 40; ++i) {
            const bool in = i % 2 == 0;
            db.bank(10005, in ? BankOperation::Withdraw : BankOperation::Deposit, 1000);
        }
    });
    room.join();
    bank.join();
    const Account end = *db.account(10005);
    EXPECT_GE(end.gold, 0);
    EXPECT_EQ(int64_t(end.gold) + end.bank, total - int64_t(charged) * LoudspeakerPrice)
        << "every charged coin accounted for";
    // At most one bank deposit of 1000 is out at a time: the gold carried
    // always covers Lines - 1 lines, and no request is charged twice.
    EXPECT_GE(charged.load(), Lines - 1);
    EXPECT_LE(charged.load(), Lines + 10);
}

} // namespace

// A room turn's batch: its moves commit together, a refused move leaves the
// others, a batch given up leaves nothing (not even its request IDs), and the
// bank's thread waits for the turn instead of writing into it.
TEST_F(House, ATurnsBatchCommitsItsMovesTogether)
{
    const auto charge = [this](uint64_t requestId, int64_t cost) {
        LedgerEntry entry;
        entry.kind = QStringLiteral("loudspeaker");
        entry.account = 10005;
        entry.requestId = requestId;
        entry.cost = cost;
        return db.transfer(entry).result;
    };
    const int32_t gold = db.account(10005)->gold;
    {
        Store::Batch abandoned(db);
        EXPECT_EQ(charge(1, 100), TransferResult::Done);
    }
    EXPECT_EQ(db.account(10005)->gold, gold) << "nothing of a batch given up";

    std::atomic<bool> committed{false};
    std::atomic<bool> bankWaited{false};
    std::thread bank;
    {
        Store::Batch batch(db);
        EXPECT_EQ(charge(1, 100), TransferResult::Done) << "the abandoned ID is free again";
        EXPECT_EQ(charge(1, 100), TransferResult::Repeated);
        EXPECT_EQ(charge(2, int64_t(gold)), TransferResult::Short);
        EXPECT_EQ(charge(3, 200), TransferResult::Done);
        // The room thread's own reads and writes go on inside its batch.
        EXPECT_EQ(db.bank(10005, BankOperation::Deposit, 1000).error, "");
        bank = std::thread([&] {
            db.bank(10005, BankOperation::Withdraw, 1000);
            bankWaited = committed.load();
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        committed = true;
        EXPECT_TRUE(batch.commit());
    }
    bank.join();
    EXPECT_TRUE(bankWaited) << "the bank wrote inside the turn";
    EXPECT_EQ(db.account(10005)->gold, gold - 300);
    EXPECT_EQ(charge(3, 200), TransferResult::Repeated) << "committed with the batch";
}
