// The room service's rules without a network: chat texts, room ranks, the
// room house's answers through a recording outbox, and the room managers
// the store keeps.

#include "ChatTextRules.h"
#include "DemoData.h"
#include "Digest.h"
#include "Gbk.h"
#include "PasswordVerifier.h"
#include "RoomHouseFixture.h"
#include "Store.h"

#include <QFile>

#include <algorithm>

#include <gtest/gtest.h>

using namespace RoomProtocol;
using RoomHouseTesting::House;

namespace {

// One row of the classification table: a raw UTF-8 chat text and the form ClassifyChatText has to
// give it.
struct ChatCase
{
    const char* text;
    ChatTextForm form;
};

// A value-parameterised fixture with no state of its own, so each ChatCase listed in the Rules
// instantiation runs AreClassified once.
class ChatTexts : public ::testing::TestWithParam<ChatCase>
{
};

TEST_P(ChatTexts, AreClassified)
{
    // The row is read as UTF-8 into a QString first, so the rules see the CJK font names and body
    // characters as characters rather than bytes. Streaming the text names the failing row in the
    // test output.
    EXPECT_EQ(ClassifyChatText(QString::fromUtf8(GetParam().text)), GetParam().form)
        << GetParam().text;
}

// Per the rows, Chat is one FONT wrapper whose style holds font and colour parts and whose body is
// plain or entity-escaped text. ColourWord is the backslash word followed only by digits. Refused
// covers an entity in the family name, an empty or blank body, an image tag, trailing markup, a
// second FONT, a url or colour-name style, an extra attribute, a bare ampersand, a line break and
// an extra property after the family.
INSTANTIATE_TEST_SUITE_P(
    Rules, ChatTexts,
    ::testing::Values(
        // What the editor writes.
        ChatCase{"<FONT STYLE=\"font:10pt 宋体; color:#000000\">你好</FONT>", ChatTextForm::Chat},
        ChatCase{
            "<FONT STYLE=\"font:bold italic 12pt Arial; color=#ff00aa; text-decoration:underline\">"
            "a &amp; b &lt;i&gt; &#20320; \\e105\\E101</FONT>",
            ChatTextForm::Chat},
        // Any family the font box offers.
        ChatCase{"<FONT STYLE=\"font:9pt Font Awesome 5 Free (Solid); color:#000000\">a</FONT>",
                 ChatTextForm::Chat},
        ChatCase{"<FONT STYLE=\"font:9pt ＭＳ ゴシック; color:#000000\">a</FONT>",
                 ChatTextForm::Chat},
        ChatCase{"<FONT STYLE=\"font:9pt a&amp;b\">a</FONT>", ChatTextForm::Refused},
        ChatCase{"\\ColorWord7", ChatTextForm::ColourWord},
        ChatCase{"\\ColorWord123", ChatTextForm::ColourWord},
        // Anything else.
        ChatCase{"\\ColorWord", ChatTextForm::Refused},
        ChatCase{"\\ColorWord7x", ChatTextForm::Refused}, ChatCase{"你好", ChatTextForm::Refused},
        ChatCase{"<FONT STYLE=\"color:#000000\"></FONT>", ChatTextForm::Refused},
        ChatCase{"<FONT STYLE=\"color:#000000\">   </FONT>", ChatTextForm::Refused},
        ChatCase{"<FONT STYLE=\"color:#000000\"><img src=\"http://h/x.png\"></FONT>",
                 ChatTextForm::Refused},
        ChatCase{"<FONT STYLE=\"color:#000000\">a</FONT><script>x</script>", ChatTextForm::Refused},
        ChatCase{"<FONT STYLE=\"color:#000000\">a</FONT><FONT STYLE=\"color:#000000\">b</FONT>",
                 ChatTextForm::Refused},
        ChatCase{"<FONT STYLE=\"background:url(http://h/x)\">a</FONT>", ChatTextForm::Refused},
        ChatCase{"<FONT STYLE=\"color:red\">a</FONT>", ChatTextForm::Refused},
        ChatCase{"<FONT STYLE=\"color:#000000\" onclick=\"x\">a</FONT>", ChatTextForm::Refused},
        ChatCase{"<FONT STYLE=\"color:#000000\">a & b</FONT>", ChatTextForm::Refused},
        ChatCase{"<FONT STYLE=\"color:#000000\">a\r\nb</FONT>", ChatTextForm::Refused},
        ChatCase{"<FONT STYLE=\"font:10pt a;b:c\">a</FONT>", ChatTextForm::Refused}));

// Builds an Account with only the number and user type set, the two fields the RoomRank cases
// vary. Every other field keeps Account's default.
Account account(int32_t number, uint8_t type)
{
    Account a;
    a.number = number;
    a.userType = type;
    return a;
}

// Per the cases, type-1 accounts get 50 as the master, 49 as a vice owner, 30 from the managers
// list and 29 otherwise, all with the last argument true for the last two. A higher site type (25,
// 70, 255) is returned as it is, even for the master or a listed manager.
TEST(RoomRank, SiteRanksWinThenTheRoomsRoles)
{
    Room room;
    room.masterId = 10;
    // The vice owner sits in slot 2, which shows that any slot of viceOwners counts, not just the
    // first.
    room.viceOwners[2] = 11;
    const QList<int32_t> managers{12};
    EXPECT_EQ(RoomRank(account(10, 1), room, managers, false), 50);
    EXPECT_EQ(RoomRank(account(11, 1), room, managers, false), 49);
    EXPECT_EQ(RoomRank(account(12, 1), room, managers, true), 30);
    EXPECT_EQ(RoomRank(account(13, 1), room, managers, true), 29);
    EXPECT_EQ(RoomRank(account(13, 25), room, managers, false), 25);
    EXPECT_EQ(RoomRank(account(10, 70), room, managers, false), 70);
    EXPECT_EQ(RoomRank(account(12, 255), room, managers, false), 255);
    // An account numbered 0, checked against a default Room with no managers, must not be taken
    // for its master and keeps its type, 1.
    EXPECT_EQ(RoomRank(account(0, 1), Room{}, {}, false), 1) << "no master is nobody's rank";
}

TEST_F(House, EntrySequenceAndCounts)
{
    // The owner enters first, so connection 2's traffic below shows a newcomer joining an occupied
    // room.
    enter(1, 10003); // the owner
    enter(2, 10001);
    // Records first, then the users (the user included), then the room texts and the welcome.
    std::vector<Envelope::BodyCase> order;
    // Keeps only what connection 2 received, in send order, so the comparison checks the exact
    // sequence a newcomer sees.
    for (const auto& [connection, message] : outbox.sent) {
        if (connection == 2)
            order.push_back(message.body_case());
    }
    // The fourth kRoomText is the welcome, which the owner on connection 1 does not get, so
    // connection 1 counts three.
    const std::vector<Envelope::BodyCase> expected{Envelope::kEntered,  Envelope::kUsers,
                                                   Envelope::kRoomText, Envelope::kRoomText,
                                                   Envelope::kRoomText, Envelope::kRoomText};
    EXPECT_EQ(order, expected);
    // The newcomer's list already holds two users: the owner and the newcomer itself.
    EXPECT_EQ(outbox.to(2, Envelope::kUsers).front().users().users_size(), 2);
    EXPECT_EQ(outbox.to(2, Envelope::kRoomText).back().room_text().kind(), RoomText::WELCOME);
    EXPECT_EQ(outbox.to(1, Envelope::kUserEntered).front().user_entered().user().id(), 10001);
    EXPECT_EQ(outbox.to(1, Envelope::kRoomText).size(), 3u) << "no welcome for the owner";
    // onlineCounts is keyed by room number. After the last session leaves, the key disappears
    // rather than staying at zero.
    EXPECT_EQ(house.onlineCounts().value(1001), 2);

    // The owner leaving sends kUserLeft with its id to the session still inside.
    house.disconnected(1);
    EXPECT_EQ(outbox.to(2, Envelope::kUserLeft).front().user_left().id(), 10003);
    EXPECT_EQ(house.onlineCounts().value(1001), 1);
    house.disconnected(2);
    EXPECT_FALSE(house.onlineCounts().contains(1001));
}

TEST_F(House, UserRecordsCarryMicrophoneCameraChatBanAndSeal)
{
    enter(1, 10001);
    EXPECT_EQ(house.userState(10002), nullptr) << "not in a room";
    RoomHouse::UserState* state = house.userState(10001);
    ASSERT_NE(state, nullptr);
    *state = {2, true, true, 1005};
    enter(2, 10002);
    // The list sent to the second user must show the first user's changed state, not a fresh one.
    const auto users = outbox.to(2, Envelope::kUsers).front().users().users();
    const auto first = std::find_if(users.begin(), users.end(),
                                    [](const User& user) { return user.id() == 10001; });
    ASSERT_NE(first, users.end());
    EXPECT_EQ(first->mic_mode(), 2);
    EXPECT_TRUE(first->camera());
    EXPECT_TRUE(first->chat_banned());
    EXPECT_EQ(first->seal_key(), 1005);
    // Copies: the outbox hands out its messages by value.
    const User newcomer = outbox.to(1, Envelope::kUserEntered).front().user_entered().user();
    // The entry notice describes 10002, whose record is new, so its mic mode is 0 and it carries
    // no ban.
    EXPECT_EQ(newcomer.mic_mode(), 0);
    EXPECT_FALSE(newcomer.chat_banned());

    // Entering again does not lift a ban.
    enter(3, 10001);
    ASSERT_NE(house.userState(10001), nullptr);
    EXPECT_TRUE(house.userState(10001)->chatBanned);
    EXPECT_EQ(outbox.to(3, Envelope::kEntered).front().entered().me().seal_key(), 1005);
}

TEST_F(House, TheEntryTellsWhetherTheUserHasACamera)
{
    // Connection 1 enters with a camera and connection 2 without. The user numbers are 10001 +
    // connection, that is 10002 and 10003.
    for (const bool camera : {true, false}) {
        const ConnectionId connection = camera ? 1 : 2;
        // The lambda decodes the fixture's usual entry request into the message and then only
        // overrides the camera flag. Any difference from a normal entry therefore comes from that
        // flag.
        request(connection, [&](Envelope& message) {
            ASSERT_TRUE(decodeMessage(entryRequest(10001 + connection), &message));
            message.mutable_enter()->set_camera(camera);
        });
        ASSERT_NE(house.userState(10001 + connection), nullptr);
        EXPECT_EQ(house.userState(10001 + connection)->camera, camera);
        EXPECT_EQ(outbox.to(connection, Envelope::kEntered).front().entered().me().camera(),
                  camera);
    }
}

TEST_F(House, ABannedUserIsRefusedWhateverTheClientDoes)
{
    enter(1, 10001);
    enter(2, 10002);
    // The ban is set straight in the house's state, not sent by a client. The refusal therefore
    // comes from the server's own check.
    house.userState(10001)->chatBanned = true;
    say(1, QStringLiteral("还想说"), RoomHouse::Clock::now());
    EXPECT_TRUE(outbox.to(2, Envelope::kLine).empty());
    ASSERT_FALSE(outbox.to(1, Envelope::kNotice).empty());
    // The notice text is GBK bytes in a protobuf string. bytesOf and Gbk::decode turn it back into
    // a QString for the comparison.
    EXPECT_EQ(Gbk::decode(bytesOf(outbox.to(1, Envelope::kNotice).back().notice().text())),
              QStringLiteral("您在本房间被禁止发言，请联系房主或巡管申请解禁。"));
}

TEST_F(House, ShakesReachTheirTargetAtMostOnceInTenSeconds)
{
    enter(1, 10003); // the owner: rank 50
    enter(2, 10002);
    enter(3, 10001); // rank 1: may not shake
    // Each shake carries an explicit time, so the ten-second window is tested without waiting.
    const auto shake = [this](ConnectionId from, int32_t to, RoomHouse::Clock::time_point now) {
        Envelope message;
        message.mutable_shake()->set_to_user(to);
        house.receive(from, encodeMessage(message), now);
    };
    const auto start = RoomHouse::Clock::now();
    shake(1, 10002, start);
    ASSERT_EQ(outbox.to(2, Envelope::kShaken).size(), 1u);
    EXPECT_EQ(outbox.to(2, Envelope::kShaken).front().shaken().from().id(), 10003);
    shake(3, 10002, start);
    EXPECT_EQ(outbox.to(2, Envelope::kShaken).size(), 1u) << "no right to shake";
    // 9999 ms after the first accepted shake is refused, and exactly 10 s after it is let through,
    // so the window includes its tenth second as allowed.
    shake(1, 10002, start + std::chrono::milliseconds(9999));
    EXPECT_EQ(outbox.to(2, Envelope::kShaken).size(), 1u) << "too soon";
    shake(1, 10002, start + std::chrono::seconds(10));
    EXPECT_EQ(outbox.to(2, Envelope::kShaken).size(), 2u);
    // A target that is in no room gets the sender a notice instead of a kShaken.
    shake(1, 10099, start + std::chrono::seconds(30));
    EXPECT_EQ(Gbk::decode(bytesOf(outbox.to(1, Envelope::kNotice).back().notice().text())),
              QStringLiteral("对方不在房间中。"));
}

TEST_F(House, TheServiceThrowsTheDiceForVipsAndKeepsFavourites)
{
    enter(1, 10001); // a registered user
    enter(2, 10005); // a blue VIP
    Envelope dice;
    dice.mutable_dice()->set_value(1);
    // A dice from a registered user produces no dice line, not even for the VIP on connection 2.
    house.receive(1, encodeMessage(dice));
    EXPECT_TRUE(outbox.to(2, Envelope::kDiceLine).empty());
    enter(3, 10016); // a guest: level 1080 lies among the VIP levels but is none
    house.receive(3, encodeMessage(dice));
    EXPECT_TRUE(outbox.to(2, Envelope::kDiceLine).empty());
    // From the VIP, the line reaches every session including the thrower. Its points are checked
    // only to lie within 1..6, whatever value the client put in.
    house.receive(2, encodeMessage(dice));
    ASSERT_EQ(outbox.to(1, Envelope::kDiceLine).size(), 1u);
    ASSERT_EQ(outbox.to(2, Envelope::kDiceLine).size(), 1u) << "the thrower sees it too";
    ASSERT_EQ(outbox.to(3, Envelope::kDiceLine).size(), 1u);
    const DiceLine line = outbox.to(1, Envelope::kDiceLine).front().dice_line();
    EXPECT_EQ(line.from().id(), 10005);
    EXPECT_GE(line.points(), 1);
    EXPECT_LE(line.points(), 6);

    Envelope favourite;
    favourite.mutable_favourite();
    house.receive(1, encodeMessage(favourite));
    // The favourite is sent twice, yet the store holds room 1001 once, so a repeat adds no
    // duplicate.
    house.receive(1, encodeMessage(favourite));
    EXPECT_EQ(db.favourites(10001), QList<int32_t>{1001});
}

TEST_F(House, ManagersAndHiddenEntries)
{
    enter(1, 10004); // room manager of 1001
    // The manager's own entry record carries type 30, its room rank.
    EXPECT_EQ(outbox.to(1, Envelope::kEntered).front().entered().me().type(), 30);
    // The fourth argument of enter asks for a hidden entry.
    enter(2, 10001, 1001, true); // may not hide: enters visibly
    EXPECT_FALSE(outbox.to(2, Envelope::kEntered).front().entered().me().hidden());
    enter(3, 10006, 1001, true);
    EXPECT_TRUE(outbox.to(3, Envelope::kEntered).front().entered().me().hidden());
    // Three users entered, but connection 1 was told of one newcomer and the room counts two: the
    // hidden entry of 10006 is neither announced nor counted.
    EXPECT_TRUE(outbox.to(1, Envelope::kUserEntered).size() == 1u) << "only the visible user";
    EXPECT_EQ(house.onlineCounts().value(1001), 2);
}

TEST_F(House, TheRightToHideIsTheAccountsNotTheRoomRank)
{
    // A type-10 account of level 1050 may hide anywhere, also where it is a room manager.
    Account vip;
    vip.nickName = QStringLiteral("紫钻管理");
    vip.userType = 10;
    vip.userLevel = 1050;
    vip.verifier = PasswordVerifier::make(Md5Hex("demo123"), 1);
    // createAccount yields the stored account, whose assigned number is then made a manager of
    // room 1001.
    const auto stored = db.createAccount(vip);
    ASSERT_TRUE(stored);
    ASSERT_TRUE(db.addRoomManager(1001, stored->number));
    struct Case
    {
        int32_t user;
        bool hidden;
    };
    // The owner (rank 50 in the room, type 1) may not hide; the patrol may.
    const Case cases[] = {{stored->number, true}, {10003, false}, {10006, true}, {10004, false}};
    // Each case uses its own connection, so outbox.to finds that case's entry and no earlier one.
    ConnectionId connection = 1;
    for (const Case& c : cases) {
        enter(connection, c.user, 1001, true);
        EXPECT_EQ(outbox.to(connection, Envelope::kEntered).front().entered().me().hidden(),
                  c.hidden)
            << c.user;
        ++connection;
    }
}

TEST_F(House, FloodLimitSlides)
{
    enter(1, 10001);
    enter(2, 10002);
    const auto start = RoomHouse::Clock::now();
    // FloodLines + 2 lines all at the same instant: FloodLines are relayed, and each of the two
    // extra lines earns the sender a notice.
    for (int i = 0; i < RoomHouse::FloodLines + 2; ++i)
        say(1, QString::number(i), start);
    EXPECT_EQ(outbox.to(2, Envelope::kLine).size(), size_t(RoomHouse::FloodLines));
    EXPECT_EQ(outbox.to(1, Envelope::kNotice).size(), 2u);
    // A line at exactly start + FloodWindow is relayed again, so the lines sent at start no longer
    // count against it.
    say(1, QStringLiteral("later"), start + RoomHouse::FloodWindow);
    EXPECT_EQ(outbox.to(2, Envelope::kLine).size(), size_t(RoomHouse::FloodLines) + 1);
}

TEST_F(House, MalformedMessagesAreCountedAndDropped)
{
    const QByteArray inputs[] = {QByteArray(), QByteArray("\xff\xff\xff", 3),
                                 QByteArray("\x0a\x7f", 2),  // an enter claiming 127 bytes
                                 QByteArray("\x08\x01", 2)}; // no body
    // Connection 7 never entered. Each input is counted once as malformed, and none draws any
    // reply.
    for (const QByteArray& input : inputs)
        house.receive(7, input);
    EXPECT_EQ(house.malformedCount(), std::size(inputs));
    EXPECT_TRUE(outbox.sent.empty());
}

TEST(UserListParts, StayUnderTheLimitAndKeepEveryUser)
{
    // 600 users with 30-byte nicks and large type and level values make the encoded list far too
    // big for one part.
    std::vector<User> users(600);
    for (size_t i = 0; i < users.size(); ++i) {
        users[i].set_id(static_cast<int32_t>(100000 + i));
        users[i].set_nick(std::string(30, 'n'));
        users[i].set_type(255);
        users[i].set_level(1096);
    }
    const std::vector<Envelope> parts = splitUserList(users);
    EXPECT_GT(parts.size(), 2u);
    size_t total = 0;
    for (const Envelope& part : parts) {
        // Each encoded part, plus one more byte, must still fit within UserListPartLimit.
        EXPECT_LE(encodeMessage(part).size() + 1, UserListPartLimit);
        total += static_cast<size_t>(part.users().users_size());
    }
    EXPECT_EQ(total, users.size());
    // The input's last user, 100599, ends the last part, so the split keeps the users in order up
    // to the end.
    EXPECT_EQ(parts.back().users().users().rbegin()->id(), 100599);
    EXPECT_EQ(splitUserList({}).size(), 1u) << "an empty room still gets its list";
}

// A session's messages of a turn: alone as they are, together in bundles
// under the limit, every message once and in its order.
TEST(Bundles, CarryEveryMessageInOrderUnderTheLimit)
{
    // Builds one encoded notice of the given text length. The letter changes with i, so
    // neighbouring messages differ and a reordering would show.
    const auto line = [](int i, size_t bytes) {
        Envelope message;
        message.mutable_notice()->set_text(std::string(bytes, char('a' + i % 26)));
        return encodeMessage(message);
    };
    EXPECT_TRUE(bundleMessages({}).empty());
    const std::vector<QByteArray> one{line(0, 10)};
    EXPECT_EQ(bundleMessages(one), one) << "a message alone goes as it is";

    std::vector<QByteArray> many;
    for (int i = 0; i < 300; ++i)
        many.push_back(line(i, i == 150 ? 9000 : 60)); // one too large to share
    const std::vector<QByteArray> packets = bundleMessages(many);
    std::vector<QByteArray> carried;
    for (const QByteArray& packet : packets) {
        Envelope envelope;
        ASSERT_TRUE(decodeMessage(packet, &envelope));
        // A packet that is not a bundle is a message passed through as it was, so its bytes are
        // compared directly.
        if (!envelope.has_bundle()) {
            carried.push_back(packet);
            continue;
        }
        EXPECT_LE(static_cast<size_t>(packet.size()), BundleLimit);
        // A bundle holds more than one message; a single message is sent plain instead.
        EXPECT_GT(envelope.bundle().messages_size(), 1);
        for (const std::string& part : envelope.bundle().messages())
            carried.push_back(QByteArray::fromStdString(part));
    }
    // Unpacking everything gives back the input byte for byte and in order.
    EXPECT_EQ(carried, many);
    // Fewer than 10 packets for 300 messages shows the small ones are grouped rather than sent one
    // per packet.
    EXPECT_LT(packets.size(), 10u);
}

TEST_F(House, RoomManagersAreKept)
{
    EXPECT_EQ(db.roomManagers(1001), QList<int32_t>{10004});
    EXPECT_TRUE(db.addRoomManager(1001, 10005));
    // Adding a manager who is already listed still returns true and stores no second entry.
    EXPECT_TRUE(db.addRoomManager(1001, 10005));
    EXPECT_EQ(db.roomManagers(1001), (QList<int32_t>{10004, 10005}));
    // A room with no managers gives an empty list, not a failure.
    EXPECT_TRUE(db.roomManagers(1002).isEmpty());
}

} // namespace

