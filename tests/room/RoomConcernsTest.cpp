// The room's concerns without a window: the sink typing the engine's events,
// the connection's entering, reconnecting and closing rules, the text and
// hidden-user rules, gifts, microphones and the shake.

#include "Gbk.h"
#include "GiftReport.h"
#include "MockEngine.h"
#include "ProcessValues.h"
#include "RoomActions.h"
#include "RoomChat.h"
#include "RoomConnection.h"
#include "RoomGifts.h"
#include "RoomMics.h"
#include "RoomNotices.h"
#include "RoomSeals.h"
#include "RoomSink.h"
#include "RoomUsers.h"
#include "SendGate.h"
#include "ShakeMotion.h"
#include "TGiftInfoManager.h"
#include "TestSupport.h"
#include "TfrmMyGift.h"

#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <QTabWidget>
#include <QTreeWidget>
#include <cstring>

#include <gtest/gtest.h>

using testing::_;
using testing::InSequence;
using testing::NiceMock;
using testing::StrEq;

namespace {

// One room's concerns around a sink, with mock engines behind the connection.
class Room : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Two engines are queued: the first goes to Create, and the second is handed out when a
        // lost link builds a fresh engine.
        MockEngine::next = {&engine, &replacement};
        ASSERT_TRUE(connection.Create(&sink));
    }
    void TearDown() override { MockEngine::next.clear(); }

    // The nickname is encoded in GBK and the hidden flag is passed as 1 or 0; the other arguments
    // are fixed values shared by every entry.
    void enterUser(int32_t uid, const char* nick, int16_t type, int16_t level, bool hidden)
    {
        sink.OnUserEnter(uid, Gbk::encode(QString::fromUtf8(nick)).constData(), 1, type, level, 0,
                         0, 0, hidden ? 1 : 0, 0, 0);
    }

    NiceMock<MockEngine> engine;
    NiceMock<MockEngine> replacement;
    QStringList filterWords{QStringLiteral("坏话")};
    QList<int> masked;
    SealCatalogue seals;
    ImageList sealPictures{45, 22};
    RoomConnection connection{&MockEngine::factory};
    RoomUsers users{seals, sealPictures};
    // The chat asks this list whether a category is masked, so a test can change masking by
    // assigning to masked.
    RoomChat chat{filterWords, [this](int category) { return masked.contains(category); }};
    RoomMics mics;
    RoomGifts gifts;
    RoomNotices notices;
    // The sink forwards each engine event to the concern that owns it.
    RoomSink sink{{connection, users, chat, mics, gifts, notices}};
};

// InSequence requires the server list to be cleared, each server added in the order given, and
// then the room entered with the GBK password, the digest, the port, the hidden flag and the entry
// count of 3.
TEST_F(Room, ConnectsToEveryServerInOrderWithTheLogin)
{
    connection.AddRoomServer(0x0100007Fu);
    connection.AddRoomServer(0xFFFFFFFEu); // above 2^31: read back as unsigned
    TRoomLoginInfo login;
    login.RoomID = 1001;
    login.UserID = 10001;
    login.RoomPassword = QStringLiteral("密码");
    login.PasswordDigest = QStringLiteral("0123456789abcdef0123456789abcdef");
    login.Port = 54875;
    login.Hidden = 1;
    ProcessValues::roomEntryCount = 3;
    {
        InSequence order;
        EXPECT_CALL(engine, ClearServers());
        EXPECT_CALL(engine, AddServer(0x0100007Fu));
        EXPECT_CALL(engine, AddServer(0xFFFFFFFEu));
        EXPECT_CALL(engine,
                    EnterRoom(1001, 10001, StrEq(Gbk::encode(login.RoomPassword).constData()),
                              StrEq("0123456789abcdef0123456789abcdef"), 54875, 1, 3, 0));
    }
    QSignalSpy hints(&connection, &RoomConnection::hint);
    // Entering emits one connecting hint before the engine is asked to enter.
    connection.SetLoginAndEnter(login);
    ASSERT_EQ(hints.size(), 1);
    EXPECT_EQ(hints[0][0].toString(), QStringLiteral("正在连接房间服务器..."));
}

TEST_F(Room, EnteringCountsTheEntryAndReportsTheRoom)
{
    ProcessValues::roomEntryCount = 0;
    engine.myInfo.UserID = 10001;
    engine.settings.MasterID = 10004;
    QSignalSpy entered(&connection, &RoomConnection::entered);
    QSignalSpy balances(&gifts, &RoomGifts::balancesChanged);
    // OnRoomEntered carries the GBK room name, the room 1001, gold 500, score 70 and user type 50;
    // it also raises the entry count from 0 to 1.
    sink.OnRoomEntered(Gbk::encode(QStringLiteral("演示房间")).constData(), 0, 1001, 500, 70, 50,
                       0);
    ASSERT_EQ(entered.size(), 1);
    const auto entry = entered[0][0].value<RoomEntered>();
    EXPECT_EQ(entry.roomName, QStringLiteral("演示房间"));
    EXPECT_EQ(entry.room, 1001);
    EXPECT_EQ(entry.userType, 50);
    EXPECT_EQ(ProcessValues::roomEntryCount, 1);
    // The own id is read from the engine's own record and the owner from the room settings'
    // MasterID.
    EXPECT_EQ(users.ownId(), 10001);
    EXPECT_EQ(users.roomOwnerId(), 10004);
    ASSERT_EQ(balances.size(), 1);
    EXPECT_EQ(gifts.gold(), 500);
    EXPECT_EQ(gifts.score(), 70);
}

