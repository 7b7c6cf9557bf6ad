#include "LobbyRules.h"
#include "BankSession.h"
#include "DayLog.h"
#include "NetUtils.h"
#include "TestSupport.h"

#include <QDate>
#include <QDir>

#include <gtest/gtest.h>

namespace {

struct AccountCase
{
    const char* text;
    bool nameLogin;
    int32_t number;
};

class LoginAccount : public ::testing::TestWithParam<AccountCase>
{
};

TEST_P(LoginAccount, NumberOrName)
{
    const AccountCase& c = GetParam();
    HallProtocol::LoginRequestMessage request;
    SetLoginAccount(request, QString::fromUtf8(c.text));
    EXPECT_EQ(request.nameLogin, c.nameLogin) << c.text;
    EXPECT_EQ(request.accountNumber, c.number) << c.text;
    EXPECT_EQ(request.accountName, c.nameLogin ? QString::fromUtf8(c.text).trimmed() : QString());
}

INSTANTIATE_TEST_SUITE_P(Cases, LoginAccount,
                         ::testing::Values(AccountCase{"10001", false, 10001},
                                           AccountCase{" 10001 ", false, 10001},
                                           AccountCase{"-1", true, 0},
                                           AccountCase{"99999999999", true, 0}, // beyond 32 bits
                                           AccountCase{"demo", true, 0},
                                           AccountCase{"10001x", true, 0},
                                           AccountCase{"-5", false, -5}));

TEST(LobbyRules, HelloAccountNumber)
{
    EXPECT_EQ(HelloAccountNumber("10001"), 10001);
    EXPECT_EQ(HelloAccountNumber("demo"), 0);
    EXPECT_EQ(HelloAccountNumber("99999999999"), 0);
}

QStringList hostsOf(const QList<RoomServer>& list)
{
    QStringList hosts;
    for (const RoomServer& server : list)
        hosts << server.host;
    return hosts;
}

TEST(LobbyRules, RoomServersOfTheLoginNetworkComeFirst)
{
    // Hosts a, b, c, d of network types 1, 2, 2, 1 with login network 2: c, b, a, d.
    QList<RoomServer> list;
    AddRoomServers(list, {"127.0.0.1,1", "127.0.0.2,2", "127.0.0.3, 2", "127.0.0.4,1"}, 2);
    EXPECT_EQ(hostsOf(list), (QStringList{"127.0.0.3", "127.0.0.2", "127.0.0.1", "127.0.0.4"}));
    EXPECT_EQ(list.first().address, ResolveHost("127.0.0.3"));
    EXPECT_EQ(list.first().netType, 2);

    // A second reply appends behind (or, for its own network, before) the first ones.
    AddRoomServers(list, {"127.0.0.5,1"}, 2);
    EXPECT_EQ(hostsOf(list).last(), QStringLiteral("127.0.0.5"));
    EXPECT_EQ(list.size(), 5);

    // Empty entries, entries without a comma or with a bad type leave the list as it was.
    AddRoomServers(list, {"", "   ", "127.0.0.6", "127.0.0.7,x", "127.0.0.8,", QString(20, ' ')},
                   2);
    EXPECT_EQ(list.size(), 5);
}

TEST(LobbyRules, LobbyServerList)
{
    TestSupport::writeFile("lobby/loginsl.dat",
                           "[server]\r\nServerCount=4\r\nServerPort=7500\r\nServer1=127.0.0.2\r\n"
                           "Server2=\r\nServer3=localhost\r\nServer4=127.0.0.1\r\n"
                           "[Other]\r\nPromotionID=12\r\n");
    const LobbyServers servers = ReadLobbyServers(TestSupport::appDir() + "lobby/loginsl.dat");
    EXPECT_EQ(servers.addresses, (QStringList{"127.0.0.2", "127.0.0.1", "127.0.0.1"}));
    EXPECT_EQ(servers.port, 7500);
    EXPECT_EQ(ReadPromotionNumber(TestSupport::appDir() + "lobby/loginsl.dat"), 12);
    bool readable = false;
    const LobbyServers none =
        ReadLobbyServers(TestSupport::appDir() + "lobby/missing.dat", &readable);
    EXPECT_TRUE(none.addresses.isEmpty());
    EXPECT_EQ(none.port, 7400);
    EXPECT_TRUE(readable) << "a missing file lists no servers and is no damage";
    // A file that is there and cannot be read (here: a folder of that name).
    QDir().mkpath(TestSupport::appDir() + "lobby/damaged.dat");
    EXPECT_TRUE(ReadLobbyServers(TestSupport::appDir() + "lobby/damaged.dat", &readable)
                    .addresses.isEmpty());
    EXPECT_FALSE(readable);
}

TEST(LobbyRules, BankAmounts)
{
    struct Case
    {
        const char* text;
        std::optional<int32_t> move;
        int32_t request;
    };
    const Case cases[] = {{"1000", 1000, 1000},     {" 25 ", 25, 25},
                          {"0", std::nullopt, 0},   {"-5", std::nullopt, -5},
                          {"abc", std::nullopt, 0}, {"", std::nullopt, 0},
                          {"1e3", std::nullopt, 0}, {"99999999999", std::nullopt, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(BankMoveAmount(QString::fromLatin1(c.text)), c.move) << c.text;
        EXPECT_EQ(BankRequestAmount(QString::fromLatin1(c.text)), c.request) << c.text;
    }
}

TEST(LobbyRules, OwnVersion)
{
    EXPECT_EQ(OwnVersion("4.0.0.8"), 0x04000008u);
    QDir(TestSupport::appDir() + "Log").removeRecursively();
    EXPECT_EQ(OwnVersion("4.0"), 0u);
    EXPECT_TRUE(TestSupport::readFile("Log/" + DayLogFileName(QDate::currentDate()))
                    .contains("4.0\xB0\xE6\xB1\xBE\xBA\xC5\xB5\xC3\xB5\xBD\xB4\xED\xCE\xF3"));
}

} // namespace
