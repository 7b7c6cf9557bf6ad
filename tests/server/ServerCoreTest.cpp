/*
 * Tests the store, the demo data, the bank, the configuration parser, the web page builders, the
 * registration rules and the lobby service in-process, with no sockets. The Stores fixture opens a
 * fresh store for each test and seeds it with the demo data. Every test built on it therefore
 * starts with account 10001 holding 100,000 gold, 50,000 in the bank and a verifier for
 * DemoDigest. Bank and Lobby derive from Stores and use those numbers as their baseline. Lobby
 * builds a LobbyService per request from that store and from a ServerConfig filled in SetUp, then
 * decodes the bytes it returns.
 */
#include "DemoData.h"
#include "Digest.h"
#include "Gbk.h"
#include "HallProtocol.h"
#include "LobbyService.h"
#include "PasswordVerifier.h"
#include "ServerConfig.h"
#include "TestStores.h"
#include "TestSupport.h"
#include "WebPages.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace HallProtocol;

namespace {

// The MD5 hex of the demo password. Login requests carry this digest, and the verifiers in the
// store are made from it.
const QString DemoDigest = Md5Hex("demo123");

TEST(PasswordVerifier, ChecksTheDigestItWasMadeFrom)
{
    // 50 is the iteration count handed to make. It appears as the verifier's second field, after
    // the scheme name, as the next line expects.
    const QString verifier = PasswordVerifier::make(DemoDigest, 50);
    EXPECT_TRUE(verifier.startsWith("pbkdf2-sha256$50$"));
    EXPECT_FALSE(verifier.contains(DemoDigest)); // neither the digest nor the password in the clear
    EXPECT_TRUE(PasswordVerifier::check(verifier, DemoDigest));
    EXPECT_FALSE(PasswordVerifier::check(verifier, Md5Hex("demo124")));
    // An empty digest is refused, not matched.
    EXPECT_FALSE(PasswordVerifier::check(verifier, QString()));
    // Salted: the same digest gives another verifier each time.
    EXPECT_NE(PasswordVerifier::make(DemoDigest, 50), verifier);
    // Each malformed verifier is refused: an empty one, one without fields, a non-numeric count, a
    // zero count and another scheme name.
    for (const char* bad :
         {"", "plain", "pbkdf2-sha256$x$00$00", "pbkdf2-sha256$0$00$00", "md5$1$00$00"})
        EXPECT_FALSE(PasswordVerifier::check(QString::fromLatin1(bad), DemoDigest)) << bad;
}

// A store of the engine the tests run on, with the demo data.
class Stores : public ::testing::Test
{
protected:
    // Each test gets its own location, so nothing carries over between tests. The store must start
    // with no accounts and have some after seeding, which shows the seeding itself made them.
    void SetUp() override
    {
        m_location = TestStores::freshLocationForTest();
        m_store = TestStores::open(m_location);
        ASSERT_TRUE(m_store);
        ASSERT_FALSE(db().hasAccounts());
        ASSERT_TRUE(DemoData::seed(db(), 10));
        ASSERT_TRUE(db().hasAccounts());
    }
    Store& db() { return *m_store; }