// Outside a reconnection, a failure is reported with its decoded text; during one, failures are
// kept quiet while the timer retries.
TEST_F(Room, AFailedEntryIsReportedOnlyOutsideAReconnection)
{
    QSignalSpy refused(&connection, &RoomConnection::enterRefused);
    QSignalSpy messages(&connection, &RoomConnection::systemMessage);
    sink.OnEnterFailed(Gbk::encode(QStringLiteral("房间密码错误")).constData());
    ASSERT_EQ(refused.size(), 1);
    EXPECT_EQ(refused[0][0].toString(), QStringLiteral("房间密码错误"));

    // A lost link: a fresh engine on the same sink, the timer on. The old
    // engine is shut down once its own call has returned, not inside it.
    bool shutDown = false;
    EXPECT_CALL(engine, Shutdown()).WillOnce([&shutDown] { shutDown = true; });
    // The fresh engine must receive the same sink the first one had.
    EXPECT_CALL(replacement, SetViewSink(_)).WillOnce([this](IClientViewSink** variable) {
        EXPECT_EQ(*variable, &sink);
    });
    // A second argument of 1 marks the disconnection as a lost link to reconnect from, unlike the
    // 0 of the dismissal test.
    sink.OnDisconnected(Gbk::encode(QStringLiteral("与房间服务器的连接断开了")).constData(), 1);
    EXPECT_FALSE(shutDown);
    // Processing events lets the deferred shutdown of the old engine run.
    QCoreApplication::processEvents();
    EXPECT_TRUE(shutDown);
    EXPECT_TRUE(connection.reconnecting());
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0][0].toString(), QStringLiteral("与房间服务器的连接断开了"));

    sink.OnEnterFailed("refused");
    EXPECT_EQ(refused.size(), 1) << "nothing shown while reconnecting";
    EXPECT_TRUE(connection.reconnecting()) << "the timer keeps trying";
}

// The session's digest is used instead of the login's. A refusal while a digest is pending is
// retried once with it, and the pending one replaces the session's only when an entry succeeds or
// the save is confirmed.
TEST_F(Room, ASavedPasswordCountsOnceConfirmedAndARefusedEntryTriesItOnce)
{
    const auto digest = std::make_shared<SessionDigest>(QStringLiteral("old"));
    connection.UseSessionDigest(digest);
    TRoomLoginInfo login;
    login.RoomID = 1001;
    login.UserID = 10001;
    login.PasswordDigest = QStringLiteral("the login's own, not used");
    QSignalSpy refused(&connection, &RoomConnection::enterRefused);
    // Each phase expects exactly one EnterRoom with the given digest, and
    // VerifyAndClearExpectations checks and clears that count before the next phase.
    const auto enters = [this](const char* with) {
        EXPECT_CALL(engine, EnterRoom(1001, 10001, _, StrEq(with), _, _, _, _)).Times(1);
    };

    enters("old");
    connection.SetLoginAndEnter(login);
    testing::Mock::VerifyAndClearExpectations(&engine);

    // The save's answer lost: the next entry is refused with the old digest
    // and tried once with the pending one, which then becomes the session's.
    connection.KeepPendingDigest(QStringLiteral("new"));
    enters("new");
    sink.OnEnterFailed("refused");
    // The retry with the pending digest is posted, so it happens only once events are processed,
    // and the refusal is not reported.
    QCoreApplication::processEvents();
    testing::Mock::VerifyAndClearExpectations(&engine);
    EXPECT_TRUE(refused.isEmpty());
    sink.OnRoomEntered("room", 0, 1001, 0, 0, 1, 0);
    EXPECT_EQ(digest->current(), "new");

    // Refused with both: reported, and the session keeps its digest.
    connection.KeepPendingDigest(QStringLiteral("newer"));
    enters("newer");
    sink.OnEnterFailed("refused");
    QCoreApplication::processEvents();
    // This is the refusal of the retry; it is dropped, so only the first refusal text is reported.
    sink.OnEnterFailed("refused again");
    ASSERT_EQ(refused.size(), 1);
    EXPECT_EQ(refused[0][0].toString(), "refused") << "the first refusal counts";
    EXPECT_EQ(digest->current(), "new");
    testing::Mock::VerifyAndClearExpectations(&engine);

    // A room that is closing does not try the pending digest.
    connection.KeepPendingDigest(QStringLiteral("unsent"));
    // While closing, a refusal is reported at once and no EnterRoom is expected, because the
    // pending digest is not tried.
    ASSERT_TRUE(connection.BeginClose());
    sink.OnEnterFailed("refused");
    QCoreApplication::processEvents();
    EXPECT_EQ(refused.size(), 2);
    testing::Mock::VerifyAndClearExpectations(&engine);

    // The answer arrives: the pending digest is the session's for every reader.
    connection.KeepPendingDigest(QStringLiteral("newest"));
    connection.ConfirmPendingDigest();
    EXPECT_EQ(digest->current(), "newest");
    enters("newest");
    // Connect now enters with the confirmed digest.
    connection.Connect();
}

TEST_F(Room, TheReconnectionTimerEntersAgainUntilTheRoomIsEntered)
{
    EXPECT_EQ(connection.reconnectInterval(), RoomConnection::DefaultReconnectMs);
    // Three servers give 24000 ms, so the setter keeps the value given and ReconnectMsPerServer is
    // 8000.
    connection.setReconnectInterval(3 * RoomConnection::ReconnectMsPerServer);
    EXPECT_EQ(connection.reconnectInterval(), 24000);

    connection.setReconnectInterval(20);
    sink.OnDisconnected("lost", 1);
    // The spy is made after the disconnection, so it counts only the messages of the timer's
    // retries.
    QSignalSpy messages(&connection, &RoomConnection::systemMessage);
    // After a lost link the timer enters through the replacement engine, and a 20 ms interval lets
    // at least two attempts happen within the wait.
    EXPECT_CALL(replacement, EnterRoom(_, _, _, _, _, _, _, _)).Times(testing::AtLeast(2));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return messages.size() >= 2; }, 5000));
    EXPECT_EQ(messages[0][0].toString(), QStringLiteral("正在重连服务器...."));
    sink.OnRoomEntered("room", 0, 1001, 0, 0, 1, 0);
    EXPECT_FALSE(connection.reconnecting());
}