namespace RoomHouseTesting {

// Rooms another process took over: their users are sent away to enter them
// where they are served now, and nobody enters them here any more.
TEST_F(House, ARoomServedNoMoreSendsItsUsersAway)
{
    enter(1, 10001, 1001);
    enter(2, 10002, 1003);
    // Only 1003 stays served, so the session in 1001 is dismissed with a GBK reason and closed,
    // while the one in 1003 stays.
    house.setServedRooms({1003});
    const auto dismissed = outbox.to(1, Envelope::kDismissed);
    ASSERT_EQ(dismissed.size(), 1u);
    EXPECT_EQ(Gbk::decode(bytesOf(dismissed[0].dismissed().reason())),
              QStringLiteral("该房间不在这台服务器上，请从大厅重新进入！"));
    EXPECT_EQ(outbox.closed, std::vector<ConnectionId>{1});
    EXPECT_TRUE(outbox.to(2, Envelope::kDismissed).empty()) << "1003 is still served here";
    // The count for 1001 reads 0 once its only session is sent away.
    EXPECT_EQ(house.onlineCounts().value(1001), 0);
    // Entries into the room no longer served are refused, while 1003 still admits newcomers.
    enter(3, 10004, 1001);
    EXPECT_EQ(outbox.to(3, Envelope::kRefused).size(), 1u);
    enter(4, 10005, 1003);
    EXPECT_EQ(outbox.to(4, Envelope::kEntered).size(), 1u);
}

} // namespace RoomHouseTesting