    // Kept so a test can drop m_store and reopen the same location.
    QString m_location;
    std::unique_ptr<Store> m_store;
};

TEST_F(Stores, DemoAccountsAreSeeded)
{
    const auto demo = db().account(10001);
    ASSERT_TRUE(demo);
    EXPECT_EQ(demo->name, "demo");
    EXPECT_EQ(demo->nickName, QStringLiteral("演示用户"));
    EXPECT_EQ(demo->faceIndex, 1);
    EXPECT_EQ(demo->userType, 1);
    EXPECT_EQ(demo->userLevel, 100);
    EXPECT_EQ(demo->weekStar, 0);
    EXPECT_EQ(demo->gold, 100000);
    EXPECT_EQ(demo->bank, 50000);
    EXPECT_EQ(demo->score, 2000);
    EXPECT_TRUE(PasswordVerifier::check(demo->verifier, DemoDigest));
    EXPECT_EQ(db().accountByName("DEMO")->number, 10001); // names match in any case
    EXPECT_FALSE(db().accountByName("nobody"));
    EXPECT_FALSE(db().account(1));
    // The expected counts come from DemoData itself, so the demo set can grow without this test
    // changing.
    EXPECT_EQ(db().areas().size(), DemoData::AreaCount());
    EXPECT_EQ(db().rooms().size(), DemoData::RoomCount());
    EXPECT_EQ(db().room(1002)->password, QStringLiteral("1234"));
    EXPECT_TRUE(db().room(1007)->roomClosed);
    EXPECT_FALSE(db().room(4711));
}

// Seeding an existing database only adds what is missing. Rows it already holds keep their values,
// and a second seed adds nothing yet still reports success.
TEST(DemoDataUpgrade, AnOlderDatabaseGainsTheMissingRowsAndKeepsItsOwn)
{
    // A database of an older build: one demo account that has since moved
    // coins, a registered account, one area and one room.
    const std::unique_ptr<Store> older = TestStores::open(TestStores::freshLocation("older"));
    ASSERT_TRUE(older);
    Store& db = *older;
    // Account 10001 is created with values unlike the demo ones, so any overwrite by seed would
    // show in the checks at the end.
    Account demo;
    demo.number = 10001;
    demo.name = "demo";
    demo.nickName = QStringLiteral("改过的昵称");
    demo.gold = 7;
    demo.verifier = PasswordVerifier::make(Md5Hex("changed"), 10);
    ASSERT_TRUE(db.createAccount(demo));
    Account registered;
    registered.nickName = QStringLiteral("新用户");
    registered.verifier = PasswordVerifier::make(DemoDigest, 10);
    // No number is set, so the store assigns one, and the returned account carries it for the
    // later check.
    const auto stored = db.createAccount(registered);
    ASSERT_TRUE(stored);
    ASSERT_TRUE(db.createArea(Area{1, QStringLiteral("热门推荐"), 1, 1}, 0));
    Room room;
    room.number = 1001;
    room.name = QStringLiteral("演示房间");
    room.area = 1;
    ASSERT_TRUE(db.createRoom(room));

    ASSERT_TRUE(DemoData::seed(db, 10));
    ASSERT_TRUE(DemoData::seed(db, 10)); // a second start adds nothing and fails nothing

    // A database seeded from empty is the reference for the areas, rooms and managers the upgraded
    // one must end up with.
    const std::unique_ptr<Store> newer = TestStores::open(TestStores::freshLocation("fresh"));
    ASSERT_TRUE(newer);
    Store& fresh = *newer;
    ASSERT_TRUE(DemoData::seed(fresh, 10));
    EXPECT_EQ(db.areas().size(), fresh.areas().size());
    EXPECT_EQ(db.rooms().size(), fresh.rooms().size());
    for (const Room& demoRoom : fresh.rooms())
        EXPECT_TRUE(db.room(demoRoom.number)) << demoRoom.number;
    EXPECT_TRUE(db.account(10016));
    EXPECT_EQ(db.roomManagers(1001), fresh.roomManagers(1001));
    // What the older database held stays as it was.
    EXPECT_EQ(db.account(10001)->gold, 7);
    EXPECT_EQ(db.account(10001)->nickName, QStringLiteral("改过的昵称"));
    EXPECT_TRUE(PasswordVerifier::check(db.account(10001)->verifier, Md5Hex("changed")));
    EXPECT_EQ(db.account(stored->number)->nickName, QStringLiteral("新用户"));
}

// One bank call on account 10001 and the gold and bank it must leave behind. Refused cases expect
// the seeded 100,000 and 50,000 unchanged.
struct BankCase
{
    const char* name;
    BankOperation operation;
    int32_t amount;
    bool refused;
    int32_t gold, bank;
};

// Derives from Stores, so each parameter runs against a freshly seeded account.
class Bank : public Stores, public ::testing::WithParamInterface<BankCase>
{
};

TEST_P(Bank, MovesCoinsOrRefuses)
{
    const BankCase& c = GetParam();
    // The outcome reports the balances after the call. They must equal what the store reads back,
    // so a refusal neither moves coins nor reports moved ones.
    const BankOutcome outcome = db().bank(10001, c.operation, c.amount);
    EXPECT_EQ(!outcome.error.isEmpty(), c.refused) << outcome.error.toStdString();
    EXPECT_EQ(outcome.gold, c.gold);
    EXPECT_EQ(outcome.bank, c.bank);
    const auto stored = db().account(10001);
    EXPECT_EQ(stored->gold, c.gold);
    EXPECT_EQ(stored->bank, c.bank);
}

// Deposit 1,000 gives 100,000 − 1,000 = 99,000 carried and 50,000 + 1,000 = 51,000 banked.
// Withdrawing the whole 50,000 gives 150,000 and 0. Zero and negative amounts are refused, as is
// one coin more than the source holds in either direction. The lambda names each case after its
// name field.
INSTANTIATE_TEST_SUITE_P(
    Cases, Bank,
    ::testing::Values(
        BankCase{"query", BankOperation::Query, 0, false, 100000, 50000},
        BankCase{"deposit", BankOperation::Deposit, 1000, false, 99000, 51000},
        BankCase{"withdraw", BankOperation::Withdraw, 50000, false, 150000, 0},
        BankCase{"depositAll", BankOperation::Deposit, 100000, false, 0, 150000},
        BankCase{"zero", BankOperation::Deposit, 0, true, 100000, 50000},
        BankCase{"negative", BankOperation::Withdraw, -10, true, 100000, 50000},
        BankCase{"tooMuchCarried", BankOperation::Deposit, 100001, true, 100000, 50000},
        BankCase{"tooMuchInBank", BankOperation::Withdraw, 50001, true, 100000, 50000}),
    [](const auto& info) { return std::string(info.param.name); });

// Withdrawing 1,000 would give 2,147,483,000 + 1,000 = 2,147,484,000 gold, past the signed 32-bit
// maximum of 2,147,483,647. The call is refused and neither balance changes.
TEST_F(Stores, BalancesNeverLeaveThe32BitRange)
{
    Account rich;
    rich.nickName = "rich";
    rich.gold = 2147483000;
    rich.bank = 2000;
    rich.verifier = PasswordVerifier::make(DemoDigest, 10);
    const auto stored = db().createAccount(rich);
    ASSERT_TRUE(stored);
    const BankOutcome outcome = db().bank(stored->number, BankOperation::Withdraw, 1000);
    EXPECT_FALSE(outcome.error.isEmpty());
    EXPECT_EQ(db().account(stored->number)->gold, 2147483000);
    EXPECT_EQ(db().account(stored->number)->bank, 2000);
}

// After seeding, the next number handed out is 10020. The %1 in the nickname is replaced by that
// number, giving 游客10020.
TEST_F(Stores, NewAccountsTakeTheNextNumberAndSurviveReopening)
{
    Account guest;
    guest.nickName = QStringLiteral("游客%1");
    guest.guest = true;
    guest.userLevel = 1080;
    guest.verifier = PasswordVerifier::make(DemoDigest, 10);
    const auto stored = db().createAccount(guest);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->number, 10020);
    EXPECT_EQ(stored->nickName, QStringLiteral("游客10020"));
    Account named;
    named.name = "Demo"; // taken, in another case
    named.nickName = "x";
    named.verifier = guest.verifier;
    EXPECT_FALSE(db().createAccount(named));
    // A write made just before closing, so the reopened store can show it was kept: 50,000 + 500 =
    // 50,500.
    db().bank(10001, BankOperation::Deposit, 500);

