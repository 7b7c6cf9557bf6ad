// Engines against a real tivano-server on 127.0.0.1: entering, presence,
// chat, leaving, refusals, replacement and reconnection, and a public
// microphone with its ports on the server's media relay and a peer's
// pictures through it.

#include "BroadcastRules.h"
#include "Digest.h"
#include "EngineClient.h"
#include "Gbk.h"
#include "LobbyClient.h"
#include "MediaProtocol.h"
#include "MediaStream.h"
#include "NetUtils.h"
#include "PasswordVerifier.h"
#include "RoomProtocol.h"
#include "ServerProcess.h"
#include "SqliteStore.h"
#include "TestPattern.h"
#include "TestSupport.h"
#include "net/Peer.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <arpa/inet.h>
#include <atomic>
#include <cstring>
#include <functional>
#include <sqlite3.h>

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using TestSupport::waitUntil;

namespace {

// Wraps the content in the FONT element the room accepts as a chat line and encodes the whole to
// GBK. The refusal test shows that bare text without such a wrapper is sent back as a notice
// instead of reaching the room.
QByteArray chatText(const QString& content)
{
    return Gbk::encode(
        QStringLiteral("<FONT STYLE=\"font:10pt 宋体; color:#000000\">%1</FONT>").arg(content));
}

void sendChat(EngineClient& client, int32_t to, const QString& toNick, bool whisper, bool autoReply,
              const QByteArray& text)
{
    // The GBK bytes of the nickname are a temporary that lives until the end of this full
    // expression, so the pointer SendChat receives stays valid for the whole call. The caller's
    // text must already be GBK, as chatText makes it.
    client.engine()->SendChat(to, Gbk::encode(toNick).constData(), whisper, autoReply,
                              text.constData());
}

// Messages of a kind whose HTML holds the fragment.
int messagesWith(const EngineClient& client, int64_t kind, const QString& fragment)
{
    // Counts rather than tests for presence, so callers can assert that a line arrived exactly
    // once. The tests use kind 0 for the service's notices to the user, 1 for public lines, 2 for
    // whispers, 3 for entry lines and 4 for gift lines.
    int count = 0;
    for (const EngineEvent& event : client.eventsNamed("OnShowMessage")) {
        // numbers[1] holds the kind and texts[0] the HTML; any other message is skipped, so a
        // wrong kind gives 0 even when the fragment is present.
        if (event.numbers[1] == kind && event.texts[0].contains(fragment))
            ++count;
    }
    return count;
}

// Sets the transport's connection timeout for the engines made in its scope.
class ScopedPeerTimeout
{
public:
    // A null argument leaves the environment untouched, which lets a parameterised test choose at
    // run time whether to shorten the timeout. The object must be built before the EngineClient
    // whose engine should read the value.
    explicit ScopedPeerTimeout(const char* milliseconds) : m_set(milliseconds != nullptr)
    {
        if (m_set)
            qputenv("TIVANO_PEER_TIMEOUT_MS", milliseconds);
    }
    // The variable is removed, not put back to any earlier value, so a value set outside the test
    // does not survive this scope.
    ~ScopedPeerTimeout()
    {
        if (m_set)
            qunsetenv("TIVANO_PEER_TIMEOUT_MS");
    }

private:
    bool m_set;
};

class RoomEngine : public ::testing::Test
{
protected:
    // A failed start aborts the test before any client is made, and the error text of the server
    // is printed with it.
    void SetUp() override
    {
        ASSERT_TRUE(server.start()) << server.errors().toStdString();
        // The port is static, so every EngineClient built afterwards connects to this server. A
        // test that restarts the server must set it again before making new clients.
        EngineClient::defaultPort = server.roomPort();
    }

    // Enters and waits for the answer; true when entered.
    static bool enterRoom(EngineClient& client, int32_t room, int32_t uid,
                          const QString& password = {})
    {
        // Returns false both on a refusal and when waitUntil gives up, since in either case no
        // OnRoomEntered has been recorded.
        client.enter(room, uid, password);
        waitUntil([&] { return client.has("OnRoomEntered") || client.has("OnEnterFailed"); });
        return client.has("OnRoomEntered");
    }

