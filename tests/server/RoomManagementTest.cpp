// Room management in the room service: which operations the service carries
// out for whom, and what each does to the room, its lists and the store.

#include "ManagementRules.h"
#include "NetUtils.h"
#include "PasswordVerifier.h"
#include "RoomHouseFixture.h"

#include <gtest/gtest.h>

using namespace RoomProtocol;
using RoomHouseTesting::House;
using RoomHouseTesting::RecordingOutbox;

namespace {

using Op = RoomOperation;
using R = OperationRefusal;

// One row of the rights table: the sender's type and level, the target's type and level, the
// refusal CheckRoomOperation must return, and a text printed when the row fails.
struct OperationCase
{
    Op operation;
    int senderType;
    int senderLevel;
    int targetType;
    int targetLevel;
    R refusal;
    const char* why;
};

class Operations : public ::testing::TestWithParam<OperationCase>
{
};

// Only the types and levels vary by row; the ids stay fixed and different (sender 1, target 2,
// room master 3), and the target is present, so no row is decided by oneself, absence or
// mastership.
TEST_P(Operations, AreCarriedOutOnlyWithTheRightOnALowerRank)
{
    const OperationCase& c = GetParam();
    OperationParties parties;
    parties.sender.userType = c.senderType;
    parties.sender.userLevel = c.senderLevel;
    parties.sender.userId = 1;
    parties.sender.masterId = 3;
    parties.target.userId = 2;
    parties.target.userType = c.targetType;
    parties.targetLevel = c.targetLevel;
    parties.present = true;
    EXPECT_EQ(CheckRoomOperation(c.operation, parties), c.refusal) << c.why;
}

// Rows mostly come in pairs that change one value, to show the edge of one rule: a type 29 sender
// may kick a type 1 target but not a type 255 one. Levels grant rights on their own in some rows:
// a type 1 sender at level 1096 bans the address of a level 1060 target but not of a level 1096
// one.
INSTANTIATE_TEST_SUITE_P(
    Table, Operations,
    ::testing::Values(
        OperationCase{Op::Kick, 29, 100, 1, 100, R::None, "a temporary manager kicks a user"},
        OperationCase{Op::Kick, 29, 100, 255, 100, R::NoRight, "but not the site master"},
        OperationCase{Op::Kick, 30, 100, 30, 100, R::NoRight, "nor an equal"},
        OperationCase{Op::Kick, 1, 1096, 1, 100, R::NoRight, "the entry is hidden from type 1"},
        OperationCase{Op::KickAndBlacklist, 30, 100, 1, 100, R::NoRight, "needs type 49"},
        OperationCase{Op::KickAndBlacklist, 49, 100, 30, 100, R::None, "a vice owner"},
        OperationCase{Op::KickAndBlacklist, 30, 1060, 1, 100, R::None, "or a level right"},
        OperationCase{Op::KickAndBanAddress, 50, 100, 1, 100, R::NoRight, "hidden from owners"},
        OperationCase{Op::KickAndBanAddress, 70, 100, 50, 100, R::None, "a patrol"},
        OperationCase{Op::KickAndBanAddress, 1, 1096, 1, 1060, R::None, "level 1096"},
        OperationCase{Op::KickAndBanAddress, 1, 1096, 1, 1096, R::NoRight, "on an equal"},
        OperationCase{Op::Blacklist, 49, 100, 1, 100, R::None, "black-list only"},
        OperationCase{Op::SetChatBan, 29, 100, 1, 100, R::None, "a temporary manager bans"},
        OperationCase{Op::SetChatBan, 29, 100, 29, 100, R::NoRight, "not an equal"},
        OperationCase{Op::Blacklist, 30, 1080, 1, 100, R::NoRight, "the guest level is no right"},
        OperationCase{Op::QueryAddress, 30, 1080, 1, 100, R::NoRight, "not even the address"},
        OperationCase{Op::AddTempManager, 30, 100, 1, 100, R::None, "a room manager appoints"},
        OperationCase{Op::AddTempManager, 29, 100, 1, 100, R::NoRight, "a temporary one not"},
        OperationCase{Op::AddTempManager, 50, 100, 29, 100, R::NoRight, "already one"},
        OperationCase{Op::RemoveTempManager, 30, 100, 29, 100, R::None, "removal"},
        OperationCase{Op::RemoveTempManager, 50, 100, 1, 100, R::NoRight, "of no manager"},
        OperationCase{Op::AddRoomManager, 49, 100, 1, 100, R::None, "owners appoint"},
        OperationCase{Op::AddRoomManager, 30, 100, 1, 100, R::NoRight, "managers do not"},
        OperationCase{Op::AddRoomManager, 255, 100, 29, 100, R::None, "site staff appoint"},
        OperationCase{Op::AddRoomManager, 255, 100, 50, 100, R::NoRight, "never a demotion"},
        OperationCase{Op::QueryAddress, 50, 100, 1, 100, R::None, "from type 50"},
        OperationCase{Op::QueryAddress, 49, 100, 1, 100, R::NoRight, "below it"},
        OperationCase{Op::QueryAddress, 30, 1050, 1, 100, R::None, "or from level 1050"},
        OperationCase{Op::QueryAddress, 255, 100, 255, 100, R::NoRight, "not an equal's"},
        OperationCase{Op::QueryDetail, 235, 100, 1, 100, R::None, "customer service"},
        OperationCase{Op::QueryDetail, 50, 100, 1, 100, R::NoRight, "hidden below 235"},
        OperationCase{Op::QueryDetail, 255, 100, 235, 100, R::None, "the site master"}));

// With the same id (7) on both sides, every listed operation gives Oneself, but asking for one's
// own address passes. Once the target is not present, Absent comes back even for the address
// query.
TEST(Operations, OnOneselfOnlyTheAddressAndOnTheAbsentNothing)
{
    OperationParties parties;
    parties.sender.userType = 255;
    parties.sender.userLevel = 100;
    parties.sender.userId = 7;
    parties.target.userId = 7;
    parties.target.userType = 255;
    parties.present = true;
    for (const Op operation : {Op::Kick, Op::SetChatBan, Op::AddRoomManager, Op::QueryDetail})
        EXPECT_EQ(CheckRoomOperation(operation, parties), R::Oneself);
    EXPECT_EQ(CheckRoomOperation(Op::QueryAddress, parties), R::None);
    parties.target.userId = 8;
    parties.present = false; // gone, or hidden from the sender
    EXPECT_EQ(CheckRoomOperation(Op::Kick, parties), R::Absent);
    EXPECT_EQ(CheckRoomOperation(Op::QueryAddress, parties), R::Absent);
}

// The client's punishment kinds 1 to 4 map to the four operations below; 0, 5 and -1 are refused.
// The same out-parameter is reused for every kind.
TEST(Operations, PunishmentKinds)
{
    RoomOperation operation{};
    const std::pair<int, Op> kinds[] = {
        {1, Op::Kick}, {2, Op::KickAndBlacklist}, {3, Op::KickAndBanAddress}, {4, Op::Blacklist}};
    for (const auto& [kind, expected] : kinds) {
        ASSERT_TRUE(PunishmentOperation(kind, &operation)) << kind;
        EXPECT_EQ(operation, expected);
    }
    for (const int kind : {0, 5, -1})
        EXPECT_FALSE(PunishmentOperation(kind, &operation)) << kind;
}

// The house over the demo room 1001: 10003 is its master (rank 50), 10017 a
// vice owner (49), 10004 a room manager (30).
class Management : public House
{
protected:
    // Sends a punish request; kind is the number PunishmentOperation maps, so 1 is a kick and 4 a
    // black-listing.
    void punish(ConnectionId from, int kind, int32_t user)
    {
        request(from, [&](Envelope& m) {
            m.mutable_punish()->set_kind(kind);
            m.mutable_punish()->set_user(user);
        });
    }
    // By default a ban of one day (86400000 ms) of kind 2; kind 1 is refused, as a later test
    // shows.
    void chatBan(ConnectionId from, int32_t user, bool ban, int32_t durationMs = 86400000,
                 int kind = 2)
    {
        request(from, [&](Envelope& m) {
            ChatBanRequest* body = m.mutable_chat_ban();
            body->set_user(user);
            body->set_kind(kind);
            body->set_duration_ms(durationMs);
            body->set_ban(ban);
        });
    }
    void tempManager(ConnectionId from, int32_t user, bool appoint)
    {
        request(from, [&](Envelope& m) {
            m.mutable_temp_manager()->set_user(user);
            m.mutable_temp_manager()->set_appoint(appoint);
        });
    }
    // An empty leave body is the whole request.
    void leave(ConnectionId connection)
    {
        request(connection, [](Envelope& m) { m.mutable_leave(); });
    }
    // The ban changes a connection was sent, in order.
    std::vector<Envelope> banEvents(ConnectionId connection) const
    {
        return outbox.to(connection, Envelope::kBanChanged);
    }
};

constexpr uint32_t Loopback2 = 0x0200007F; // 127.0.0.2 in network byte order
constexpr uint32_t Loopback3 = 0x0300007F;

// Connection 1 is the room manager 10004 and kicks 10002 on connection 2, while 10001 on
// connection 3 watches.
TEST_F(Management, AKickedUserIsToldAndTheOthersSeeItLeave)
{
    enter(1, 10004);
    enter(2, 10002);
    enter(3, 10001);
    punish(1, 1, 10002);
    // Only the kicked connection gets the dismissal, and the house then closes it.
    ASSERT_EQ(outbox.to(2, Envelope::kDismissed).size(), 1u);
    EXPECT_EQ(Gbk::decode(bytesOf(outbox.to(2, Envelope::kDismissed)[0].dismissed().reason())),
              QStringLiteral("您被管理员踢出了房间。"));
    EXPECT_EQ(outbox.closed, std::vector<ConnectionId>{2});
    ASSERT_EQ(outbox.to(3, Envelope::kUserLeft).size(), 1u);
    EXPECT_EQ(outbox.to(3, Envelope::kUserLeft)[0].user_left().id(), 10002);
    EXPECT_EQ(house.userState(10002), nullptr);
    // What the kicked connection still had on its way brings nothing back.
    house.receive(2, entryRequest(10002));
    say(2, QStringLiteral("还在吗"), RoomHouse::Clock::now());
    EXPECT_TRUE(outbox.to(2, Envelope::kEntered).size() == 1u);
    EXPECT_TRUE(outbox.to(3, Envelope::kLine).empty());
    EXPECT_EQ(house.userState(10002), nullptr);
    // A kick only: the user may come back.
    enter(4, 10002);
    EXPECT_EQ(outbox.to(4, Envelope::kEntered).size(), 1u);
}

// Refused operations answer the sender with a notice and change nothing else.
TEST_F(Management, OperationsBeyondTheRankChangeNothing)
{
    enter(1, 10004); // room manager
    enter(2, 10002);
    enter(3, 10008);             // site master
    enter(4, 10006, 1001, true); // a patrol, hidden from the manager
    // Marks where the outbox stood, so only what the refused requests produced is checked at the
    // end.
    const size_t before = outbox.sent.size();
    const struct
    {
        ConnectionId from;
        int kind;
        int32_t target;
        const char* notice;
    } cases[] = {
        {1, 1, 10008, "您没有执行此操作的权限。"}, // a higher rank
        {1, 2, 10002, "您没有执行此操作的权限。"}, // beyond a manager's rights
        {2, 1, 10001, "对方不在房间中。"},
        {2, 1, 10004, "您没有执行此操作的权限。"}, // a user has no right
        {1, 1, 10004, "不能对自己进行此操作。"},
        {1, 1, 10006, "对方不在房间中。"},         // hidden from the sender
        {1, 7, 10002, "您没有执行此操作的权限。"}, // no such punishment
    };
    // Each case is judged by the sender's last notice; the patrol 10006 entered hidden, so to the
    // manager it is as absent as 10001, which never entered.
    for (const auto& c : cases) {
        punish(c.from, c.kind, c.target);
        EXPECT_EQ(lastNotice(c.from), QString::fromUtf8(c.notice)) << c.kind << " on " << c.target;
    }
    // A plain user appoints a manager and the manager bans the site master; only the ban's notice
    // is checked here, but the loop below also covers the appointment.
    tempManager(2, 10001, true);
    chatBan(1, 10008, true);
    EXPECT_EQ(lastNotice(1), QStringLiteral("您没有执行此操作的权限。"));
    // Nothing but the notices went out; everybody is still in.
    for (size_t i = before; i < outbox.sent.size(); ++i)
        EXPECT_EQ(outbox.sent[i].second.body_case(), Envelope::kNotice);
    // No one was closed and the black list is unchanged.
    EXPECT_TRUE(outbox.closed.empty());
    EXPECT_FALSE(db.isBlacklisted(1001, 10002));
}

TEST_F(Management, BlackListsAndAddressBansHoldAtEntryExceptForStaffAndTheMaster)
{
    // connected is called before each entry, so the house knows each connection's address: 10003
    // and 10002 on Loopback2, 10001 and the patrol on Loopback3.
    house.connected(1, Loopback2);
    enter(1, 10003); // the master
    house.connected(2, Loopback2);
    enter(2, 10002);
    house.connected(3, Loopback3);
    enter(3, 10001);
    house.connected(4, Loopback3);
    enter(4, 10006); // a patrol

    // Kind 4 black-lists only: 10001 stays in, and the store records it.
    punish(1, 4, 10001); // black-listed, not kicked
    EXPECT_TRUE(outbox.to(3, Envelope::kDismissed).empty());
    EXPECT_TRUE(db.isBlacklisted(1001, 10001));
    // Kind 3 on a type 50 sender is refused, as the rights table says.
    punish(1, 3, 10002); // the master may not ban addresses
    EXPECT_EQ(lastNotice(1), QStringLiteral("您没有执行此操作的权限。"));
    // The patrol's ban takes the address 10002 entered from, Loopback2.
    punish(4, 3, 10002); // kicked, its address banned
    EXPECT_EQ(outbox.to(2, Envelope::kDismissed).size(), 1u);
    EXPECT_TRUE(db.isAddressBanned(1001, Loopback2));
    // 10001 leaves, so its next entry is refused by the black list, not by its presence.
    leave(3);

    const struct
    {
        ConnectionId connection;
        uint32_t address;
        int32_t user;
        const char* refusal; // nullptr: admitted
    } entries[] = {
        {10, Loopback3, 10001, "您已被列入本房间黑名单，不能进入！"},
        {11, Loopback2, 10005, "您的IP已被本房间封禁，不能进入！"},
        {12, Loopback3, 10005, nullptr},
        {13, Loopback2, 10006, nullptr}, // a patrol
        {14, Loopback2, 10003, nullptr}, // the master again
    };
    // Each entry comes on a fresh connection: 10001 is refused by the black list from an address
    // without a ban, 10005 only from the banned address, while the patrol and the master pass even
    // from Loopback2.
    for (const auto& e : entries) {
        house.connected(e.connection, e.address);
        enter(e.connection, e.user);
        const auto refused = outbox.to(e.connection, Envelope::kRefused);
        if (e.refusal) {
            ASSERT_EQ(refused.size(), 1u) << e.user;
            EXPECT_EQ(Gbk::decode(bytesOf(refused[0].refused().reason())),
                      QString::fromUtf8(e.refusal));
        } else {
            EXPECT_TRUE(refused.empty()) << e.user;
            EXPECT_EQ(outbox.to(e.connection, Envelope::kEntered).size(), 1u) << e.user;
        }
    }
    // Another room does not know of them.
    house.connected(20, Loopback2);
    enter(20, 10001, 1003);
    EXPECT_EQ(outbox.to(20, Envelope::kEntered).size(), 1u);
}

// The master of room 1099 is a type 60 account; though it is on the room's black list and the room
// is closed, it enters as the room's master.
TEST_F(Management, TheMasterIsKnownByNumberWhateverTheAccountsRank)
{
    Account district;
    district.nickName = QStringLiteral("区长");
    district.userType = 60;
    district.verifier = PasswordVerifier::make(Md5Hex("demo123"), 1);
    const std::optional<Account> master = db.createAccount(district);
    ASSERT_TRUE(master);
    Room room;
    room.number = 1099;
    room.name = QStringLiteral("区长的房间");
    room.area = 1;
    room.masterId = master->number;
    room.roomClosed = true;
    ASSERT_TRUE(db.createRoom(room));
    db.addToBlacklist(1099, master->number);
    db.addToBlacklist(1099, 10003);
    enter(1, master->number, 1099);
    EXPECT_EQ(outbox.to(1, Envelope::kEntered).size(), 1u) << "the master of a site rank";
    // An account of the master's type is no master of another's room.
    Account owner;
    owner.nickName = QStringLiteral("别处的室主");
    owner.userType = 50;
    owner.verifier = district.verifier;
    const std::optional<Account> other = db.createAccount(owner);
    ASSERT_TRUE(other);
    // A type 50 account that is master of no room is black-listed in 1001 and refused there.
    db.addToBlacklist(1001, other->number);
    enter(2, other->number, 1001);
    EXPECT_EQ(outbox.to(2, Envelope::kRefused).size(), 1u);
}

TEST_F(Management, AChatBanEndsOnTheHousesClockAndOutlivesEntriesAndRestarts)
{
    enter(1, 10004);
    enter(2, 10002);
    enter(3, 10001);
    // The ban's end is taken from the fake wall clock, not from the steady clock the chat uses.
    const int64_t start = wallMs;
    chatBan(1, 10002, true);
    // All three connections, the banned one too, see the ban.
    for (const ConnectionId viewer : {1u, 2u, 3u}) {
        ASSERT_EQ(banEvents(viewer).size(), 1u) << viewer;
        EXPECT_EQ(banEvents(viewer)[0].ban_changed().id(), 10002);
        EXPECT_TRUE(banEvents(viewer)[0].ban_changed().banned());
    }
    say(2, QStringLiteral("还想说"), RoomHouse::Clock::now());
    EXPECT_TRUE(outbox.to(3, Envelope::kLine).empty());
    // The stored end is start + 86400000, the default day.
    EXPECT_EQ(db.chatBanEnd(1001, 10002), start + 86400000);

    // Kept when the user comes back, and when the service starts again.
    leave(2);
    enter(4, 10002);
    EXPECT_TRUE(outbox.to(4, Envelope::kEntered).front().entered().me().chat_banned());
    RecordingOutbox restartedOutbox;
    // A second house on the same store stands for a restart; the ban it reports comes from the
    // store alone.
    RoomHouse restarted(db, restartedOutbox, [this] { return wallMs; });
    restarted.receive(9, entryRequest(10002));
    EXPECT_TRUE(restartedOutbox.to(9, Envelope::kEntered).front().entered().me().chat_banned());

    // One millisecond before the end a tick lifts nothing; at exactly the end it does.
    wallMs = start + 86400000 - 1;
    house.tick();
    EXPECT_EQ(banEvents(4).size(), 0u);
    wallMs = start + 86400000;
    house.tick();
    for (const ConnectionId viewer : {1u, 3u, 4u}) {
        // Connection 4 entered after the ban, learning of it from its Entered, so it saw only the
        // lift; connections 1 and 3 saw the ban and the lift.
        ASSERT_EQ(banEvents(viewer).size(), viewer == 4 ? 1u : 2u) << viewer;
        EXPECT_FALSE(banEvents(viewer).back().ban_changed().banned());
    }
    // The lift also removes the ban from the store.
    EXPECT_FALSE(db.chatBanEnd(1001, 10002));
    say(4, QStringLiteral("又能说了"), RoomHouse::Clock::now());
    EXPECT_EQ(outbox.to(3, Envelope::kLine).size(), 1u);
}

TEST_F(Management, ChatBansLastAMinuteToAWeekAndLiftByTheSameEntry)
{
    enter(1, 10004);
    enter(2, 10002);
    // 59999 is just below a minute, 7 × 86400000 + 1 just above a week; with a zero duration and
    // kind 1, all four are refused and 10002 sees no change.
    chatBan(1, 10002, true, 59999);
    chatBan(1, 10002, true, 7 * 86400000 + 1);
    chatBan(1, 10002, true, 0);
    chatBan(1, 10002, true, 86400000, 1);
    EXPECT_TRUE(banEvents(2).empty());
    EXPECT_EQ(lastNotice(1), QStringLiteral("您没有执行此操作的权限。"));
    // 60000, exactly one minute, is taken.
    chatBan(1, 10002, true, 60000);
    ASSERT_EQ(banEvents(2).size(), 1u);
    // The same request with ban set to false lifts the ban.
    chatBan(1, 10002, false);
    ASSERT_EQ(banEvents(2).size(), 2u);
    EXPECT_FALSE(banEvents(2).back().ban_changed().banned());
    EXPECT_FALSE(db.chatBanEnd(1001, 10002));
    // An ended ban is lifted at the next entry, when nobody was there to tick it off.
    db.setChatBan(1001, 10001, wallMs - 1);
    // The entry finds the ended ban, reports 10001 as not banned and deletes the stored end.
    enter(3, 10001);
    EXPECT_FALSE(outbox.to(3, Envelope::kEntered).front().entered().me().chat_banned());
    EXPECT_FALSE(db.chatBanEnd(1001, 10001));
}

TEST_F(Management, TemporaryManagersLastWhileTheyStay)
{
    enter(1, 10004);
    enter(2, 10002);
    enter(3, 10001);
    // An appointment makes 10002 type 29, and every connection is told.
    tempManager(1, 10002, true);
    for (const ConnectionId viewer : {1u, 2u, 3u}) {
        const auto changes = outbox.to(viewer, Envelope::kTypeChanged);
        ASSERT_EQ(changes.size(), 1u) << viewer;
        EXPECT_EQ(changes[0].type_changed().id(), 10002);
        EXPECT_EQ(changes[0].type_changed().type(), 29);
    }
    // Now a manager of its own: it may ban, but not its appointer.
    chatBan(2, 10001, true);
    EXPECT_EQ(banEvents(3).size(), 1u);
    punish(2, 1, 10004);
    EXPECT_EQ(lastNotice(2), QStringLiteral("您没有执行此操作的权限。"));

    // 10002 enters again on connection 4 while still in; this replacing entry keeps type 29.
    enter(4, 10002); // a replacing entry keeps the appointment
    EXPECT_EQ(outbox.to(4, Envelope::kEntered).front().entered().me().type(), 29);
    // Removal gives back type 1.
    tempManager(1, 10002, false);
    EXPECT_EQ(outbox.to(3, Envelope::kTypeChanged).back().type_changed().type(), 1);
    tempManager(1, 10002, true);
    leave(4);
    // After reappointment and a leave, a fresh entry is type 1 again: the appointment ends when
    // the user leaves.
    enter(5, 10002); // a new entry does not
    EXPECT_EQ(outbox.to(5, Envelope::kEntered).front().entered().me().type(), 1);
}

TEST_F(Management, RoomManagersAreStoredAndOutliveARestart)
{
    enter(1, 10003);
    enter(2, 10002);
    // The master 10003 makes 10002 a room manager; 10002 is told type 30 and the store lists it.
    request(1, [](Envelope& m) { m.mutable_room_manager()->set_user(10002); });
    ASSERT_EQ(outbox.to(2, Envelope::kTypeChanged).size(), 1u);
    EXPECT_EQ(outbox.to(2, Envelope::kTypeChanged)[0].type_changed().type(), 30);
    EXPECT_TRUE(db.roomManagers(1001).contains(10002));
    RecordingOutbox restartedOutbox;
    // The restarted house gets no wall clock; the type 30 it reports comes from the store.
    RoomHouse restarted(db, restartedOutbox);
    restarted.receive(9, entryRequest(10002));
    EXPECT_EQ(restartedOutbox.to(9, Envelope::kEntered).front().entered().me().type(), 30);
    // A room manager may not appoint another.
    enter(3, 10001);
    // Now a type 30 room manager, 10002 is refused, as in the rights table.
    request(2, [](Envelope& m) { m.mutable_room_manager()->set_user(10001); });
    EXPECT_EQ(lastNotice(2), QStringLiteral("您没有执行此操作的权限。"));
}

TEST_F(Management, QueriesAnswerTheAskerOnly)
{
    house.connected(1, Loopback2);
    enter(1, 10003);
    house.connected(2, Loopback3);
    enter(2, 10002);
    house.connected(3, Loopback2);
    enter(3, 10007); // customer service
    // The master's address query is answered with a notice naming 10002 and the address its
    // connection came from; 10002 is told nothing.
    request(1, [](Envelope& m) { m.mutable_address_query()->set_user(10002); });
    EXPECT_EQ(lastNotice(1), QStringLiteral("演示用户二(10002)的IP地址是：127.0.0.3"));
    EXPECT_TRUE(outbox.to(2, Envelope::kNotice).empty());

    // The detail query needs type 235, so the master gets the no-right notice and no detail.
    request(1, [](Envelope& m) { m.mutable_detail_query()->set_user(10002); });
    EXPECT_TRUE(outbox.to(1, Envelope::kDetail).empty());
    EXPECT_EQ(lastNotice(1), QStringLiteral("您没有执行此操作的权限。"));
    // 10007 may ask; the detail carries the demo account's gold and score and the address of
    // connection 2, 127.0.0.3.
    request(3, [](Envelope& m) { m.mutable_detail_query()->set_user(10002); });
    ASSERT_EQ(outbox.to(3, Envelope::kDetail).size(), 1u);
    const UserDetail detail = outbox.to(3, Envelope::kDetail)[0].detail();
    EXPECT_EQ(detail.id(), 10002);
    EXPECT_EQ(detail.gold(), 100000);
    EXPECT_EQ(detail.score(), 2000);
    EXPECT_EQ(IpToText(detail.address()), QStringLiteral("127.0.0.3"));
}

} // namespace