    // The first store is closed before the same location is opened again.
    m_store.reset();
    const std::unique_ptr<Store> reopened = TestStores::open(m_location);
    ASSERT_TRUE(reopened);
    EXPECT_TRUE(reopened->account(10020)->guest);
    EXPECT_EQ(reopened->account(10001)->bank, 50500);
}

// parseRoomList expands ranges, keeps the order given and drops repeats after their first
// appearance. Any one bad item makes the whole list invalid: an empty list, a reversed or open
// range, zero, a negative, a chained range, text, or the range 1-2000000.
TEST(ServerConfig, RoomListsReadAsRangesAndNumbers)
{
    const struct
    {
        const char* text;
        std::optional<QList<int32_t>> rooms;
    } cases[] = {
        {"1001", QList<int32_t>{1001}},
        {"1001-1003", QList<int32_t>{1001, 1002, 1003}},
        {"1004-1006, 1010,1001", QList<int32_t>{1004, 1005, 1006, 1010, 1001}},
        {"1001,1001-1002", QList<int32_t>{1001, 1002}},
        {"", std::nullopt},
        {"1003-1001", std::nullopt},
        {"0", std::nullopt},
        {"-5", std::nullopt},
        {"1001-", std::nullopt},
        {"1-2-3", std::nullopt},
        {"abc", std::nullopt},
        {"1-2000000", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseRoomList(QString::fromLatin1(c.text)), c.rooms) << c.text;

    ServerConfig config;
    QString error;
    // An unknown role makes load fail.
    EXPECT_FALSE(config.load({"tivano-server", "--role", "everything"}, &error));
    ASSERT_TRUE(config.load(
        {"tivano-server", "--role", "rooms", "--rooms", "1004-1005", "--redis", "127.0.0.1:6379"},
        &error))
        << error.toStdString();
    // The rooms role serves rooms and not the lobby, and it takes the list and the redis address
    // from their flags.
    EXPECT_TRUE(config.servesRooms());
    EXPECT_FALSE(config.servesLobby());
    EXPECT_EQ(config.rooms, (QList<int32_t>{1004, 1005}));
    EXPECT_EQ(config.redis, QStringLiteral("127.0.0.1:6379"));
}

// roomLink uses the fallback port passed in until the room has a port of its own. Its last field
// is 1 here because the room has a password.
TEST(WebPages, RoomLinksAndEscaping)
{
    Room room;
    room.number = 1002;
    room.area = 3;
    room.hasPassword = true;
    room.name = QStringLiteral("<b>\"闹\"</b>&'");
    EXPECT_EQ(WebPages::roomLink(room, 10086), QStringLiteral("room:1002,3,10086,1"));
    room.port = 9000;
    EXPECT_EQ(WebPages::roomLink(room, 10086), QStringLiteral("room:1002,3,9000,1"));
    // All five of < > " & ' in the room name must appear as entities in the hall page, and the raw
    // markup never appears.
    const QString html =
        QString::fromUtf8(WebPages::hallPage({{3, "area", 0, 1}}, {room}, 10086, {}));
    EXPECT_TRUE(html.contains(QStringLiteral("&lt;b&gt;&quot;闹&quot;&lt;/b&gt;&amp;&#39;")));
    EXPECT_FALSE(html.contains(QStringLiteral("<b>\"")));
    EXPECT_TRUE(html.contains(QStringLiteral("href=\"room:1002,3,9000,1\"")));
}

// navigationData wraps a JSON object in response(...). The area's fields are strings under keys
// enclosed in percent signs.
TEST(WebPages, NavigationDataIsAResponseCall)
{
    Room a;
    a.number = 1;
    a.area = 7;
    Room b;
    b.number = 2;
    b.area = 7;
    const QByteArray data = WebPages::navigationData({{7, QStringLiteral("热门"), 2, 5}}, {a, b},
                                                     {{1, 3}, {2, 4}}, "http://127.0.0.1:8080");
    ASSERT_TRUE(data.startsWith("response(") && data.endsWith(")"));
    // mid(9, size − 10) drops the nine characters of "response(" and the closing parenthesis,
    // leaving the JSON.
    const QJsonObject object = QJsonDocument::fromJson(data.mid(9, data.size() - 10)).object();
    EXPECT_EQ(object["total"].toString(), "7");
    const QJsonObject area = object["area"].toArray().at(0).toObject();
    EXPECT_EQ(area["%itemid%"].toString(), "7");
    EXPECT_EQ(area["%name%"].toString(), QStringLiteral("热门"));
    EXPECT_EQ(area["%kindid%"].toString(), "2");
    EXPECT_EQ(area["%imgid%"].toString(), "5");
    EXPECT_EQ(area["%count%"].toString(), "7");
    // The area URL joins the base address passed in, /area?id= and the area number.
    EXPECT_EQ(area["%url%"].toString(), "http://127.0.0.1:8080/area?id=7");
}

// findRooms matches a room number or part of a name. "music" finding "Music Hall" shows Latin
// letters match in any case, and a blank key finds nothing.
TEST(WebPages, RoomSearch)
{
    Room a;
    a.number = 1001;
    a.name = QStringLiteral("演示房间");
    Room b;
    b.number = 1002;
    b.name = "Music Hall";
    EXPECT_EQ(WebPages::findRooms({a, b}, "1002").size(), 1);
    EXPECT_EQ(WebPages::findRooms({a, b}, QStringLiteral("演示")).first().number, 1001);
    EXPECT_EQ(WebPages::findRooms({a, b}, "music").first().number, 1002);
    EXPECT_TRUE(WebPages::findRooms({a, b}, "  ").isEmpty());
}

struct RegistrationCase
{
    const char* nick;
    const char* password;
    const char* confirm;
    bool accepted;
};

class Registration : public ::testing::TestWithParam<RegistrationCase>
{
};

// checkRegistration returns an empty string to accept and the refusal text otherwise.
TEST_P(Registration, Rules)
{
    const RegistrationCase& c = GetParam();
    const QString refusal = WebPages::checkRegistration(
        QString::fromUtf8(c.nick), QString::fromUtf8(c.password), QString::fromUtf8(c.confirm));
    EXPECT_EQ(refusal.isEmpty(), c.accepted)
        << c.nick << " / " << c.password << ": " << refusal.toStdString();
}

// The nickname limit counts bytes: 15 Chinese characters, 30 bytes, pass and 16 fail. Empty,
// blank, emoji and tab nicknames are refused. Passwords must be 6 to 20 characters and must match
// the confirmation.
INSTANTIATE_TEST_SUITE_P(
    Cases, Registration,
    ::testing::Values(
        RegistrationCase{"小王", "secret1", "secret1", true},
        RegistrationCase{"十五个汉字十五个汉字十五个汉字", "secret1", "secret1", true}, // 30 bytes
        RegistrationCase{"十六个汉字十六个汉字十六个汉字字", "secret1", "secret1", false},
        RegistrationCase{"", "secret1", "secret1", false},
        RegistrationCase{"   ", "secret1", "secret1", false},
        RegistrationCase{"smile\xF0\x9F\x98\x80", "secret1", "secret1", false},
        RegistrationCase{"tab\there", "secret1", "secret1", false},
        RegistrationCase{"小王", "12345", "12345", false},
        RegistrationCase{"小王", "123456", "123456", true},
        RegistrationCase{"小王", "12345678901234567890", "12345678901234567890", true},
        RegistrationCase{"小王", "123456789012345678901", "123456789012345678901", false},
        RegistrationCase{"小王", "secret1", "secret2", false}));

// The lobby's answers without the transport.
class Lobby : public Stores
{
protected:
    // The version the lobby requires, the room servers it lists and a net type, each checked in
    // the replies below.
    void SetUp() override
    {
        Stores::SetUp();
        config.requiredVersion = 0x04000008;
        config.roomServers = {"127.0.0.1,1", "127.0.0.2,2"};
        config.netType = 2;
    }
    // Encodes a login request, has a fresh LobbyService answer it and decodes the reply. The plain
    // password field is filled with junk so that only the digest can decide the login.
    LoginReplyMessage login(bool byName, int number, const QString& name, const QString& digest)
    {
        LoginRequestMessage request;
        request.nameLogin = byName;
        request.accountNumber = number;
        request.accountName = name;
        request.passwordDigest = digest;
        request.password = "ignored";
        const QByteArray reply = LobbyService(db(), config).reply(encode(request));
        EXPECT_EQ(messageCode(reply), uint32_t(LoginReply));
        return decodeLoginReply(reply);
    }
    ServerConfig config;
};

TEST_F(Lobby, HelloGetsTheVersionNotice)
{
    const QByteArray reply = LobbyService(db(), config).reply(encode(HelloMessage{0, 7400, 10001}));
    ASSERT_EQ(messageCode(reply), uint32_t(VersionNotice));
    EXPECT_EQ(decodeVersionNotice(reply).requiredVersion, 0x04000008u);
}

TEST_F(Lobby, LoginByNumberAndByName)
{
    for (const LoginReplyMessage& reply : {login(false, 10001, {}, DemoDigest),
                                           login(true, 0, QStringLiteral(" demo "), DemoDigest)}) {
        EXPECT_TRUE(reply.errorText.isEmpty()) << reply.errorText.toStdString();
        EXPECT_EQ(reply.accountNumber, 10001);
        EXPECT_EQ(reply.nickName, QStringLiteral("演示用户"));
        EXPECT_EQ(reply.gold, 100000);
        EXPECT_EQ(reply.points, 2000);
        EXPECT_EQ(reply.faceIndex, 1);
        EXPECT_EQ(reply.userType, 1);
        EXPECT_EQ(reply.userLevel, 100);
        EXPECT_EQ(reply.netType, 2);
        // The reply has more room-server slots than are configured. The slot after the two given
        // is empty.
        EXPECT_EQ(reply.roomServers.mid(0, 3), (QStringList{"127.0.0.1,1", "127.0.0.2,2", ""}));
    }
}

TEST_F(Lobby, RefusedLogins)
{
    // A wrong digest gets an error and an otherwise empty reply, with no nickname and zero gold.
    const LoginReplyMessage wrong = login(false, 10001, {}, Md5Hex("wrong"));
    EXPECT_FALSE(wrong.errorText.isEmpty());
    EXPECT_TRUE(wrong.nickName.isEmpty());
    EXPECT_EQ(wrong.gold, 0);
    EXPECT_FALSE(login(false, 99999, {}, DemoDigest).errorText.isEmpty());
    EXPECT_FALSE(login(true, 0, "nobody", DemoDigest).errorText.isEmpty());
    // The plain password field does not stand in for the digest.
    EXPECT_FALSE(login(false, 10001, {}, "demo123").errorText.isEmpty());
}

// Each input is empty, garbage, truncated or wrong. Whatever the service answers, a bank reply
// must carry an error, and the balances must stay at the seeded values.
TEST_F(Lobby, MalformedMessagesChangeNothing)
{
    LobbyService lobby(db(), config);
    const QByteArray deposit = encode(BankRequestMessage{10001, DemoDigest, 0, 100});
    const QList<QByteArray> inputs{
        QByteArray(),
        QByteArray("\x48\x20"),
        QByteArray(7, '\xFF'),
        QByteArray(10239, '\xA5'),
        encode(HelloMessage{}).replace(4, 4, QByteArray("\x01\x02\x03\x04", 4)), // unknown code
        deposit.left(20),                                       // account only: no digest
        encode(BankRequestMessage{10001, DemoDigest, 7, 100}),  // unknown operation
        encode(BankRequestMessage{10001, Md5Hex("x"), 0, 100}), // wrong password
    };
    for (const QByteArray& input : inputs) {
        const QByteArray reply = lobby.reply(input);
        if (messageCode(reply) == BankReply) {
            EXPECT_FALSE(decodeBankReply(reply).errorText.isEmpty());
        }
    }
    EXPECT_EQ(db().account(10001)->gold, 100000);
    EXPECT_EQ(db().account(10001)->bank, 50000);
    // Three zero bytes get no reply at all, not even an error.
    EXPECT_TRUE(lobby.reply(QByteArray(3, '\0')).isEmpty());
}

} // namespace