// A disconnection with 0 during a reconnection is a dismissal: the room is left, the user list
// emptied, allMicsClosed emitted twice, and the reconnection timer stopped.
TEST_F(Room, ADismissalLeavesTheRoomAndEmptiesIt)
{
    enterUser(10002, "路人", 1, 1010, false);
    QSignalSpy dismissed(&connection, &RoomConnection::dismissed);
    QSignalSpy micsClosed(&mics, &RoomMics::allMicsClosed);
    EXPECT_CALL(engine, LeaveRoom());
    connection.setReconnectInterval(20);
    sink.OnDisconnected("lost", 1); // reconnecting when the dismissal comes
    sink.OnDisconnected(Gbk::encode(QStringLiteral("您的帐号在别处进入了房间")).constData(), 0);
    ASSERT_EQ(dismissed.size(), 1);
    EXPECT_EQ(dismissed[0][0].toString(), QStringLiteral("您的帐号在别处进入了房间"));
    EXPECT_TRUE(users.users().empty());
    EXPECT_EQ(micsClosed.size(), 2);
    EXPECT_FALSE(connection.reconnecting()) << "the timer stops with the dismissal";
}

TEST_F(Room, ClosingTwiceLeavesTheRoomOnce)
{
    // BeginClose returns true only the first time, and only that call leaves the room.
    EXPECT_CALL(engine, LeaveRoom()).Times(1);
    EXPECT_TRUE(connection.BeginClose());
    EXPECT_FALSE(connection.BeginClose());
    EXPECT_TRUE(connection.closing());
}

struct HiddenCase
{
    int hiddenType;
    int viewerType;
    int viewerLevel;
    bool listed;
};

class HiddenUsers : public Room, public ::testing::WithParamInterface<HiddenCase>
{
};

// Per the table: a hidden type 235 is seen by types 70, 235 and 255 but not by 50 or by type 1 at
// level 1090. A hidden type 30 is seen by type 50 and by type 1 at levels 1090 and 1096, but not
// at 1080 nor by type 49.
TEST_P(HiddenUsers, AreListedOnlyForTheRanksThatSeeThem)
{
    const HiddenCase c = GetParam();
    engine.myInfo.UserType = static_cast<int16_t>(c.viewerType);
    engine.myInfo.UserLevel = static_cast<int16_t>(c.viewerLevel);
    enterUser(10006, "巡管", static_cast<int16_t>(c.hiddenType), 1010, true);
    EXPECT_EQ(users.FindUser(10006) != nullptr, c.listed);
}

INSTANTIATE_TEST_SUITE_P(
    Room, HiddenUsers,
    ::testing::Values(HiddenCase{235, 70, 1010, true}, HiddenCase{235, 235, 1010, true},
                      HiddenCase{235, 255, 1010, true}, HiddenCase{235, 50, 1010, false},
                      HiddenCase{235, 1, 1090, false}, HiddenCase{30, 50, 1010, true},
                      HiddenCase{30, 1, 1090, true}, HiddenCase{30, 1, 1096, true},
                      HiddenCase{30, 1, 1080, false}, HiddenCase{30, 49, 1010, false}));

// The own row is listed even when the own type would not see hidden users, while another hidden
// user stays unlisted.
TEST_F(Room, TheOwnRowIsListedEvenWhenEnteredHiddenWithoutTheRightToSeeHidden)
{
    engine.myInfo.UserID = 10015;
    engine.myInfo.UserType = 80; // operations enter hidden and see no hidden users
    users.SetOwner(10015, 10003);
    enterUser(10015, "运营", 80, 100, true);
    EXPECT_NE(users.FindUser(10015), nullptr);
    enterUser(10006, "巡管", 70, 100, true);
    EXPECT_EQ(users.FindUser(10006), nullptr);
}

TEST_F(Room, ANicknameInASystemMessageIsText)
{
    QSignalSpy privateLines(&chat, &RoomChat::privateHtml);
    // The nickname bytes are escaped before going into the system line, so markup shows as text.
    sink.OnPrivateMicCut(10002, "<b>x</b>");
    ASSERT_EQ(privateLines.size(), 1);
    const QString line = privateLines[0][0].toString();
    EXPECT_TRUE(line.contains(QStringLiteral("&lt;b&gt;x&lt;/b&gt;(10002)"))) << line.toStdString();
    EXPECT_FALSE(line.contains(QStringLiteral("<b>")));
}

TEST_F(Room, AVisibleEntryIsListedForEveryone)
{
    engine.myInfo.UserType = 1;
    enterUser(10003, "游客", 1, 1010, false);
    const TUserListItem* user = users.FindUser(10003);
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->NickName, QStringLiteral("游客"));
    // A SealImage of -1 means the row shows no seal.
    EXPECT_EQ(user->SealImage, -1);
}