    ServerProcess server;
};

TEST_F(RoomEngine, UsersEnterSeeEachOtherChatAndLeave)
{
    EngineClient demo;
    ASSERT_TRUE(enterRoom(demo, 1001, 10001));
    // The entry event carries the room name in texts[0] and, in numbers, the room, then the gold,
    // then the score of the account.
    const EngineEvent entered = demo.eventsNamed("OnRoomEntered").front();
    EXPECT_EQ(entered.texts[0], QStringLiteral("演示房间"));
    EXPECT_EQ(entered.numbers[0], 1001);
    EXPECT_EQ(entered.numbers[1], 100000); // gold
    EXPECT_EQ(entered.numbers[2], 2000);   // score
    // A user is listed in its own room, so seesUser on its own number is the first sign that the
    // user list has arrived.
    ASSERT_TRUE(waitUntil([&] { return demo.seesUser(10001); })) << "the user sees itself";
    // The room note and two rolling tips are sent after the entry; waiting for them keeps later
    // clearEvents calls from racing with them.
    EXPECT_TRUE(waitUntil(
        [&] { return demo.has("OnRoomNote") && demo.eventsNamed("OnRollingTip").size() == 2; }));

    // The unary plus reads each field into a plain value before EXPECT_EQ takes it by reference;
    // the records are packed, as noted in the owner's save test.
    TMyUserInfo* me = demo.engine()->GetMyInfo();
    EXPECT_EQ(+me->UserID, 10001);
    EXPECT_EQ(me->NickName.text(), QStringLiteral("演示用户"));
    EXPECT_EQ(+me->Gold, 100000);
    EXPECT_EQ(+me->UserType, 1);
    // The room's master is another account, 10003, which the password test enters as the owner of
    // room 1002.
    EXPECT_EQ(+demo.engine()->GetRoomSettings()->MasterID, 10003);

    EngineClient demo2;
    ASSERT_TRUE(enterRoom(demo2, 1001, 10002));
    ASSERT_TRUE(waitUntil([&] { return demo2.seesUser(10001) && demo2.seesUser(10002); }));
    ASSERT_TRUE(waitUntil([&] { return demo.seesUser(10002); }));
    EXPECT_TRUE(waitUntil([&] {
        // The first user is told of the second by one entry line of kind 3 naming the nickname and
        // the number in parentheses; exactly one such line is expected.
        return messagesWith(demo, 3, QStringLiteral("演示用户二(10002)")) == 1;
    })) << "the entering line";
    ASSERT_NE(demo.engine()->GetUserInfo(10002), nullptr);
    EXPECT_EQ(demo.engine()->GetUserInfo(10002)->NickName.text(), QStringLiteral("演示用户二"));
    // An uid that is not in the room gives a null record rather than an empty one.
    EXPECT_EQ(demo.engine()->GetUserInfo(4242), nullptr);

    // A public line reaches the other user, not its sender.
    demo.clearEvents();
    // The escape \e105 in the text is expected to reach the listener as an image reference to
    // Emotions/5.gif, and a target of 0 with the nickname 大家 shows as "对 大家".
    sendChat(demo, 0, QStringLiteral("大家"), false, false, chatText(QStringLiteral("你好\\e105")));
    ASSERT_TRUE(waitUntil([&] { return messagesWith(demo2, 1, QStringLiteral("你好")) == 1; }));
    // The last message is taken because the entry line of demo may already be in the listener's
    // list.
    const EngineEvent line = demo2.eventsNamed("OnShowMessage").back();
    EXPECT_EQ(line.numbers[0], 1);
    EXPECT_TRUE(line.texts[0].contains(QStringLiteral("对 大家")));
    EXPECT_TRUE(line.texts[0].contains(QStringLiteral("Emotions/5.gif")))
        << line.texts[0].toStdString();

    // A whisper reaches its target only and asks it for an automatic reply.
    sendChat(demo, 10002, QStringLiteral("演示用户二"), true, false,
             chatText(QStringLiteral("悄悄的")));
    // The whisper flag makes the line kind 2 and asks the target for an automatic reply naming the
    // sender, 10001.
    ASSERT_TRUE(waitUntil([&] { return demo2.has("OnAutoReplyRequest"); }));
    EXPECT_EQ(messagesWith(demo2, 2, QStringLiteral("悄悄的")), 1);
    EXPECT_EQ(demo2.eventsNamed("OnAutoReplyRequest").front().numbers[0], 10001);

    // The automatic reply, sent as the room window sends it, asks for none.
    sendChat(demo2, 10001, QStringLiteral("演示用户"), false, true,
             chatText(QStringLiteral("我不在")));
    // With autoReply set the receiver is shown the line but asked for no reply of its own.
    ASSERT_TRUE(waitUntil([&] { return messagesWith(demo, 1, QStringLiteral("我不在")) == 1; }));
    EXPECT_TRUE(demo.eventsNamed("OnShowMessage").back().texts[0].contains(QStringLiteral(" 对 ")));
    EXPECT_FALSE(demo.has("OnAutoReplyRequest"));
    // demo's events were cleared before its public line, so a zero count here means the sender
    // received no echo of its own public line.
    EXPECT_EQ(messagesWith(demo, 1, QStringLiteral("你好")), 0) << "no copy for the sender";

    // Leaving: the other user is told; the one who left hears nothing more.
    demo2.clearEvents();
    // After LeaveRoom the remaining user gets OnUserLeave with the number, and the record
    // disappears from its list.
    demo2.engine()->LeaveRoom();
    ASSERT_TRUE(waitUntil([&] { return demo.has("OnUserLeave"); }));
    EXPECT_EQ(demo.eventsNamed("OnUserLeave").front().numbers[0], 10002);
    EXPECT_EQ(demo.engine()->GetUserInfo(10002), nullptr);
    // A third user in the room hears the next line: by then it has gone out
    // to everybody, and the engine that left must have stayed silent.
    EngineClient witness;
    // A fresh witness is used because a message reaching it proves the server has already fanned
    // the line out, so the silence of demo2 is not just a delay.
    ASSERT_TRUE(enterRoom(witness, 1001, 10005));
    sendChat(demo, 0, {}, false, false, chatText(QStringLiteral("还有人吗")));
    ASSERT_TRUE(
        waitUntil([&] { return messagesWith(witness, 1, QStringLiteral("还有人吗")) == 1; }));
    EXPECT_TRUE(demo2.events().empty());
}

// One refused entry: the room and account to try, the room password, the login digest and the
// exact reason expected in OnEnterFailed.
struct Refusal
{
    const char* name;
    int32_t room;
    int32_t uid;
    const char* roomPassword;
    const char* digest; // empty: the right one
    const char* reason;
};

class RoomRefusals : public RoomEngine, public ::testing::WithParamInterface<Refusal>
{
};

TEST_P(RoomRefusals, AreReportedAsFailedEntries)
{
    const Refusal& refusal = GetParam();
    EngineClient client;
    // The digest goes through Latin-1 because it is hexadecimal text; an empty one stands for the
    // correct digest of the account, as the field comment says.
    client.enter(refusal.room, refusal.uid, QString::fromUtf8(refusal.roomPassword), 0,
                 QString::fromLatin1(refusal.digest));
    ASSERT_TRUE(client.waitFor("OnEnterFailed"));
    // The reason is compared whole, so any change to the server's wording breaks the matching
    // case.
    EXPECT_EQ(client.eventsNamed("OnEnterFailed").front().texts[0],
              QString::fromUtf8(refusal.reason));
    EXPECT_FALSE(client.has("OnRoomEntered"));
}

// Each case is named by its name field, which must be unique and a valid identifier for the
// generated test names.
INSTANTIATE_TEST_SUITE_P(
    Entries, RoomRefusals,
    ::testing::Values(Refusal{"WrongDigest", 1001, 10001, "", "0123456789abcdef0123456789abcdef",
                              "用户验证失败，请重新登录！"},
                      Refusal{"UnknownAccount", 1001, 99999, "", "", "用户验证失败，请重新登录！"},
                      Refusal{"WrongRoomPassword", 1002, 10001, "4321", "", "房间密码错误！"},
                      Refusal{"MissingRoomPassword", 1002, 10002, "", "", "房间密码错误！"},
                      Refusal{"ClosedRoom", 1007, 10001, "", "", "该房间已关闭！"},
                      Refusal{"NoSuchRoom", 4711, 10001, "", "", "该房间不存在！"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RoomEngine, RoomPasswordIsShownToOwnersOnly)
{
    EngineClient owner;
    // The owner enters its own password room with the right password and gets rank 50.
    ASSERT_TRUE(enterRoom(owner, 1002, 10003, QStringLiteral("1234")));
    // Only the owner's record carries the password text; a visitor sees the HasPassword flag
    // alone.
    EXPECT_EQ(owner.engine()->GetRoomSettings()->Password.text(), QStringLiteral("1234"));
    EXPECT_EQ(+owner.engine()->GetMyInfo()->UserType, 50);
    EXPECT_EQ(owner.engine()->GetRoomSettings()->HasPassword, 1);

    EngineClient visitor;
    ASSERT_TRUE(enterRoom(visitor, 1002, 10002, QStringLiteral("1234")));
    EXPECT_EQ(visitor.engine()->GetRoomSettings()->Password.text(), QString());
    EXPECT_EQ(visitor.engine()->GetRoomSettings()->HasPassword, 1);
    // The owner is present: the visitor gets the welcome.
    EXPECT_TRUE(waitUntil(
        [&] { return messagesWith(visitor, 0, QStringLiteral("欢迎来到密码房间")) == 1; }));

    // Site staff pass the closed switch and the password.
    EngineClient master;
    // 10008 enters the closed room 1007 with no password argument, and 10006 the password room
    // 1002 likewise; both are site staff accounts in this data.
    EXPECT_TRUE(enterRoom(master, 1007, 10008));
    EngineClient patrol;
    EXPECT_TRUE(enterRoom(patrol, 1002, 10006));
}

TEST_F(RoomEngine, RefusedChatTextsNeverReachOthers)
{
    EngineClient sender;
    EngineClient listener;
    ASSERT_TRUE(enterRoom(sender, 1001, 10001));
    ASSERT_TRUE(enterRoom(listener, 1001, 10002));
    ASSERT_TRUE(waitUntil([&] { return sender.seesUser(10002); }));
    listener.clearEvents();

    // Six texts the service must refuse: an image outside any FONT wrapper, an image inside one, a
    // script, a style that loads a URL, an event attribute, and plain text with no wrapper at all.
    const QByteArray refused[] = {
        Gbk::encode(QStringLiteral("<img src=\"http://127.0.0.1:1/x.png\">")),
        chatText(QStringLiteral("<img src=\"http://127.0.0.1:1/x.png\">")),
        chatText(QStringLiteral("<script>alert(1)</script>")),
        Gbk::encode(
            QStringLiteral("<FONT STYLE=\"background:url(http://127.0.0.1:1/x)\">x</FONT>")),
        Gbk::encode(QStringLiteral("<FONT STYLE=\"color:#000000\" onmouseover=\"x\">x</FONT>")),
        Gbk::encode(QStringLiteral("纯文本")),
    };
    for (const QByteArray& text : refused)
        sendChat(sender, 0, {}, false, false, text);
    // An accepted line sent after the refused ones marks the end of the sequence: once it arrives,
    // any refused text that had leaked would already be in the listener's list.
    sendChat(sender, 0, {}, false, false, chatText(QStringLiteral("a &amp; b &lt;i&gt;")));
    ASSERT_TRUE(
        waitUntil([&] { return messagesWith(listener, 1, QStringLiteral("a &amp; b")) == 1; }));
    // The listener was cleared before sending, so a single OnShowMessage means none of the six
    // refused texts got through.
    EXPECT_EQ(listener.eventsNamed("OnShowMessage").size(), 1u);
    // One refusal notice of kind 0 per refused text, here six, is sent back to the sender.
    EXPECT_TRUE(waitUntil([&] {
        return messagesWith(sender, 0, QStringLiteral("消息含有不允许的内容")) ==
               int(std::size(refused));
    }));

    // A coloured word reaches the others as one.
    sendChat(sender, 0, {}, false, false, Gbk::encode(QStringLiteral("\\ColorWord7")));
    ASSERT_TRUE(listener.waitFor("OnColourWord"));
    const EngineEvent word = listener.eventsNamed("OnColourWord").front();
    EXPECT_EQ(word.texts[2], QStringLiteral("\\ColorWord7"));
    EXPECT_EQ(word.numbers[0], 10001);
    EXPECT_EQ(word.numbers[1], 0);
}

TEST_F(RoomEngine, FloodingIsRefused)
{
    EngineClient sender;
    EngineClient listener;
    ASSERT_TRUE(enterRoom(sender, 1001, 10001));
    ASSERT_TRUE(enterRoom(listener, 1001, 10002));
    // Ten lines are sent at once; the service lets the first six through and answers each of the
    // other four with a "发言太快" notice.
    for (int i = 0; i < 10; ++i)
        sendChat(sender, 0, {}, false, false, chatText(QStringLiteral("第%1句").arg(i)));
    ASSERT_TRUE(
        waitUntil([&] { return messagesWith(sender, 0, QStringLiteral("发言太快")) == 4; }));
    // The fragment 句 matches every line, so 6 counts all that reached the listener; 第6句 being
    // absent shows it was the later lines, 第6句 to 第9句, that were refused.
    ASSERT_TRUE(waitUntil([&] { return messagesWith(listener, 1, QStringLiteral("句")) == 6; }));
    EXPECT_EQ(messagesWith(listener, 1, QStringLiteral("第6句")), 0);
}

TEST_F(RoomEngine, HiddenStaffAreSeenByStaffOnly)
{
    EngineClient patrol;
    // The last argument enters the staff account hidden.
    patrol.enter(1001, 10006, {}, 0, {}, true);
    ASSERT_TRUE(patrol.waitFor("OnRoomEntered"));
    EngineClient demo;
    ASSERT_TRUE(enterRoom(demo, 1001, 10001));
    EngineClient service;
    ASSERT_TRUE(enterRoom(service, 1001, 10007));
    ASSERT_TRUE(waitUntil([&] { return service.seesUser(10006) && service.seesUser(10001); }));
    // The staff viewer receives the hidden user with numbers[7] set to 1.
    EXPECT_EQ(service.eventsNamed("OnUserEnter").front().numbers[7], 1) << "marked hidden";
    ASSERT_TRUE(waitUntil([&] { return demo.seesUser(10007); }));
    // An ordinary user never sees the hidden one, while the hidden user still sees everybody else.
    EXPECT_FALSE(demo.seesUser(10006));
    EXPECT_TRUE(patrol.seesUser(10001));

    // The hall counts the visible users only.
    QNetworkAccessManager network;
    // The reply is owned by the network manager; it is released with deleteLater once read.
    QNetworkReply* reply = network.get(QNetworkRequest(QUrl(server.webBase() + "/navigation")));
    ASSERT_TRUE(waitUntil([&] { return reply->isFinished(); }));
    const QByteArray body = reply->readAll();
    reply->deleteLater();
    // Three accounts are in room 1001 and one is hidden, so the navigation page reports a total of
    // 2.
    EXPECT_TRUE(body.contains("\"total\":\"2\"")) << body.toStdString();
}

TEST_F(RoomEngine, TheSinkVariableIsReadAtEveryCall)
{
    EngineClient client;
    ASSERT_TRUE(enterRoom(client, 1001, 10001));
    client.clearEvents();
    // With the sink turned off, the answer posted for this call is delivered while nothing can
    // record it.
    client.setSinkVariable(false);
    client.engine()->SendGift(10002, 1, 1, "", 0);
    QCoreApplication::sendPostedEvents(); // the engine's answer is a posted event
    client.setSinkVariable(true);
    // Nothing was recorded, and the second call, made after the sink is back, is recorded: the
    // engine looks the sink up at each call rather than keeping the one it found first.
    EXPECT_TRUE(client.events().empty());
    client.engine()->SendGift(10002, 1, 1, "", 0);
    EXPECT_TRUE(client.waitFor("OnShowMessage"));
}

// Whether a system message of the client holds the text.
bool said(EngineClient& client, const QString& text)
{
    // Any OnShowMessage counts, whatever its kind, so this checks for a notice anywhere in the
    // client's messages.
    for (const auto& event : client.eventsNamed("OnShowMessage")) {
        if (event.texts[0].contains(text))
            return true;
    }
    return false;
}

TEST_F(RoomEngine, AProfileSaveIsCheckedStoredAndShownInEveryRoom)
{
    // The current password of the account is demo123; UpdateMyInfo needs its digest to accept a
    // change.
    const QByteArray digest = Md5Hex("demo123").toLatin1();
    EngineClient saver;
    ASSERT_TRUE(enterRoom(saver, 1001, 10001));
    EngineClient elsewhere; // the same account in another room
    ASSERT_TRUE(enterRoom(elsewhere, 1005, 10001));
    EngineClient witness;
    ASSERT_TRUE(enterRoom(witness, 1001, 10002));
    // The store is opened on the server's own database, so each check below reads what the service
    // has really saved.
    SqliteStore store;
    ASSERT_TRUE(store.open(server.databasePath()));
    const Account before = *store.account(10001);

    // Each row is one refused save: the digest of the current password, the new nickname, the
    // digest of a new password (empty to keep the old one), the face index and the notice
    // expected. Here 31 bytes of nickname and the faces -1 and 39 are refused, while the accepted
    // save below uses face 38.
    const struct
    {
        const char* what;
        QByteArray digest, nick, newDigest;
        int face;
        const char* refusal;
    } refused[] = {
        {"wrong digest", Md5Hex("other").toLatin1(), Gbk::encode("新名"), {}, 1, "密码验证失败"},
        {"blank nickname", digest, "   ", {}, 1, "请输入昵称"},
        {"31 bytes", digest, QByteArray(31, 'n'), {}, 1, "昵称太长"},
        {"control character",
         digest,
         "a\x01"
         "b",
         {},
         1,
         "无法使用的字符"},
        {"not GBK", digest, "\x81\x20name", {}, 1, "无法使用的字符"},
        {"malformed digest", digest, Gbk::encode("新名"), "ABCDEF", 1, "新密码无效"},
        {"upper-case digest", digest, Gbk::encode("新名"), Md5Hex("x").toUpper().toLatin1(), 1,
         "新密码无效"},
        {"empty password's digest", digest, Gbk::encode("新名"), Md5Hex("").toLatin1(), 1,
         "新密码无效"},
        {"face -1", digest, Gbk::encode("新名"), {}, -1, "头像无效"},
        {"face 39", digest, Gbk::encode("新名"), {}, 39, "头像无效"},
    };
    // After every refusal the nickname, face and verifier in the store must still be those read
    // before the first attempt.
    for (const auto& r : refused) {
        saver.clearEvents();
        saver.engine()->UpdateMyInfo(r.digest.constData(), r.nick.constData(),
                                     r.newDigest.constData(), r.face);
        EXPECT_TRUE(waitUntil([&] { return said(saver, QString::fromUtf8(r.refusal)); })) << r.what;
        const Account now = *store.account(10001);
        EXPECT_EQ(now.nickName, before.nickName) << r.what;
        EXPECT_EQ(now.faceIndex, before.faceIndex) << r.what;
        EXPECT_EQ(now.verifier, before.verifier) << r.what;
    }
    // None of the refused saves was announced to the room.
    EXPECT_FALSE(witness.has("OnNickChanged"));

    // Accepted: stored, and told to every room of the user and its viewers.
    const QByteArray newDigest = Md5Hex("new-secret").toLatin1();
    saver.clearEvents();
    // The nickname is sent with spaces on both sides and stored and shown as 新名字, so the service
    // trims it.
    saver.engine()->UpdateMyInfo(digest.constData(), Gbk::encode(" 新名字 ").constData(),
                                 newDigest.constData(), 38);
    // The saving engine, the same account in room 1005 and a viewer in room 1001 all get
    // OnNickChanged with the number and the new face, 38.
    for (EngineClient* client : {&saver, &elsewhere, &witness}) {
        ASSERT_TRUE(client->waitFor("OnNickChanged"));
        const auto changed = client->eventsNamed("OnNickChanged").front();
        EXPECT_EQ(changed.numbers, (std::vector<int64_t>{10001, 38}));
        EXPECT_EQ(changed.texts[0], QStringLiteral("新名字"));
    }
    EXPECT_EQ(Gbk::decode(saver.engine()->GetMyInfo()->NickName.bytes()), QStringLiteral("新名字"));
    EXPECT_EQ(saver.engine()->GetMyInfo()->FaceIndex, 38);
    EXPECT_EQ(elsewhere.engine()->GetMyInfo()->FaceIndex, 38);
    EXPECT_TRUE(waitUntil([&] { return said(saver, QStringLiteral("个人资料修改成功")); }));
    const Account after = *store.account(10001);
    EXPECT_EQ(after.nickName, QStringLiteral("新名字"));
    // The stored verifier now accepts the new digest and rejects the old one.
    EXPECT_TRUE(PasswordVerifier::check(after.verifier, QString::fromLatin1(newDigest)));
    EXPECT_FALSE(PasswordVerifier::check(after.verifier, QString::fromLatin1(digest)));

    // Only the nickname: the password stays.
    witness.clearEvents();
    // The current password is now the new one, so its digest is sent; the empty string as the new
    // digest keeps the verifier unchanged.
    saver.engine()->UpdateMyInfo(newDigest.constData(), Gbk::encode("再改").constData(), "", 38);
    ASSERT_TRUE(witness.waitFor("OnNickChanged"));
    EXPECT_EQ(store.account(10001)->verifier, after.verifier);
    EXPECT_EQ(store.account(10001)->nickName, QStringLiteral("再改"));
}

TEST_F(RoomEngine, ASecondEntryReplacesTheFirst)
{
    EngineClient watcher;
    ASSERT_TRUE(enterRoom(watcher, 1001, 10002));
    EngineClient first;
    ASSERT_TRUE(enterRoom(first, 1001, 10001));
    ASSERT_TRUE(waitUntil([&] { return watcher.seesUser(10001); }));
    watcher.clearEvents();

    EngineClient second;
    ASSERT_TRUE(enterRoom(second, 1001, 10001));
    // The first session is told with code 0 and a text saying the account entered elsewhere; the
    // reconnection test relies on code 1 meaning something else.
    ASSERT_TRUE(first.waitFor("OnDisconnected"));
    const EngineEvent dismissed = first.eventsNamed("OnDisconnected").front();
    EXPECT_EQ(dismissed.numbers[0], 0);
    EXPECT_TRUE(dismissed.texts[0].contains(QStringLiteral("别处")));
    EXPECT_TRUE(waitUntil([&] { return second.seesUser(10002); }));

    // The others see no leave and no second entry; the new session chats.
    sendChat(second, 0, {}, false, false, chatText(QStringLiteral("换了地方")));
    ASSERT_TRUE(
        waitUntil([&] { return messagesWith(watcher, 1, QStringLiteral("换了地方")) == 1; }));
    // The watcher was cleared before the second entry: a replacement is invisible to the room,
    // with no leave and no entry line.
    EXPECT_FALSE(watcher.has("OnUserLeave"));
    EXPECT_FALSE(watcher.has("OnUserEnter"));
}

// How the server goes away: killed (the link is lost) or stopped (its
// disconnection notice arrives).
class ServerLoss : public RoomEngine, public ::testing::WithParamInterface<bool>
{
};

TEST_P(ServerLoss, GivesCodeOneAndTheReconnectionEntersAgain)
{
    // True kills the server, false stops it.
    const bool killed = GetParam();
    // A killed server sends no notice: the engine sees the loss after its
    // transport's timeout, here 2 s instead of 45 s.
    ScopedPeerTimeout quick(killed ? "2000" : nullptr);
    EngineClient client;
    ASSERT_TRUE(enterRoom(client, 1001, 10001));
    // As the room window does: the engine is replaced inside the event.
    client.onEvent = [&client](const EngineEvent& event) {
        if (event.name == "OnDisconnected" && event.numbers[0] == 1)
            client.createInstance();
    };
    if (killed)
        server.kill();
    else
        server.stop();
    // The bound of 15 s leaves room for the 2 s transport timeout of a killed server.
    ASSERT_TRUE(client.waitFor("OnDisconnected", 15000));
    EXPECT_EQ(client.eventsNamed("OnDisconnected").front().numbers[0], 1);
    // The handler is removed so that later disconnections during the reconnection do not replace
    // the engine again.
    client.onEvent = nullptr;
    client.clearEvents();

    // Tries while the server is away, as the reconnection timer does, and
    // again while that attempt is pending.
    client.enter(1001, 10001);
    QCoreApplication::sendPostedEvents();
    client.enter(1001, 10001);
    // The restart with true is the one used wherever a test expects earlier saves to be found
    // again, as in the owner's save test.
    ASSERT_TRUE(server.start(true)) << server.errors().toStdString();
    // A refused attempt is cleared and repeated until one enters; the server may still be
    // starting, so failures are expected, for up to 20 s.
    ASSERT_TRUE(waitUntil(
        [&] {
            if (client.has("OnRoomEntered"))
                return true;
            if (client.has("OnEnterFailed")) {
                client.clearEvents();
                client.enter(1001, 10001);
            }
            return false;
        },
        20000));
    EXPECT_TRUE(waitUntil([&] { return client.seesUser(10001); }));
}

INSTANTIATE_TEST_SUITE_P(Ways, ServerLoss, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Killed" : "Stopped"; });

} // namespace

namespace {

// A room server that speaks the room protocol but answers an entry only as
// told: with a RoomEntered of another protocol version, or not at all.
class ScriptedRoomServer
{
public:
    // OtherVersion answers each entry with a RoomEntered whose version differs by one; Nothing
    // counts the entry and stays silent.
    enum class Answer
    {
        OtherVersion,
        Nothing
    };

    explicit ScriptedRoomServer(Answer answer) : m_answer(answer)
    {
        // Port 0 lets the system pick a free port, which port() then reports; a failed startup is
        // only recorded, for the test to assert on.
        m_started = m_peer.Startup(4, "127.0.0.1", 0);
        // serve runs from this 5 ms timer on the Qt event loop, so the fake server only answers
        // while the test is spinning the loop in waitFor or waitUntil.
        m_poll.setInterval(5);
        QObject::connect(&m_poll, &QTimer::timeout, [this] { serve(); });
        m_poll.start();
    }
    // The peer is shut down in the destructor body, before the timer member is destroyed.
    ~ScriptedRoomServer() { m_peer.Shutdown(0); }

    bool started() const { return m_started; }
    uint16_t port() const { return m_peer.LocalPort(); }
    int entries() const { return m_entries; }

private:
    // Every queued packet is drained on each tick. The first byte must be the MessageUser id and
    // the rest must decode as an envelope holding an entry request; anything else is ignored
    // without an answer.
    void serve()
    {
        while (auto packet = m_peer.Receive()) {
            RoomProtocol::Envelope request;
            if (packet->data.size() < 2 || packet->data[0] != net::PacketId::MessageUser ||
                !RoomProtocol::decodeMessage(
                    QByteArrayView(reinterpret_cast<const char*>(packet->data.data()) + 1,
                                   static_cast<qsizetype>(packet->data.size()) - 1),
                    &request) ||
                !request.has_enter())
                continue;
            // Entries are counted before the answer is chosen, so a silent server still shows that
            // the request arrived.
            ++m_entries;
            if (m_answer == Answer::Nothing)
                continue;
            RoomProtocol::Envelope reply;
            // The version is one above the client's own, the smallest difference that must be
            // rejected, and the room is echoed from the request.
            reply.mutable_entered()->set_version(RoomProtocol::Version + 1);
            reply.mutable_entered()->set_room(request.enter().room());
            QByteArray bytes = RoomProtocol::encodeMessage(reply);
            // The id byte is put in front, the same framing serve strips from incoming packets.
            bytes.prepend(static_cast<char>(net::PacketId::MessageUser));
            m_peer.Send(bytes.constData(), static_cast<size_t>(bytes.size()), packet->connection);
        }
    }

    Answer m_answer;
    net::Peer m_peer;
    bool m_started = false;
    int m_entries = 0;
    QTimer m_poll;
};

TEST(RoomEngineEntry, AnEntryOfAnotherProtocolVersionFailsWithAReason)
{
    ScriptedRoomServer server(ScriptedRoomServer::Answer::OtherVersion);
    ASSERT_TRUE(server.started());
    EngineClient client;
    client.enter(1001, 10001, {}, server.port());
    ASSERT_TRUE(client.waitFor("OnEnterFailed"));
    // Exactly one entry was sent; the client does not retry after a version mismatch.
    EXPECT_EQ(server.entries(), 1);
    EXPECT_FALSE(client.has("OnRoomEntered"));
    EXPECT_EQ(client.eventsNamed("OnEnterFailed").front().texts[0],
              QStringLiteral("房间服务器的版本与客户端不符，请更新客户端后再进入房间！"));
}

TEST(RoomEngineEntry, AnUnansweredEntryFailsAfterItsBound)
{
    ScriptedRoomServer server(ScriptedRoomServer::Answer::Nothing);
    ASSERT_TRUE(server.started());
    EngineClient client;
    QElapsedTimer clock;
    clock.start();
    client.enter(1001, 10001, {}, server.port());
    ASSERT_TRUE(waitUntil([&] { return server.entries() == 1; }));
    // The wait of 60 s is far above the bound measured below, so a timeout here means no failure
    // was reported at all.
    ASSERT_TRUE(client.waitFor("OnEnterFailed", 60000));
    EXPECT_GE(clock.elapsed(), 15000); // the bound runs from the connection
    EXPECT_EQ(client.eventsNamed("OnEnterFailed").front().texts[0],
              QStringLiteral("房间服务器没有应答，请稍后再试！"));
    // An unanswered entry is reported only as a failed entry, not also as a lost connection.
    EXPECT_FALSE(client.has("OnDisconnected"));
}

} // namespace

// Management through the engines: the records change before their events, so
// a window reading them from inside the event sees the new rank and ban.
TEST_F(RoomEngine, RankAndBanChangesReachEveryoneWithTheRecordsAhead)
{
    EngineClient manager;
    // 10004 is a room manager of 1001 and can make 10002 a temporary manager; 10001 is there to
    // watch.
    ASSERT_TRUE(enterRoom(manager, 1001, 10004));
    EngineClient target;
    ASSERT_TRUE(enterRoom(target, 1001, 10002));
    EngineClient witness;
    ASSERT_TRUE(enterRoom(witness, 1001, 10001));
    ASSERT_TRUE(waitUntil([&] { return manager.seesUser(10001) && target.seesUser(10001); }));

    // The handlers read the engines' records from inside the events, so the values saved here show
    // what the records held when each event fired.
    int16_t ownTypeAtEvent = 0;
    target.onEvent = [&](const EngineEvent& event) {
        if (event.name == "OnUserTypeChanged")
            ownTypeAtEvent = target.engine()->GetMyInfo()->UserType;
    };
    int16_t listedTypeAtEvent = 0;
    int ownBanAtEvent = -1;
    witness.onEvent = [&](const EngineEvent& event) {
        if (event.name == "OnUserTypeChanged")
            listedTypeAtEvent = witness.engine()->GetUserInfo(10002)->UserType;
        if (event.name == "OnChatBanChanged")
            ownBanAtEvent = witness.engine()->GetMyInfo()->ChatBanned;
    };
    manager.engine()->AddTempManager(10002);
    ASSERT_TRUE(target.waitFor("OnUserTypeChanged"));
    ASSERT_TRUE(witness.waitFor("OnUserTypeChanged"));
    // A temporary manager has rank 29, and both the target's own record and the witness's list
    // hold it when the event is raised.
    EXPECT_EQ(ownTypeAtEvent, 29);
    EXPECT_EQ(listedTypeAtEvent, 29);
    EXPECT_EQ(witness.eventsNamed("OnUserTypeChanged")[0].numbers,
              (std::vector<int64_t>{10002, 29}));

    // The ban is put on the witness, 10001, whose own record must show ChatBanned as 1 when
    // OnChatBanChanged arrives.
    manager.engine()->SetChatBan(10001, 2, 86400000, 1);
    ASSERT_TRUE(witness.waitFor("OnChatBanChanged"));
    EXPECT_EQ(ownBanAtEvent, 1);
    // A banned line sent straight through the engine is still refused.
    witness.clearEvents();
    target.clearEvents();
    // The line is sent raw through the engine, without the helpers; being ASCII it needs no GBK
    // encoding.
    witness.engine()->SendChat(0, "", 0, 0, "<FONT STYLE=\"color:#000000\">hi</FONT>");
    ASSERT_TRUE(witness.waitFor("OnShowMessage"));
    EXPECT_TRUE(witness.eventsNamed("OnShowMessage")[0].texts[0].contains(
        QStringLiteral("您在本房间被禁止发言")));
    // The target was cleared just before, so no OnShowMessage on it means the banned line reached
    // nobody.
    EXPECT_FALSE(target.has("OnShowMessage"));

    // The temporary manager may lift it.
    target.engine()->SetChatBan(10001, 2, 86400000, 0);
    ASSERT_TRUE(witness.waitFor("OnChatBanChanged"));
    EXPECT_EQ(ownBanAtEvent, 0);
}

TEST_F(RoomEngine, OperationsBeyondTheRankAreRefusedByTheService)
{
    EngineClient user;
    ASSERT_TRUE(enterRoom(user, 1001, 10001));
    EngineClient other;
    ASSERT_TRUE(enterRoom(other, 1001, 10002));
    ASSERT_TRUE(waitUntil([&] { return user.seesUser(10002); }));
    other.clearEvents();
    user.clearEvents();
    // Whatever the menu would have shown, a registered user may do none of these.
    user.engine()->PunishUser(1, 10002);
    user.engine()->SetChatBan(10002, 2, 86400000, 1);
    user.engine()->AddTempManager(10002);
    user.engine()->AddRoomManager(10002);
    user.engine()->QueryUserIP(10002);
    user.engine()->QueryUserDetail(10002);
    // At least six notices are awaited, and every OnShowMessage received must be the permission
    // refusal, so no other message may slip in.
    ASSERT_TRUE(waitUntil([&] { return user.eventsNamed("OnShowMessage").size() >= 6; }));
    for (const EngineEvent& event : user.eventsNamed("OnShowMessage"))
        EXPECT_TRUE(event.texts[0].contains(QStringLiteral("您没有执行此操作的权限。")));
    EXPECT_FALSE(other.has("OnDisconnected"));
    EXPECT_FALSE(other.has("OnUserTypeChanged"));
    EXPECT_FALSE(other.has("OnChatBanChanged"));
    // The query for details was refused, so no OnUserDetail came back.
    EXPECT_FALSE(user.has("OnUserDetail"));
}

// The owner's save: the records change when the room's new settings arrive,
// for everyone, with the name, ranks and texts following; a restart keeps it.
TEST_F(RoomEngine, AnOwnersSaveReachesEveryoneAndOutlivesARestart)
{
    EngineClient owner;
    ASSERT_TRUE(enterRoom(owner, 1001, 10003));
    EngineClient user;
    ASSERT_TRUE(enterRoom(user, 1001, 10002));
    ASSERT_TRUE(waitUntil([&] { return owner.seesUser(10002); }));
    // The entry's own note may still be on its way: let it arrive before clearing.
    ASSERT_TRUE(user.waitFor("OnRoomNote"));
    user.clearEvents();

    // Copies are edited, not the engine's records, which change only when the room sends the new
    // settings back.
    TRoomSettings settings = *owner.engine()->GetRoomSettings();
    TRoomNotices notices = *owner.engine()->GetRoomNotices();
    settings.RoomName.setText(QStringLiteral("新的房间"));
    settings.AllowPublicChat = 0;
    settings.ViceOwner3 = 10002;
    // Notice1 is a fixed character array in the record; the short literal fits it.
    std::strcpy(notices.Notice1, "<b>new note</b>");
    owner.engine()->SaveRoomSettings(&settings, 1, &notices, 1);
    // Right after the save the owner's record still holds the old name, showing that the update
    // waits for the room's answer.
    EXPECT_EQ(owner.engine()->GetRoomSettings()->RoomName.text(), QStringLiteral("演示房间"))
        << "not before the room answers";

    ASSERT_TRUE(user.waitFor("OnRoomNameChanged"));
    EXPECT_EQ(user.eventsNamed("OnRoomNameChanged")[0].texts[0], QStringLiteral("新的房间"));
    // The packed field is copied into a local before comparing, as the unary plus does elsewhere.
    const uint8_t publicChat = user.engine()->GetRoomSettings()->AllowPublicChat;
    EXPECT_EQ(publicChat, 0);
    ASSERT_TRUE(user.waitFor("OnUserTypeChanged"));
    // Naming 10002 as ViceOwner3 changes its rank to 49, and the room tells everyone with
    // OnUserTypeChanged.
    EXPECT_EQ(user.eventsNamed("OnUserTypeChanged")[0].numbers, (std::vector<int64_t>{10002, 49}));
    const int16_t ownType = user.engine()->GetMyInfo()->UserType; // packed records: copies
    EXPECT_EQ(ownType, 49);
    ASSERT_TRUE(user.waitFor("OnRoomNote"));
    EXPECT_EQ(user.eventsNamed("OnRoomNote")[0].texts[0], QStringLiteral("<b>new note</b>"));
    ASSERT_TRUE(owner.waitFor("OnRoomNameChanged"));
    const int32_t viceOwner3 = owner.engine()->GetRoomSettings()->ViceOwner3;
    EXPECT_EQ(viceOwner3, 10002);
    EXPECT_STREQ(owner.engine()->GetRoomNotices()->Notice1, "<b>new note</b>");

    // The hall's page lists the room by its new name.
    QNetworkAccessManager network;
    QNetworkReply* reply = network.get(QNetworkRequest(QUrl(server.webBase() + "/hall")));
    ASSERT_TRUE(waitUntil([&] { return reply->isFinished(); }));
    EXPECT_TRUE(QString::fromUtf8(reply->readAll()).contains(QStringLiteral("新的房间")));
    reply->deleteLater();

    // Both engines are closed before the server stops, so neither tries to reconnect during the
    // restart.
    owner.closeInstance();
    user.closeInstance();
    server.stop();
    ASSERT_TRUE(server.start(true)) << server.errors().toStdString();
    // The restarted server may listen on another port, so the default is set again before the next
    // client is made.
    EngineClient::defaultPort = server.roomPort();
    EngineClient again;
    ASSERT_TRUE(enterRoom(again, 1001, 10002));
    const EngineEvent entered = again.eventsNamed("OnRoomEntered")[0];
    EXPECT_EQ(entered.texts[0], QStringLiteral("新的房间"));
    // After the restart the entry carries the new name and numbers[3], the rank 49, showing both
    // were saved in the database.
    EXPECT_EQ(entered.numbers[3], 49);
    const uint8_t publicChatAgain = again.engine()->GetRoomSettings()->AllowPublicChat;
    EXPECT_EQ(publicChatAgain, 0);
}

// Loudspeaker lines and notices straight through engines: what the room
// service refuses comes back to the sender as a notice, and nobody sees it.
TEST_F(RoomEngine, EveryBroadcastRefusalComesBackAsANotice)
{
    EngineClient user;
    ASSERT_TRUE(enterRoom(user, 1001, 10001));
    EngineClient vip;
    ASSERT_TRUE(enterRoom(vip, 1001, 10005));
    EngineClient service;
    ASSERT_TRUE(enterRoom(service, 1001, 10007));
    ASSERT_TRUE(waitUntil([&] { return user.seesUser(10007); }));
    // One refused broadcast: the client that sends it, the call made through its engine and the
    // notice it must get back.
    struct Case
    {
        EngineClient* from;
        std::function<void(IClientEngine*)> send;
        const char* notice;
    };
    const QByteArray line = chatText(QStringLiteral("测试广播"));
    // 201 characters of text inside the chat wrapper exceed the limit of both loudspeaker lines
    // and system notices.
    const QByteArray tooLong = chatText(QString(201, u'a'));
    const QByteArray header = Gbk::encode(
        QStringLiteral("<FONT STYLE=\"FONT:bold 11pt 宋体; color: red\">【系统通知】：</FONT>"));
    // altered differs from header only in using an ASCII colon where header has a full-width one;
    // a system notice with it is refused as disallowed content.
    const QByteArray altered = Gbk::encode(
        QStringLiteral("<FONT STYLE=\"FONT:bold 11pt 宋体; color: red\">【系统通知】:</FONT>"));
    const Case cases[] = {
        {&user, [&](IClientEngine* e) { e->SendLoudspeaker(line.constData(), 0); },
         "注册用户暂时无法使用此功能，请升级成VIP用户！"},
        {&vip, [&](IClientEngine* e) { e->SendLoudspeaker(line.constData(), 1); },
         "世界喇叭暂未开放。"},
        {&vip, [&](IClientEngine* e) { e->SendLoudspeaker(tooLong.constData(), 0); },
         "您输入的字数超过最大字符限制！"},
        {&user, [&](IClientEngine* e) { e->SendTempNotice(line.constData()); },
         "您没有发送临时公告的权限。"},
        {&vip, [&](IClientEngine* e) { e->SendSystemNotice((header + line).constData()); },
         "您没有发送系统公告的权限。"},
        {&service, [&](IClientEngine* e) { e->SendSystemNotice((altered + line).constData()); },
         "消息含有不允许的内容，未能发送。"},
        {&service, [&](IClientEngine* e) { e->SendSystemNotice((header + tooLong).constData()); },
         "您输入的字数超过最大字符限制！"},
    };
    // Each case clears its sender first, so the notice found belongs to that case alone.
    for (const Case& c : cases) {
        c.from->clearEvents();
        c.send(c.from->engine());
        ASSERT_TRUE(waitUntil([&] {
            return messagesWith(*c.from, 0, QString::fromUtf8(c.notice)) > 0;
        })) << c.notice;
    }
    // No client got a loudspeaker line or a balance change, and no message of kind 0 carries the
    // test text, so nothing was charged or shown.
    for (EngineClient* client : {&user, &vip, &service}) {
        EXPECT_FALSE(client->has("OnLoudspeaker"));
        EXPECT_FALSE(client->has("OnBalance"));
        EXPECT_EQ(messagesWith(*client, 0, QStringLiteral("测试广播")), 0) << "nothing shown";
    }
}

TEST_F(RoomEngine, BroadcastsReachEveryoneAndTheBalanceIsInTheRecordFirst)
{
    EngineClient witness;
    ASSERT_TRUE(enterRoom(witness, 1001, 10001));
    EngineClient vip;
    ASSERT_TRUE(enterRoom(vip, 1001, 10005));
    EngineClient manager;
    ASSERT_TRUE(enterRoom(manager, 1001, 10004));
    EngineClient service;
    ASSERT_TRUE(enterRoom(service, 1001, 10007));
    ASSERT_TRUE(waitUntil([&] { return witness.seesUser(10007); }));
    // Read inside the event, the gold shows whether the record was updated before OnBalance was
    // raised.
    int32_t goldAtEvent = 0;
    vip.onEvent = [&](const EngineEvent& event) {
        if (event.name == "OnBalance")
            goldAtEvent = vip.engine()->GetMyInfo()->Gold;
    };
    vip.engine()->SendLoudspeaker(chatText(QStringLiteral("大家好\\e101")).constData(), 0);
    ASSERT_TRUE(vip.waitFor("OnBalance"));
    // Account 10005 starts with 200000 gold, as the killed-service test assumes, so one
    // loudspeaker line leaves 198000 with the score of 3000 unchanged.
    EXPECT_EQ(vip.eventsNamed("OnBalance")[0].numbers, (std::vector<int64_t>{198000, 3000}));
    EXPECT_EQ(goldAtEvent, 198000);
    for (EngineClient* client : {&witness, &vip}) {
        ASSERT_TRUE(client->waitFor("OnLoudspeaker"));
        const QString html = client->eventsNamed("OnLoudspeaker")[0].texts[0];
        // The line shows the sender as a link with nickname and number, and the emotion escape
        // turns into an image right after the text.
        EXPECT_TRUE(html.contains(QStringLiteral(">蓝钻会员(10005)</a>"))) << html.toStdString();
        EXPECT_TRUE(html.contains(QStringLiteral("大家好<img src="))) << html.toStdString();
    }
    // OnBalance goes only to the account that paid.
    EXPECT_FALSE(witness.has("OnBalance")) << "another account's balance";

    // A temporary notice from the room manager, then a system notice from the service account with
    // the exact header the rules require.
    manager.engine()->SendTempNotice(chatText(QStringLiteral("今晚开会")).constData());
    service.engine()->SendSystemNotice(
        (Gbk::encode(QStringLiteral(
             "<FONT STYLE=\"FONT:bold 11pt 宋体; color: red\">【系统通知】：</FONT>")) +
         chatText(QStringLiteral("系统维护")))
            .constData());
    for (EngineClient* client : {&witness, &manager, &service}) {
        ASSERT_TRUE(waitUntil([&] {
            return messagesWith(*client, 0, QStringLiteral("【临时公告】")) == 1 &&
                   messagesWith(*client, 0, QStringLiteral("【系统通知】：")) == 1;
        }));
    }
    for (const EngineEvent& event : witness.eventsNamed("OnShowMessage")) {
        if (event.texts[0].contains(QStringLiteral("今晚开会"))) {
            // The temporary notice arrives among the public lines, numbers[0] being 1, and names
            // the manager as a link.
            EXPECT_EQ(event.numbers[0], 1) << "among the public lines";
            EXPECT_TRUE(event.texts[0].contains(QStringLiteral(">演示管理(10004)</a>")));
        }
    }
}

// Two accounts with gold for exactly three lines each send five at once:
// three of each are charged and shown, the rest refused, and no coin is lost.
TEST_F(RoomEngine, ConcurrentLoudspeakersChargeExactlyTheGoldThereIs)
{
    constexpr int Lines = 3;
    constexpr int Sent = 5;
    {
        SqliteStore store;
        ASSERT_TRUE(store.open(server.databasePath()));
        for (const int32_t account : {10005, 10009}) {
            const Account before = *store.account(account);
            // The deposit moves all but three loudspeaker prices of carried gold into the bank, so
            // each account can pay for exactly Lines lines.
            ASSERT_EQ(
                store.bank(account, BankOperation::Deposit, before.gold - Lines * LoudspeakerPrice)
                    .error,
                QString());
        }
    }
    EngineClient witness;
    ASSERT_TRUE(enterRoom(witness, 1001, 10001));
    EngineClient first;
    ASSERT_TRUE(enterRoom(first, 1001, 10005));
    EngineClient second;
    ASSERT_TRUE(enterRoom(second, 1001, 10009));
    // The sends of the two accounts are interleaved so that the service handles both at once.
    for (int i = 0; i < Sent; ++i) {
        first.engine()->SendLoudspeaker(chatText(QStringLiteral("一%1").arg(i)).constData(), 0);
        second.engine()->SendLoudspeaker(chatText(QStringLiteral("二%1").arg(i)).constData(), 0);
    }
    const QString shortOfGold = QStringLiteral("您的金币不足，不能发送小喇叭！");
    // Each account gets two refusals, Sent minus Lines, and the witness sees six lines, two times
    // Lines.
    ASSERT_TRUE(waitUntil([&] {
        return messagesWith(first, 0, shortOfGold) == Sent - Lines &&
               messagesWith(second, 0, shortOfGold) == Sent - Lines &&
               witness.eventsNamed("OnLoudspeaker").size() == 2 * Lines;
    }));
    // The short wait lets any late extra line arrive before the count is checked again.
    QTest::qWait(200); // nothing more arrives
    EXPECT_EQ(witness.eventsNamed("OnLoudspeaker").size(), size_t(2 * Lines));
    SqliteStore store;
    ASSERT_TRUE(store.open(server.databasePath()));
    for (EngineClient* client : {&first, &second}) {
        // Both the stored gold and the engine's own record must be 0: everything carried was spent
        // and nothing more.
        const int32_t account = client->engine()->GetMyInfo()->UserID;
        const Account after = *store.account(account);
        EXPECT_EQ(after.gold, 0) << account;
        const int32_t recordGold = client->engine()->GetMyInfo()->Gold;
        EXPECT_EQ(recordGold, 0) << account;
    }
}

// The bank moves the gold carried: every room the account is in hears of it.
TEST_F(RoomEngine, ABankMoveReachesTheAccountsRoomsAsItsBalance)
{
    EngineClient first;
    ASSERT_TRUE(enterRoom(first, 1001, 10005));
    EngineClient second;
    ASSERT_TRUE(enterRoom(second, 1003, 10005));
    EngineClient other;
    ASSERT_TRUE(enterRoom(other, 1001, 10001));
    // The lobby connection carries bank requests; operation 1 takes gold out of the bank, as the
    // concurrent test notes.
    LobbyClient lobby(server.lobbyPort());
    ASSERT_TRUE(lobby.connected);
    const HallProtocol::BankReplyMessage reply = HallProtocol::decodeBankReply(lobby.request(
        HallProtocol::encode(HallProtocol::BankRequestMessage{10005, Md5Hex("demo123"), 1, 5000})));
    ASSERT_EQ(reply.errorText, QString());
    // 200000 carried plus 5000 taken out gives 205000.
    ASSERT_EQ(reply.carried, 205000);
    // Both sessions of 10005, in rooms 1001 and 1003, get the new balance, and their records
    // already hold it.
    for (EngineClient* client : {&first, &second}) {
        ASSERT_TRUE(client->waitFor("OnBalance"));
        EXPECT_EQ(client->eventsNamed("OnBalance")[0].numbers,
                  (std::vector<int64_t>{205000, 3000}));
        const int32_t gold = client->engine()->GetMyInfo()->Gold;
        EXPECT_EQ(gold, 205000);
    }
    QTest::qWait(200);
    EXPECT_FALSE(other.has("OnBalance"));
}

// Gifts through engines: priced by the service, moved in one transfer, the
// line for the room, the record for the two parties.
TEST_F(RoomEngine, AGiftMovesItsPriceAndReachesTheRoomAndBothParties)
{
    EngineClient giver;
    ASSERT_TRUE(enterRoom(giver, 1001, 10005));
    EngineClient taker;
    ASSERT_TRUE(enterRoom(taker, 1001, 10002));
    EngineClient manager;
    ASSERT_TRUE(enterRoom(manager, 1001, 10004));
    ASSERT_TRUE(waitUntil([&] { return giver.seesUser(10004) && manager.seesUser(10002); }));
    // 520 roses at 10 gold each cost 5200 gold.
    giver.engine()->SendGift(10002, 101, 520, "", 0); // 玫瑰, 10 gold each
    for (EngineClient* client : {&giver, &taker, &manager})
        ASSERT_TRUE(
            waitUntil([&] { return messagesWith(*client, 4, QStringLiteral("520个玫瑰")) == 1; }));
    // OnGift is raised only for the giver and the receiver, not for other users in the room.
    ASSERT_TRUE(giver.waitFor("OnGift"));
    ASSERT_TRUE(taker.waitFor("OnGift"));
    EXPECT_FALSE(manager.has("OnGift")) << "no record for a bystander";
    const EngineEvent record = taker.eventsNamed("OnGift")[0];
    // The record lists giver, receiver, gift, 1, quantity and the price twice, here 5200.
    EXPECT_EQ(record.numbers, (std::vector<int64_t>{10005, 10002, 101, 1, 520, 5200, 5200}));
    ASSERT_TRUE(waitUntil([&] { return giver.has("OnBalance") && taker.has("OnBalance"); }));
    // The giver goes from 200000 to 194800 gold and keeps 3000 score; the receiver keeps its
    // 100000 gold and goes from 2000 to 7200 score.
    EXPECT_EQ(giver.eventsNamed("OnBalance").back().numbers, (std::vector<int64_t>{194800, 3000}));
    EXPECT_EQ(taker.eventsNamed("OnBalance").back().numbers, (std::vector<int64_t>{100000, 7200}));
    // The manager of rank 30 also gets the relayed copy of the gift line; the receiver does not.
    EXPECT_EQ(messagesWith(manager, 4, QStringLiteral("[转播]")), 1) << "rank 30 relays";
    EXPECT_EQ(messagesWith(taker, 4, QStringLiteral("[转播]")), 0);
    EXPECT_EQ(messagesWith(taker, 0, QStringLiteral("送给您")), 1) << "the receiver's prompt";
    SqliteStore store;
    ASSERT_TRUE(store.open(server.databasePath()));
    EXPECT_EQ(store.account(10005)->gold, 194800);
    EXPECT_EQ(store.account(10002)->score, 7200);
}

TEST_F(RoomEngine, EveryGiftRefusalMovesNothing)
{
    EngineClient giver;
    ASSERT_TRUE(enterRoom(giver, 1001, 10005));
    EngineClient taker;
    ASSERT_TRUE(enterRoom(taker, 1001, 10002));
    ASSERT_TRUE(waitUntil([&] { return giver.seesUser(10002); }));
    {
        // The receiver's score just below the top, written straight into the store.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(server.databasePath().toUtf8().constData(), &db), SQLITE_OK);
        sqlite3_busy_timeout(db, 5000);
        EXPECT_EQ(sqlite3_exec(db,
                               "UPDATE accounts SET score = 2147483000, gold = 2147483000 "
                               "WHERE number = 10002; "
                               "UPDATE accounts SET gold = 3000000 WHERE number = 10005",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    IClientEngine* engine = giver.engine();
    // Each case is built as a call to make later, so the table can list calls and their notices
    // side by side.
    const auto gift = [engine](int32_t to, int32_t gift, int32_t quantity, const char* message,
                               int32_t world = 0) {
        return [=] { engine->SendGift(to, gift, quantity, message, world); };
    };
    const auto cheque = [engine](int32_t to, int32_t gift, int32_t amount) {
        return [=] { engine->SendCheque(to, gift, amount, "nick"); };
    };
    // Each entry is a send and the notice the giver must get for it. With 3000000 gold, a cheque
    // of amount 5000 is refused for want of gold while amount 50 passes that check and is stopped
    // at the receiver's ceiling.
    const std::pair<std::function<void()>, const char*> cases[] = {
        {gift(10002, 101, 0, ""), "礼物数量必须大于0！"},
        {gift(10002, 101, -5, ""), "礼物数量必须大于0！"},
        {gift(10002, 503, 999999, ""), "您的金币不足，请先充值！"},
        {gift(10002, 403, 1, ""), "该礼物不能这样赠送。"},
        {gift(10002, 505, 1, ""), "该礼物不能这样赠送。"},
        {gift(10002, 101, 1, "hello"), "该礼物不能附带赠言。"},
        {gift(10002, 504, 1,
              "\xd2\xbb\xb6\xfe\xc8\xfd\xcb\xc4\xce\xe5\xc1\xf9\xc6\xdf"
              "\xb0\xcb\xbe\xc5\xca\xae\xd2\xbb\xb6\xfe\xc8\xfd\xcb\xc4"
              "\xce\xe5\xc1\xf9\xc6\xdf\xb0\xcb\xbe\xc5\xca\xae\xd2\xbb"),
         "赠言不能超过20个字！"}, // 21 characters in GBK
        {gift(10002, 504, 1, "hi\x01"), "赠言含有不允许的字符。"},
        {gift(10002, 101, 1, "", 1), "该礼物不存在。"}, // not a world gift
        {gift(10002, 999, 1, ""), "该礼物不存在。"},
        {gift(10005, 101, 1, ""), "不能给自己赠送礼物！"},
        {gift(10009, 101, 1, ""), "对方不在房间中。"},
        {gift(10002, 102, 20, ""), "对方的金币或积分已达上限，不能再接受礼物。"},
        {cheque(10002, 403, 49), "支票金额只能是50到5000万！"},
        {cheque(10002, 403, 5001), "支票金额只能是50到5000万！"},
        {cheque(10002, 101, 50), "该礼物不是支票。"},
        {cheque(10005, 403, 50), "不能给自己赠送礼物！"},
        {cheque(10009, 403, 50), "对方不在房间中。"},
        {cheque(10002, 403, 5000), "您的金币不足，请先充值！"},
        {cheque(10002, 403, 50), "对方的金币或积分已达上限，不能再接受礼物。"},
    };
    for (const auto& [send, notice] : cases) {
        giver.clearEvents();
        send();
        // The structured binding is copied into the lambda by an init-capture, since the lambda
        // needs its own copy of the name.
        ASSERT_TRUE(waitUntil([&, notice = notice] {
            return messagesWith(giver, 0, QString::fromUtf8(notice)) > 0;
        })) << notice;
    }
    EXPECT_FALSE(giver.has("OnGift"));
    EXPECT_FALSE(taker.has("OnGift"));
    SqliteStore store;
    ASSERT_TRUE(store.open(server.databasePath()));
    // None of the refused sends took any gold from the giver.
    EXPECT_EQ(store.account(10005)->gold, 3000000);
}

// Two accounts give each other 1,000 gifts each while the bank moves their
// gold in and out: every gift once on the ledger, no coin made or lost.
TEST_F(RoomEngine, GiftsAndBankMovesTogetherKeepEveryAccountExact)
{
    constexpr int Each = 1000;
    EngineClient first;
    ASSERT_TRUE(enterRoom(first, 1001, 10005));
    EngineClient second;
    ASSERT_TRUE(enterRoom(second, 1001, 10009));
    ASSERT_TRUE(waitUntil([&] { return first.seesUser(10009) && second.seesUser(10005); }));
    Account start[2];
    {
        SqliteStore store;
        ASSERT_TRUE(store.open(server.databasePath()));
        start[0] = *store.account(10005);
        start[1] = *store.account(10009);
    }
    // The flag stops the bank thread, which makes its own lobby connection so that its requests
    // run alongside the gifts.
    std::atomic<bool> banking{true};
    std::thread bank([&] {
        LobbyClient lobby(server.lobbyPort());
        for (int i = 0; banking && lobby.connected; ++i) {
            // Two requests go to 10005, then two to 10009; each pair takes 700 out and puts 700
            // back, so a pair that is cut short leaves gold and bank together unchanged.
            const int32_t account = i % 4 < 2 ? 10005 : 10009;
            const uint16_t operation = i % 2 == 0 ? 1 : 0; // out of the bank, then back in
            lobby.request(HallProtocol::encode(
                HallProtocol::BankRequestMessage{account, Md5Hex("demo123"), operation, 700}));
        }
    });
    for (int i = 0; i < Each; ++i) {
        first.engine()->SendGift(10009, 101, 1, "", 0);
        second.engine()->SendGift(10005, 101, 1, "", 0);
        // Every 100 rounds the event loop runs, letting the engines send and receive before the
        // rest of the burst is queued.
        if (i % 100 == 99)
            QCoreApplication::processEvents();
    }
    const bool all = waitUntil(
        [&] {
            // Each engine records every gift it gives and every gift it receives, so each waits
            // for 2000 OnGift events.
            return first.eventsNamed("OnGift").size() == 2 * Each &&
                   second.eventsNamed("OnGift").size() == 2 * Each;
        },
        60000);
    // The thread is stopped and joined before the ASSERT, which may leave the test early; a
    // joinable std::thread destroyed on that path would end the program.
    banking = false;
    bank.join();
    ASSERT_TRUE(all) << first.eventsNamed("OnGift").size() << " and "
                     << second.eventsNamed("OnGift").size() << " records";

    SqliteStore store;
    ASSERT_TRUE(store.open(server.databasePath()));
    const int32_t numbers[2] = {10005, 10009};
    for (int i = 0; i < 2; ++i) {
        const Account end = *store.account(numbers[i]);
        // Each paid 10 gold per gift and earned 10 score per gift received.
        EXPECT_EQ(int64_t(end.gold) + end.bank, int64_t(start[i].gold) + start[i].bank - 10 * Each)
            << numbers[i];
        EXPECT_EQ(end.score, start[i].score + 10 * Each) << numbers[i];
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(server.databasePath().toUtf8().constData(), &db), SQLITE_OK);
    sqlite3_stmt* rows = nullptr;
    // Each account's gift rows are counted, together with their distinct request ids; 1000 of each
    // means no gift was written twice or lost.
    ASSERT_EQ(sqlite3_prepare_v2(db,
                                 "SELECT account, COUNT(*), COUNT(DISTINCT request_id) FROM ledger "
                                 "WHERE kind = 'gift' GROUP BY account ORDER BY account",
                                 -1, &rows, nullptr),
              SQLITE_OK);
    for (const int32_t account : numbers) {
        ASSERT_EQ(sqlite3_step(rows), SQLITE_ROW);
        EXPECT_EQ(sqlite3_column_int(rows, 0), account);
        EXPECT_EQ(sqlite3_column_int(rows, 1), Each) << "one row per gift";
        EXPECT_EQ(sqlite3_column_int(rows, 2), Each) << "one row per request";
    }
    sqlite3_finalize(rows);
    sqlite3_close(db);
}

// The service killed in a burst of gifts: every gift the giver was told of
// is on the ledger after a restart, none twice, and the balances match it.
TEST_F(RoomEngine, AKilledServiceLosesNoGiftItTold)
{
    EngineClient giver;
    ASSERT_TRUE(enterRoom(giver, 1001, 10005));
    EngineClient taker;
    ASSERT_TRUE(enterRoom(taker, 1001, 10002));
    ASSERT_TRUE(waitUntil([&] { return giver.seesUser(10002); }));
    // 500 gifts are queued at once so that the kill below lands in the middle of the burst.
    for (int i = 0; i < 500; ++i)
        giver.engine()->SendGift(10002, 101, 1, "", 0);
    ASSERT_TRUE(waitUntil([&] { return giver.eventsNamed("OnGift").size() >= 50; }));
    server.kill();
    // The events already recorded are counted after the kill, and each is a gift the giver was
    // told of.
    const auto told = static_cast<int>(giver.eventsNamed("OnGift").size());
    ASSERT_TRUE(server.start(true)) << server.errors().toStdString();

    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(server.databasePath().toUtf8().constData(), &db), SQLITE_OK);
    sqlite3_stmt* rows = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db,
                                 "SELECT COUNT(*), COUNT(DISTINCT request_id) FROM ledger "
                                 "WHERE kind = 'gift' AND account = 10005",
                                 -1, &rows, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(rows), SQLITE_ROW);
    const int stored = sqlite3_column_int(rows, 0);
    EXPECT_EQ(sqlite3_column_int(rows, 1), stored) << "none twice";
    sqlite3_finalize(rows);
    sqlite3_close(db);
    // Every gift told of must be stored, and no more than the 500 sent.
    EXPECT_GE(stored, told) << "every gift told of is stored";
    EXPECT_LE(stored, 500);
    SqliteStore store;
    ASSERT_TRUE(store.open(server.databasePath()));
    // The balances must follow the ledger: 200000 less 10 per stored gift for the giver, 2000 plus
    // 10 for the receiver.
    EXPECT_EQ(store.account(10005)->gold, 200000 - 10 * stored);
    EXPECT_EQ(store.account(10002)->score, 2000 + 10 * stored);
}

namespace {

// Says hello on a relay port from a socket of its own; the number the
// welcome names, or 0.
uint32_t helloOnRelay(uint16_t port)
{
    // A separate socket is used, so the answer proves the relay knows the port by itself, not by
    // the engine's link; SOCK_CLOEXEC keeps it out of child processes.
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(port);
    MediaProtocol::Datagram hello;
    hello.kind = MediaProtocol::Kind::Hello;
    const std::vector<uint8_t> bytes = MediaProtocol::Encode(hello);
    // The result of sendto is not checked; a lost hello just leads to no welcome and a result of
    // 0.
    sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    pollfd ready{fd, POLLIN, 0};
    uint32_t user = 0;
    std::vector<uint8_t> answer(MediaProtocol::MaxDatagram);
    // The welcome is awaited for up to 5 s; a negative size from recv is clamped to 0, so Decode
    // is given an empty span.
    if (poll(&ready, 1, 5000) == 1) {
        const ssize_t size = recv(fd, answer.data(), answer.size(), 0);
        const auto welcome = MediaProtocol::Decode(std::span(answer.data(), size > 0 ? size : 0));
        if (welcome && welcome->kind == MediaProtocol::Kind::Welcome)
            user = welcome->user;
    }
    ::close(fd);
    return user;
}

} // namespace

// A public microphone taken and left through the engine: both engines are
// told with ports of their own on the server's relay, which knows whose
// they are; what the rights forbid is refused.
TEST_F(RoomEngine, APublicMicrophoneGoesThroughTheServiceAndItsRelay)
{
    EngineClient holder;
    EngineClient viewer;
    ASSERT_TRUE(enterRoom(holder, 1001, 10001));
    ASSERT_TRUE(enterRoom(viewer, 1001, 10002));
    // Mode 1 asks for a public microphone; both engines are told with OnMicVideo.
    holder.engine()->OpenMyMic(1);
    ASSERT_TRUE(holder.waitFor("OnMicVideo"));
    ASSERT_TRUE(viewer.waitFor("OnMicVideo"));
    const EngineEvent own = holder.eventsNamed("OnMicVideo").front();
    const EngineEvent seen = viewer.eventsNamed("OnMicVideo").front();
    // is me, uid, type, level, mode, frame, address A, address B, port
    EXPECT_EQ(own.numbers[0], 1);
    // numbers[0] is 1 only in the holder's own event.
    EXPECT_EQ(seen.numbers[0], 0);
    EXPECT_EQ(seen.numbers[1], 10001);
    EXPECT_EQ(seen.numbers[4], 1);
    EXPECT_EQ(seen.numbers[5], 0) << "the first position";
    // Address A must be the loopback address, as resolved from its text; address B is 0.
    EXPECT_EQ(seen.numbers[6], int64_t(ResolveHost(QStringLiteral("127.0.0.1"))));
    EXPECT_EQ(seen.numbers[7], 0);
    EXPECT_NE(own.numbers[8], seen.numbers[8]) << "a port each";
    // Each port answers a hello with the number of the user it was made for.
    EXPECT_EQ(helloOnRelay(static_cast<uint16_t>(own.numbers[8])), 10001u);
    EXPECT_EQ(helloOnRelay(static_cast<uint16_t>(seen.numbers[8])), 10002u);
    // The holder's own MicMode and the others' OnMicModeChanged both show mode 1.
    EXPECT_TRUE(waitUntil([&] { return holder.engine()->GetMyInfo()->MicMode == 1; }));
    ASSERT_TRUE(viewer.waitFor("OnMicModeChanged"));
    EXPECT_EQ(viewer.eventsNamed("OnMicModeChanged").front().numbers,
              (std::vector<int64_t>{10001, 1}));

    // Three requests a registered user may not make: dropping another's microphone, asking for
    // mode 7 and inviting to a microphone. Two get the permission notice and mode 7 gets "没有这种麦".
    viewer.engine()->DropUserMic(10001);
    viewer.engine()->OpenMyMic(7);
    viewer.engine()->InviteToMic(1, 10001);
    EXPECT_TRUE(waitUntil([&] {
        return messagesWith(viewer, 0, QStringLiteral("您没有执行此操作的权限。")) == 2 &&
               messagesWith(viewer, 0, QStringLiteral("没有这种麦。")) == 1;
    })) << "each refused with its notice";

    holder.engine()->CloseMyMic();
    ASSERT_TRUE(viewer.waitFor("OnMicClosed"));
    // The closed event gives the holder's number and 0.
    EXPECT_EQ(viewer.eventsNamed("OnMicClosed").front().numbers, (std::vector<int64_t>{10001, 0}));
    EXPECT_TRUE(waitUntil([&] { return holder.engine()->GetMyInfo()->MicMode == 0; }));
}

// Private microphones asked for straight through the engines: the VIP one
// refuses a registered user, consent is asked and given by the service's
// lines, a cut viewer is told and its port goes.
TEST_F(RoomEngine, PrivateMicrophonesThroughTheService)
{
    EngineClient holder;
    EngineClient registered;
    EngineClient vip;
    ASSERT_TRUE(enterRoom(holder, 1001, 10001));
    ASSERT_TRUE(enterRoom(registered, 1001, 10002));
    ASSERT_TRUE(enterRoom(vip, 1001, 10005));
    holder.engine()->OpenMyMic(3);
    ASSERT_TRUE(holder.waitFor("OnMicVideo"));
    // Mode 3 is a private microphone, reported at frame -1 instead of a public position.
    EXPECT_EQ(holder.eventsNamed("OnMicVideo").front().numbers[5], -1) << "a private frame";
    // The others are told by a kind 3 line carrying a link that starts mic:10001_.
    ASSERT_TRUE(waitUntil([&] { return messagesWith(vip, 3, QStringLiteral("mic:10001_")) == 1; }))
        << "the line with its link";
    registered.engine()->ConnectPrivateMic(10001);
    EXPECT_TRUE(waitUntil([&] {
        return messagesWith(registered, 0, QStringLiteral("该私麦仅允许VIP用户连接。")) == 1;
    }));
    vip.engine()->ConnectPrivateMic(10001);
    ASSERT_TRUE(vip.waitFor("OnMicVideo"));
    const uint16_t port = static_cast<uint16_t>(vip.eventsNamed("OnMicVideo").front().numbers[8]);
    EXPECT_EQ(helloOnRelay(port), 10005u);
    ASSERT_TRUE(holder.waitFor("OnMicViewer"));
    // uid, level, extra (the rank), action
    EXPECT_EQ(holder.eventsNamed("OnMicViewer").front().numbers,
              (std::vector<int64_t>{10005, 1010, 1, 1}));
    holder.engine()->CutMicViewer(10005);
    ASSERT_TRUE(vip.waitFor("OnPrivateMicCut"));
    EXPECT_EQ(vip.eventsNamed("OnPrivateMicCut").front().numbers.front(), 10001);
    // Once cut, the viewer's port no longer answers a hello, so the relay has forgotten it.
    EXPECT_EQ(helloOnRelay(port), 0u) << "the cut viewer's port is gone";

    // Mode 4: no port without the holder's consent, then the answer's line.
    registered.clearEvents();
    holder.engine()->OpenMyMic(4);
    // Asked once the service has it in mode 4: the links are not one.
    ASSERT_TRUE(waitUntil([&] {
        const auto changes = registered.eventsNamed("OnMicModeChanged");
        return !changes.empty() && changes.back().numbers == std::vector<int64_t>{10001, 4};
    }));
    registered.engine()->ConnectPrivateMic(10001);
    // The holder is asked by a line whose link names the requester, rm:agree_10002, and the
    // requester gets no port yet.
    ASSERT_TRUE(
        waitUntil([&] { return messagesWith(holder, 0, QStringLiteral("rm:agree_10002")) == 1; }));
    EXPECT_FALSE(registered.has("OnMicVideo"));
    holder.engine()->AnswerMicRequest(10002, 1);
    // Once agreed, the requester gets a line with the mic1 link, and connecting again now gives it
    // a port.
    ASSERT_TRUE(
        waitUntil([&] { return messagesWith(registered, 0, QStringLiteral("mic1:10001_")) == 1; }));
    registered.engine()->ConnectPrivateMic(10001);
    EXPECT_TRUE(registered.waitFor("OnMicVideo"));
}

// tivano-peer on a public microphone publishes the test pattern and the
// tone through the server's relay: a watcher's stream on the port its
// engine was given reads the peer's number with a rising counter.
TEST_F(RoomEngine, APeersMicrophoneIsSeenThroughTheRelay)
{
    EngineClient viewer;
    ASSERT_TRUE(enterRoom(viewer, 1001, 10001));
    QProcess peer;
    // The peer runs from the demo installation, beside its engine library.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The peer is pointed at the demo installation so it finds its engine library; the trailing
    // slash is part of the value.
    environment.insert(QStringLiteral("TIVANO_APP_DIR"), TestSupport::distDir() + '/');
    peer.setProcessEnvironment(environment);
    peer.start(QStringLiteral(TIVANO_PEER),
               {QStringLiteral("--port"), QString::number(server.roomPort()),
                QStringLiteral("--user"), QStringLiteral("10002"), QStringLiteral("--mic"),
                QStringLiteral("1"), QStringLiteral("--stay"), QStringLiteral("12")});
    // The peer's output is printed if it never opens its microphone within 15 s.
    ASSERT_TRUE(viewer.waitFor("OnMicVideo", 15000))
        << peer.readAllStandardOutput().toStdString() << peer.readAllStandardError().toStdString();
    const EngineEvent video = viewer.eventsNamed("OnMicVideo").front();
    EXPECT_EQ(video.numbers[1], 10002);

    // The picture callback and the checks below both lock the mutex, so readings is never read
    // while a new one is added.
    std::mutex mutex;
    std::vector<TestPattern::Reading> readings;
    // Only the picture callback is given; each picture that carries the test pattern adds a
    // reading.
    MediaStream watcher({{},
                         [&](const QImage& picture) {
                             const std::lock_guard lock(mutex);
                             if (const auto reading = TestPattern::Read(picture))
                                 readings.push_back(*reading);
                         },
                         {}});
    // The stream connects to the address and port the viewer's engine was given.
    ASSERT_TRUE(watcher.open(IpToText(static_cast<uint32_t>(video.numbers[6])),
                             static_cast<uint16_t>(video.numbers[8]), false));
    EXPECT_TRUE(waitUntil([&] {
        const std::lock_guard lock(mutex);
        return readings.size() >= 5;
    }));
    {
        const std::lock_guard lock(mutex);
        for (size_t i = 0; i < readings.size(); ++i) {
            // Each reading must name the peer, 10002, and each counter must be greater than the
            // one before.
            EXPECT_EQ(readings[i].user, 10002u);
            if (i > 0) {
                EXPECT_GT(readings[i].counter, readings[i - 1].counter);
            }
        }
    }
    watcher.close();
    // The peer leaves on its own, as its --stay argument tells it, and its microphone is closed
    // for the viewer.
    EXPECT_TRUE(viewer.waitFor("OnMicClosed", 20000)) << "the peer left, and its microphone";
    peer.waitForFinished(10000);
}

// A room without free public microphones: a registered user's request is
// refused through the engine, a room manager's rank takes one anyway.
TEST_F(RoomEngine, WithoutFreeMicrophonesOnlyManagersTakeOne)
{
    sqlite3* handle = nullptr;
    ASSERT_EQ(sqlite3_open(server.databasePath().toUtf8().constData(), &handle), SQLITE_OK);
    sqlite3_busy_timeout(handle, 5000);
    // The room's setting is changed before either engine enters, so both entries see public
    // microphones closed to free taking.
    ASSERT_EQ(sqlite3_exec(handle, "UPDATE rooms SET free_public_mic = 0 WHERE number = 1001",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(handle);
    EngineClient user;
    EngineClient manager;
    ASSERT_TRUE(enterRoom(user, 1001, 10002));
    ASSERT_TRUE(enterRoom(manager, 1001, 10004)); // a room manager of 1001
    user.engine()->OpenMyMic(1);
    // The registered user is refused with a notice, while the room manager's rank opens a
    // microphone anyway.
    EXPECT_TRUE(waitUntil(
        [&] { return messagesWith(user, 0, QStringLiteral("本房间不允许自由上麦")) == 1; }));
    manager.engine()->OpenMyMic(1);
    ASSERT_TRUE(user.waitFor("OnMicVideo"));
    EXPECT_EQ(user.eventsNamed("OnMicVideo").front().numbers[1], 10004);
    // The user saw the manager's microphone but its own MicMode stayed 0.
    EXPECT_EQ(user.engine()->GetMyInfo()->MicMode, 0);
}