// Events about a user who is not listed emit no move, repaint or counter signal, and leave the
// list unchanged.
TEST_F(Room, UserEventsAboutSomeoneNotListedChangeNothing)
{
    enterUser(10002, "路人", 100, 2010, false);
    QSignalSpy moved(&users, &RoomUsers::userMoved);
    QSignalSpy repainted(&users, &RoomUsers::userRepainted);
    QSignalSpy counted(&users, &RoomUsers::countersChanged);
    sink.OnUserTypeChanged(10099, 50);
    sink.OnChatBanChanged(10099, 0, 1);
    sink.OnSealChanged(10099, 1001);
    sink.OnMicModeChanged(10099, 0, 0, 0, 2);
    sink.OnUserLeave(10099);
    EXPECT_TRUE(moved.isEmpty());
    EXPECT_TRUE(repainted.isEmpty());
    EXPECT_TRUE(counted.isEmpty());
    ASSERT_EQ(users.users().size(), 1);

    // Titles: a type of 100 or 200 becomes level / 100.
    sink.OnTitlesReset();
    EXPECT_EQ(users.FindUser(10002)->UserType, 20);
    sink.OnUserLeave(10002);
    EXPECT_TRUE(users.users().empty());
}

struct TextCase
{
    const char* name;
    bool isPublic;
    int kind;
    QList<int> masked;
    RoutedText::View view;
    bool filtered;
};

class TextRule : public ::testing::TestWithParam<TextCase>
{
};

// A filter word is replaced by three asterisks, and every shown text ends in <BR>.
TEST_P(TextRule, FiltersAndMasksByKind)
{
    const TextCase c = GetParam();
    const QStringList words{QStringLiteral("坏话")};
    const RoutedText routed = RouteText(QStringLiteral("说坏话了"), c.isPublic, c.kind, words,
                                        [&c](int category) { return c.masked.contains(category); });
    EXPECT_EQ(routed.view, c.view);
    if (c.view != RoutedText::View::None) {
        EXPECT_EQ(routed.html,
                  c.filtered ? QStringLiteral("说***了<BR>") : QStringLiteral("说坏话了<BR>"));
    }
}

// In these cases a public kind k is masked by category k minus 1 and public kind 0 never is.
// Private kind 2 is masked by category 1 and private kind 1 by neither 0 nor 1. Only kind 0 skips
// the word filter.
INSTANTIATE_TEST_SUITE_P(
    Room, TextRule,
    ::testing::Values(
        TextCase{"kind0Unfiltered", false, 0, {}, RoutedText::View::Private, false},
        TextCase{"kind1Filtered", true, 1, {}, RoutedText::View::Public, true},
        TextCase{"publicChatMasked", true, 1, {0}, RoutedText::View::None, false},
        TextCase{"enterLeaveMasked", true, 3, {2}, RoutedText::View::None, false},
        TextCase{"giftsMasked", true, 4, {3}, RoutedText::View::None, false},
        TextCase{"otherMaskKeepsGifts", true, 4, {0, 1, 2}, RoutedText::View::Public, true},
        TextCase{"publicKind0NeverMasked", true, 0, {0, 1, 2, 3}, RoutedText::View::Public, false},
        TextCase{"privateChatMasked", false, 2, {1}, RoutedText::View::None, false},
        TextCase{"privateKind1NotMasked", false, 1, {0, 1}, RoutedText::View::Private, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Room, ShownTextsGoToTheirViewAndOnlyPrivateOnesAlert)
{
    QSignalSpy publicLines(&chat, &RoomChat::publicHtml);
    QSignalSpy privateLines(&chat, &RoomChat::privateHtml);
    // A public message goes to the public view, and a private one with kind 2 goes to the private
    // view with its alert flag set.
    sink.OnShowMessage(Gbk::encode(QStringLiteral("大家好")).constData(), 1, 1);
    sink.OnShowMessage("whisper", 0, 2);
    masked = {1};
    // With category 1 masked, the second private message of kind 2 is dropped.
    sink.OnShowMessage("masked whisper", 0, 2);
    // A chat-frame notice goes to the private view in the default font, without the alert.
    chat.ChatFrameNotice(QStringLiteral("照片"));
    ASSERT_EQ(publicLines.size(), 1);
    EXPECT_EQ(publicLines[0][0].toString(), QStringLiteral("大家好<BR>"));
    ASSERT_EQ(privateLines.size(), 2);
    EXPECT_EQ(privateLines[0][0].toString(), "whisper<BR>");
    EXPECT_TRUE(privateLines[0][1].toBool());
    EXPECT_TRUE(privateLines[1][0].toString().endsWith(QStringLiteral("照片</FONT><BR>")));
    EXPECT_FALSE(privateLines[1][1].toBool()) << "a chat-frame notice does not flash";
    EXPECT_EQ(sink.IsMasked(1), 1);
    EXPECT_EQ(sink.IsMasked(0), 0);
    // The engine's category is read by its low seven bits.
    EXPECT_EQ(sink.IsMasked(0x81), 1);
    EXPECT_EQ(sink.IsMasked(0x80), 0);
    EXPECT_EQ(sink.IsMasked(0xFF), 0) << "category 127 is none of the twelve";
}

TEST_F(Room, ColourWordsNeedTheirCatalogueEntry)
{
    // The digits after the prefix are read with a leading zero allowed, and anything that is not a
    // number gives -1.
    EXPECT_EQ(ColorWordNumber(QStringLiteral("\\ColorWord07")), 7);
    EXPECT_EQ(ColorWordNumber(QStringLiteral("abc")), -1);
    EXPECT_EQ(ColorWordNumber(QStringLiteral("\\ColorWordxy")), -1);

    QSignalSpy publicLines(&chat, &RoomChat::publicHtml);
    chat.setColourWords([](int number) -> std::optional<QString> {
        if (number == 7)
            return QStringLiteral("<b>七</b>");
        return std::nullopt;
    });
    // Number 8 has no catalogue entry, so nothing is shown; number 7 is shown to everyone with its
    // catalogue html at the end.
    sink.OnColourWord("a", "", "\\ColorWord08", 10002, 0, 1, 1010, 0, 0, 0, 0);
    EXPECT_TRUE(publicLines.isEmpty());
    sink.OnColourWord("a", "", "\\ColorWord07", 10002, 0, 1, 1010, 0, 0, 0, 0);
    ASSERT_EQ(publicLines.size(), 1);
    const QString line = publicLines[0][0].toString();
    EXPECT_TRUE(line.contains(QStringLiteral("对 大家"))) << line.toStdString();
    EXPECT_TRUE(line.endsWith(QStringLiteral("<b>七</b><BR>")));
    EXPECT_FALSE(line.contains("Seal")) << "a seal key of 0 shows no seal picture";
}

TEST_F(Room, GiftsCountAsSentOrReceivedAndAddUpPerGiftAndPeer)
{
    sink.OnRoomEntered("room", 0, 1001, 0, 0, 1, 0); // own number 0 until set below
    engine.myInfo.UserID = 10001;
    sink.OnRoomEntered("room", 0, 1001, 0, 0, 1, 0);
    const QByteArray longNick = Gbk::encode(QString(40, QChar(u'长')));
    // Both sent gifts go to 10002 and share gift and type, so they merge into one line: count 2 +
    // 1 = 3 and cost -200 + -100 = -300.
    sink.OnGift(10001, 10002, "me", longNick.constData(), 5, 3, 2, "rose", -200, 0);
    sink.OnGift(10001, 10002, "me", longNick.constData(), 5, 3, 1, "rose", -100, 0);
    sink.OnGift(10003, 10001, "peer", "me", 5, 3, 4, "rose", 0, 40);
    const TGiftStatistic& statistic = gifts.statistic();
    ASSERT_EQ(statistic.ItemCount(false), 1);
    ASSERT_EQ(statistic.ItemCount(true), 1);
    const TGiftStatItem* sent = statistic.GetItem(0, false);
    EXPECT_EQ(sent->PeerID, 10002);
    EXPECT_EQ(sent->Count, 3);
    EXPECT_EQ(sent->Cost, -300);
    // Forty two-byte characters make 80 bytes; the nickname is cut to fit 31 bytes, and 30 is the
    // most that does not split a character.
    EXPECT_EQ(Gbk::byteLength(sent->PeerNick), 30) << "31 bytes without splitting a character";
    EXPECT_EQ(statistic.GetItem(0, true)->PeerID, 10003);
    EXPECT_EQ(statistic.GetItem(1, true), nullptr);
    // Without catalogues, gift 5 is not top priced and its unit falls back to the default.
    EXPECT_FALSE(sink.IsTopPriced(5));
    EXPECT_STREQ(sink.GetGiftUnit(5), Gbk::encode(QStringLiteral("个")).constData());

    // Another user's gift is no part of the own statistics.
    sink.OnGift(10003, 10002, "peer", "other", 5, 3, 9, "rose", 90, 90);
    EXPECT_EQ(statistic.ItemCount(true), 1);
    EXPECT_EQ(statistic.ItemCount(false), 1);
    // A line's sums go past 32 bits.
    sink.OnGift(10003, 10001, "peer", "me", 5, 3, 2000000000, "rose", 0, 2000000000);
    sink.OnGift(10003, 10001, "peer", "me", 5, 3, 2000000000, "rose", 0, 2000000000);
    EXPECT_EQ(statistic.GetItem(0, true)->Earned, 4000000040LL);
    EXPECT_EQ(statistic.GetItem(0, true)->Count, 4000000004LL);
}

// A unit is looked up in the gift catalogue first; a default unit there, or a missing entry,
// defers to the world gifts, and a gift in neither gets the default unit. Top priced means the
// highest value in either catalogue, 50 and 900 here.
TEST_F(Room, TheEnginesGiftQuestionsAreAnsweredFromBothCatalogues)
{
    QTemporaryDir folder;
    const auto catalogue = [&folder](const char* name, const QString& xml) {
        const QString path = folder.filePath(QString::fromLatin1(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(xml.toUtf8());
        file.close();
        return TGiftInfoManager::Read(path);
    };
    TGiftInfoManager giftCatalogue;
    TGiftInfoManager worldCatalogue;
    giftCatalogue.Adopt(catalogue(
        "gift.xml", QStringLiteral("<x><g id=\"1\"><a id=\"101\" unit=\"朵\" value=\"10\"/>"
                                   "<a id=\"102\" unit=\"个\" value=\"50\"/></g></x>")));
    worldCatalogue.Adopt(catalogue(
        "WorldGift.xml", QStringLiteral("<x><g id=\"1\"><a id=\"102\" unit=\"束\" value=\"1\"/>"
                                        "<a id=\"801\" unit=\"颗\" value=\"900\"/></g></x>")));
    gifts.SetCatalogues(&giftCatalogue, &worldCatalogue);
    const auto unit = [this](int gift) { return Gbk::decode(sink.GetGiftUnit(gift)); };
    EXPECT_EQ(unit(101), QStringLiteral("朵"));
    EXPECT_EQ(unit(102), QStringLiteral("束")) << "\"个\" asks the world gifts";
    EXPECT_EQ(unit(801), QStringLiteral("颗")) << "a world gift";
    EXPECT_EQ(unit(555), QStringLiteral("个")) << "in neither";
    EXPECT_TRUE(sink.IsTopPriced(102)) << "top of the gift catalogue";
    EXPECT_TRUE(sink.IsTopPriced(801)) << "top of the world gifts";
    EXPECT_FALSE(sink.IsTopPriced(101));

    // A missing world catalogue: everything else still answers.
    TGiftInfoManager noWorld;
    // Reading a missing file still gives a loaded catalogue, only an empty one.
    noWorld.Adopt(TGiftInfoManager::Read(folder.filePath(QStringLiteral("none.xml"))));
    EXPECT_TRUE(noWorld.loaded());
    EXPECT_TRUE(noWorld.catalogue().isEmpty());
    gifts.SetCatalogues(&giftCatalogue, &noWorld);
    EXPECT_EQ(unit(102), QStringLiteral("个"));
    EXPECT_EQ(unit(101), QStringLiteral("朵"));
}

// With net type 0 the public address is taken from the first address given. The three calls give
// exactly one public showing at frame index 2, one private showing and one own-state signal.
TEST_F(Room, MicrophoneEventsReachTheirFrames)
{
    engine.myInfo.UserID = 10001;
    sink.OnRoomEntered("room", 0, 1001, 0, 0, 1, 0);
    QSignalSpy publicShown(&mics, &RoomMics::publicMicShown);
    QSignalSpy privateShown(&mics, &RoomMics::privateMicShown);
    QSignalSpy ownState(&mics, &RoomMics::ownMicState);
    QSignalSpy manager(&mics, &RoomMics::privateMicManagerEnabled);
    ProcessValues::loginNetType = 0;
    sink.OnMicVideo(1, 10001, "me", 1, 1010, 1, 2, 0x0100007F, 0x0200007F, 7000);
    sink.OnMicVideo(0, 10002, "peer", 1, 1010, 2, -1, 0x0100007F, 0, 7000);
    sink.OnMicVideo(0, 10003, "peer", 1, 1010, 0, 0, 0x0100007F, 0, 7000);
    ASSERT_EQ(publicShown.size(), 1);
    EXPECT_EQ(publicShown[0][0].value<MicVideo>().address, "127.0.0.1");
    EXPECT_EQ(publicShown[0][0].value<MicVideo>().frameIndex, 2);
    EXPECT_EQ(privateShown.size(), 1);
    EXPECT_EQ(ownState.size(), 1);

    // Of the own mode changes, -1 disables the private-mic manager and 2 enables it, while 1 and
    // another user's change emit nothing, which leaves exactly two signals.
    sink.OnMicModeChanged(10001, 0, 0, 0, -1);
    sink.OnMicModeChanged(10001, 0, 0, 0, 1);
    sink.OnMicModeChanged(10001, 0, 0, 0, 2);
    sink.OnMicModeChanged(10002, 0, 0, 0, -1);
    ASSERT_EQ(manager.size(), 2);
    EXPECT_FALSE(manager[0][0].toBool());
    EXPECT_TRUE(manager[1][0].toBool());

    // A repeated viewer is listed once, the viewer with 7 is not listed, and leaving the room
    // removes the viewer.
    sink.OnMicViewer(10002, "peer", 1010, 0, 1);
    sink.OnMicViewer(10002, "peer", 1010, 0, 1);
    sink.OnMicViewer(10003, "other", 1010, 0, 7);
    ASSERT_EQ(mics.viewers().viewers().size(), 1);
    EXPECT_TRUE(mics.viewers().viewers()[0].Since.isValid());
    sink.OnUserLeave(10002);
    EXPECT_TRUE(mics.viewers().viewers().isEmpty());
}

TEST(MicAddress, FollowsTheLoginNetworkType)
{
    // The addresses are in network byte order, so 0x0100007F reads 127.0.0.1. Type 1 picks the
    // second address, and type 2 falls back to the first when the second is 0.
    EXPECT_EQ(MicAddressText(0x0100007F, 0x0200007F, 0), "127.0.0.1");
    EXPECT_EQ(MicAddressText(0x0100007F, 0x0200007F, 1), "127.0.0.2");
    EXPECT_EQ(MicAddressText(0x0100007F, 0, 2), "127.0.0.1");
}

TEST_F(Room, NoticesGoToTheirStrips)
{
    QSignalSpy lower(&notices, &RoomNotices::lowerTip);
    QSignalSpy upper(&notices, &RoomNotices::upperTip);
    QSignalSpy horn(&notices, &RoomNotices::loudspeakerLine);
    // The second argument divides the strips: 999999 goes to the lower one and 1000000 to the
    // upper.
    sink.OnRollingTip("low", 999999);
    sink.OnRollingTip("high", 1000000);
    sink.OnLoudspeaker("horn");
    EXPECT_EQ(lower.size(), 1);
    EXPECT_EQ(upper.size(), 1);
    ASSERT_EQ(horn.size(), 1);
    EXPECT_EQ(horn[0][0].toString(), "horn<BR>");
}

TEST(Shake, EndsWhereItStartedAfterSeventeenMovesOrTwoSeconds)
{
    // At the normal tick the shake makes 17 moves; at 400 ms ticks the two-second limit ends it
    // after 5 moves (5 × 400 = 2000). Every position stays within 2 × Step of the start.
    for (const qint64 tickMs : {qint64(ShakeMotion::TickMs), qint64(400)}) {
        ShakeMotion shake;
        const QRect start(100, 100, 1008, 720);
        shake.Start(start, 0);
        QPoint at = start.topLeft();
        int moves = 0;
        qint64 now = 0;
        while (const std::optional<QPoint> offset = shake.Tick(now += tickMs)) {
            at += *offset;
            ++moves;
            ASSERT_LE(moves, 17);
            EXPECT_LE((at - start.topLeft()).manhattanLength(), 2 * ShakeMotion::Step);
        }
        EXPECT_EQ(moves, tickMs == ShakeMotion::TickMs ? 17 : 5) << tickMs;
    }
}

// A shake started during another keeps the first one's start rectangle, so it ends where the first
// began.
TEST(Shake, ASecondShakeDuringTheFirstEndsWhereTheFirstStarted)
{
    ShakeMotion shake;
    const QRect start(100, 100, 1008, 720);
    shake.Start(start, 0);
    QRect window = start;
    window.translate(*shake.Tick(ShakeMotion::TickMs)); // moved 3 px right
    shake.Start(window, ShakeMotion::TickMs);
    EXPECT_EQ(shake.startRect(), start);
    qint64 now = ShakeMotion::TickMs;
    while (shake.Tick(now += ShakeMotion::TickMs)) {
    }
    // Over: a new shake starts from where the window is then.
    shake.Start(window, now);
    EXPECT_EQ(shake.startRect(), window);
}

} // namespace

namespace {

// A received row holds the name, nickname(id), count, gold and score; type 3 counts as gold and
// type 1 as score. The same peer and gift merge: 2 + 1 = 3 and 40 + 20 = 60.
TEST(GiftReport, ListsEachLineWithItsTotals)
{
    TGiftStatistic statistic;
    const auto item = [](int32_t peer, const char* nick, int32_t gift, int32_t type, int32_t count,
                         int32_t cost, int32_t earned) {
        TGiftStatItem line;
        line.PeerID = peer;
        line.setPeerNick(QString::fromUtf8(nick));
        line.GiftID = gift;
        line.GiftType = type;
        line.setGiftName(QStringLiteral("礼物%1").arg(gift));
        line.Count = count;
        line.Cost = cost;
        line.Earned = earned;
        return line;
    };
    EXPECT_TRUE(ReceivedGiftRows(statistic).isEmpty());
    statistic.AddGift(item(10002, "甲", 5, 3, 2, 0, 40), true); // gold
    statistic.AddGift(item(10003, "乙", 6, 1, 1, 0, 15), true); // score
    statistic.AddGift(item(10002, "甲", 5, 3, 1, 0, 20), true); // same line
    statistic.AddGift(item(10004, "丙", 7, 1, 3, -300, 0), false);
    EXPECT_EQ(
        ReceivedGiftRows(statistic),
        (GiftReportRows{{QStringLiteral("礼物5"), QStringLiteral("甲(10002)"), "3", "60", "0"},
                        {QStringLiteral("礼物6"), QStringLiteral("乙(10003)"), "1", "0", "15"},
                        {QStringLiteral("总计"), "", "", "60", "15"}}));
    // Sent rows show the cost with its sign dropped: -300 is listed as 300, and its total matches.
    EXPECT_EQ(SentGiftRows(statistic),
              (GiftReportRows{{QStringLiteral("礼物7"), QStringLiteral("丙(10004)"), "3", "300"},
                              {QStringLiteral("总计"), "", "", "300"}}));

    // Free gifts: lines without a total.
    TGiftStatistic free;
    // A line with nothing to add up gets no total row, leaving one row.
    free.AddGift(item(10002, "甲", 8, 1, 1, 0, 0), false);
    EXPECT_EQ(SentGiftRows(free).size(), 1);
}

} // namespace

namespace {

// The window opens on the sent tab when nothing was received, and switches to the received tab
// once a received line exists.
TEST(MyGiftWindow, OpensOnTheSentTabWhenNothingWasReceived)
{
    TGiftStatistic statistic;
    TGiftStatItem sent;
    sent.PeerID = 10002;
    sent.Count = 1;
    sent.Cost = -100;
    statistic.AddGift(sent, false);
    TfrmMyGift window(nullptr, false);
    window.ShowStatistic(statistic);
    EXPECT_EQ(window.pgcGift->currentWidget(), window.lvSend);
    EXPECT_EQ(window.lvSend->topLevelItemCount(), 2); // the line and its total
    // Column 3 of a sent line is centred.
    EXPECT_EQ(window.lvSend->topLevelItem(0)->textAlignment(3), int(Qt::AlignCenter));

    statistic.AddGift(sent, true);
    window.ShowStatistic(statistic);
    EXPECT_EQ(window.pgcGift->currentWidget(), window.lvReceive);
}

} // namespace

namespace {

struct GateCase
{
    const char* name;
    SendGateState state;
    SendRefusal refusal;
};

class Gate : public ::testing::TestWithParam<GateCase>
{
};

TEST_P(Gate, RefusesInTheRoomsOrder)
{
    EXPECT_EQ(CheckSendGate(GetParam().state), GetParam().refusal);
}

// now 100000 ms, entered at 50000, the last line at 0 (none), 10 of 700 bytes.
SendGateState gate(bool banned, int type, qint64 entered, qint64 last, int length)
{
    return {banned, type, 100000, entered, last, length, 700};
}

// The fixed now is 100000. A guest who entered at 95000 has waited 5000 ms and is refused, while
// type 2 need not wait. A last line at 99800 is 200 ms ago and too fast, 300 ms passes, and 701 of
// 700 bytes is too long while exactly 700 passes.
INSTANTIATE_TEST_SUITE_P(
    Room, Gate,
    ::testing::Values(
        GateCase{"passes", gate(false, 1, 50000, 0, 10), SendRefusal::None},
        GateCase{"banned", gate(true, 50, 50000, 0, 10), SendRefusal::Banned},
        GateCase{"guestTooEarly", gate(false, 1, 95000, 0, 10), SendRefusal::TooEarly},
        GateCase{"rankTwoNeedNotWait", gate(false, 2, 99999, 0, 10), SendRefusal::None},
        GateCase{"tooFast", gate(false, 50, 0, 99800, 10), SendRefusal::TooFast},
        GateCase{"after300ms", gate(false, 50, 0, 99700, 10), SendRefusal::None},
        GateCase{"tooLong", gate(false, 50, 0, 0, 701), SendRefusal::TooLong},
        GateCase{"exactlyTheLimit", gate(false, 50, 0, 0, 700), SendRefusal::None}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Gate, TextsOfTheRefusals)
{
    EXPECT_EQ(SendRefusalText(SendRefusal::TooEarly), QStringLiteral("游客进房间十秒后才能发言!"));
    EXPECT_EQ(SendRefusalText(SendRefusal::TooFast),
              QStringLiteral("对不起，您说话太快了，请坐下来休息会！"));
    EXPECT_TRUE(SendRefusalText(SendRefusal::None).isEmpty());
}

} // namespace

namespace {

// Type 9 lacks the right and 10 has it, a target of 0 is none, and a shake 9999 ms after the last
// is refused while one after 10000 ms goes.
TEST(Gate, ShakesNeedARankATargetAndTenSeconds)
{
    EXPECT_EQ(CheckShake(9, 10002, 50000, 0), ShakeRefusal::NoRight);
    EXPECT_EQ(CheckShake(10, 0, 50000, 0), ShakeRefusal::NoTarget);
    EXPECT_EQ(CheckShake(10, 10002, 50000, 0), ShakeRefusal::None);
    EXPECT_EQ(CheckShake(10, 10002, 59999, 50000), ShakeRefusal::TooOften);
    EXPECT_EQ(CheckShake(10, 10002, 60000, 50000), ShakeRefusal::None);
}

} // namespace

namespace {

TEST(RoomSettingsCopies, GoBackToTheEngineWithTheUnreadBytesAsTheyWere)
{
    NiceMock<MockEngine> engine;
    TRoomSettings& record = engine.settings;
    // Every reserved byte gets a distinct value, so the memcmp below would catch any byte the copy
    // does not carry back.
    for (size_t i = 0; i < sizeof record.Reserved0; ++i)
        record.Reserved0[i] = static_cast<uint8_t>(0xA0 + i);
    for (size_t i = 0; i < sizeof record.Reserved110; ++i)
        record.Reserved110[i] = static_cast<uint8_t>(0xB0 + i);
    record.Reserved120 = 0xC0;
    for (size_t i = 0; i < sizeof record.Reserved130; ++i)
        record.Reserved130[i] = static_cast<uint8_t>(0xD0 + i);
    record.RoomName.setText(QStringLiteral("演示房间"));
    record.MasterID = 10003;
    record.ViceOwner1 = 10017;
    record.HasPassword = 1;
    record.Password.setText(QStringLiteral("1234"));
    record.GiftSpeed = 66;
    record.AllowPublicChat = 1;
    std::strcpy(engine.notices.Notice1, "<b>note</b>");
    IClientEngine* variable = &engine;
    RoomActions actions(variable);

    RoomSettingsCopy copy = actions.Settings();
    EXPECT_EQ(copy.roomName, QStringLiteral("演示房间"));
    EXPECT_EQ(copy.password, QStringLiteral("1234"));
    const RoomTextsCopy texts = actions.Texts();
    EXPECT_EQ(texts.notices[0], QStringLiteral("<b>note</b>"));
    copy.giftSpeed = 20;
    TRoomSettings sent{};
    TRoomNotices sentTexts{};
    // The bools true and false reach the engine as 1 and 0, and the saved record must equal the
    // original except for the changed gift speed.
    EXPECT_CALL(engine, SaveRoomSettings(_, 1, _, 0))
        .WillOnce([&](const TRoomSettings* s, uint8_t, const TRoomNotices* n, uint8_t) {
            sent = *s;
            sentTexts = *n;
        });
    actions.SaveRoomSettings(copy, true, texts, false);
    TRoomSettings expected = record;
    expected.GiftSpeed = 20;
    EXPECT_EQ(std::memcmp(&sent, &expected, sizeof sent), 0) << "byte for byte, the speed aside";
    EXPECT_STREQ(sentTexts.Notice1, "<b>note</b>");
}

// A seal whose bitmap is missing gets a placeholder at its position, so the
// seals after it keep theirs.
TEST(SealBitmaps, AMissingBitmapKeepsTheNextSealsAtTheirIndex)
{
    QTemporaryDir folder;
    QFile ini(folder.filePath(QStringLiteral("seal.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    // The ini lists three seals, but bitmaps are written only for 101 and 103.
    ini.write("[Count]\nCount=3\n[1]\nID=101\nType=1\n[2]\nID=102\nType=1\n"
              "[3]\nID=103\nType=1\n");
    ini.close();
    for (const int id : {101, 103}) {
        QImage bitmap(65, 32, QImage::Format_RGB32);
        bitmap.fill(id == 101 ? Qt::red : Qt::blue);
        ASSERT_TRUE(bitmap.save(folder.filePath(QStringLiteral("%1.bmp").arg(id)), "BMP"));
    }
    SealCatalogue catalogue;
    ImageList bitmaps{65, 32};
    LoadSealCatalogue(catalogue, bitmaps, folder.path());
    ASSERT_EQ(bitmaps.count(), 3);
    EXPECT_EQ(bitmaps.pixmap(0).toImage().pixelColor(10, 10), QColor(Qt::red));
    EXPECT_EQ(bitmaps.pixmap(2).toImage().pixelColor(10, 10), QColor(Qt::blue))
        << "the third seal's own picture at its own index";
    // The placeholder at index 1 is not the third seal's picture moved forward.
    EXPECT_NE(bitmaps.pixmap(1).toImage().pixelColor(10, 10), QColor(Qt::blue));
}

} // namespace
