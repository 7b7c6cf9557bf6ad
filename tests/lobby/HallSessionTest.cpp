#include "HallSession.h"
#include "ServerProcess.h"
#include "TestSupport.h"
#include "UdpSocket.h"

#include <QElapsedTimer>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// A hall session over a real socket to a real tivano-server.
class HallSessionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.start()) << server.errors().toStdString();
        socket = new UdpSocket();
        socket->AddRef();
        session = std::make_unique<HallSession>(socket);
        session->setOwnVersion(0x04000008);
        session->setLobbyServers(LobbyServers{{"127.0.0.1"}, server.lobbyPort()});
    }
    void TearDown() override
    {
        session.reset();
        socket->Release();
    }

    ServerProcess server;
    UdpSocket* socket = nullptr;
    std::unique_ptr<HallSession> session;
};

TEST_F(HallSessionTest, LogsInAndKeepsTheAccountData)
{
    QSignalSpy accepted(session.get(), &HallSession::loginAccepted);
    session->StartLogin(1, "demo", "demo123");
    ASSERT_TRUE(TestSupport::waitUntil([&] { return accepted.size() == 1; }));
    const auto reply = accepted.first().first().value<HallProtocol::LoginReplyMessage>();
    EXPECT_EQ(reply.nickName, QStringLiteral("演示用户"));
    EXPECT_TRUE(session->loggedIn());
    EXPECT_EQ(session->accountNumber(), 10001);
    EXPECT_EQ(session->userType(), 1);
    EXPECT_EQ(session->userLevel(), 100);
    EXPECT_EQ(session->passwordDigest(), QStringLiteral("62cc2d8b4bf2d8728120d052163a77df"));
    ASSERT_EQ(session->roomServers().size(), 1);
    EXPECT_EQ(session->roomServers().first().host, QStringLiteral("127.0.0.1"));
}

TEST_F(HallSessionTest, WrongPasswordGivesTheServersText)
{
    QSignalSpy failed(session.get(), &HallSession::loginFailed);
    session->StartLogin(1, "10001", "wrong");
    ASSERT_TRUE(TestSupport::waitUntil([&] { return failed.size() == 1; }));
    EXPECT_EQ(failed.first().first().toString(), QStringLiteral("密码错误，请重新输入！"));
    EXPECT_FALSE(session->loggedIn());
}

TEST_F(HallSessionTest, FallsBackFromADeadServer)
{
    // Nothing listens on 127.0.0.2: its attempts fail, then the next server answers.
    session->setLobbyServers(LobbyServers{{"127.0.0.2", "127.0.0.1"}, server.lobbyPort()});
    QSignalSpy accepted(session.get(), &HallSession::loginAccepted);
    QElapsedTimer clock;
    clock.start();
    session->StartLogin(1, "demo", "demo123");
    ASSERT_TRUE(TestSupport::waitUntil([&] { return accepted.size() == 1; }, 30000));
    EXPECT_GE(clock.elapsed(), 4000);
    EXPECT_EQ(session->lobbyServers().addresses, QStringList{"127.0.0.1"});
}

TEST_F(HallSessionTest, AllServersDeadGivesTheConnectionError)
{
    session->setLobbyServers(LobbyServers{{"127.0.0.2"}, server.lobbyPort()});
    QSignalSpy failed(session.get(), &HallSession::loginFailed);
    session->StartLogin(1, "demo", "demo123");
    ASSERT_TRUE(TestSupport::waitUntil([&] { return failed.size() == 1; }, 30000));
    EXPECT_EQ(failed.first().first().toString(),
              QStringLiteral("与服务器连接超时！请检查网络状况！"));
}

TEST_F(HallSessionTest, AnotherRequiredVersionAsksForAnUpdate)
{
    session->setOwnVersion(0x04000007);
    QSignalSpy update(session.get(), &HallSession::updateRequired);
    QSignalSpy accepted(session.get(), &HallSession::loginAccepted);
    session->StartLogin(1, "demo", "demo123");
    ASSERT_TRUE(TestSupport::waitUntil([&] { return update.size() == 1; }));
    EXPECT_TRUE(accepted.isEmpty());
}

// A socket library session whose transport does not start: Connect fails
// and nothing else happens.
class UnstartableSocket : public IVeltrix
{
public:
    int32_t QueryInterface(const TGuid&, void** object) override
    {
        *object = nullptr;
        return ComResult::NoInterface;
    }
    int32_t AddRef() override { return 1; }
    int32_t Release() override { return 1; }
    int32_t SetSink(IUnknown*) override { return 1; }
    int32_t Reserved4(int32_t, int32_t) override { return 0; }
    int32_t Status1() override { return 0; }
    int32_t Status2() override { return 0; }
    int32_t Status3() override { return 0; }
    int32_t Status4() override { return 0; }
    int32_t Connect(const char*, int32_t) override
    {
        ++attempts;
        return 0;
    }
    int32_t Reserved10(int32_t, int32_t) override { return 0; }
    int32_t Send(const void*, int32_t) override { return 0; }
    int32_t Close(int32_t) override { return 0; }

    int attempts = 0;
};

TEST(HallSessionWithoutServer, NoServersNoSocketAndASocketThatDoesNotStartAreReported)
{
    const QString timedOut = QStringLiteral("与服务器连接超时！请检查网络状况！");
    HallSession withoutSocket(nullptr);
    QSignalSpy failed(&withoutSocket, &HallSession::loginFailed);
    withoutSocket.setLobbyServers(LobbyServers{{}, 7400});
    TestSupport::writeFile("loginsl.dat", "[server]\r\nServerCount=0\r\n");
    withoutSocket.StartLogin(1, "demo", "demo123");
    ASSERT_EQ(failed.size(), 1);
    EXPECT_EQ(failed.first().first().toString(),
              QStringLiteral("无法获取到登录服务器IP，请检查网络状况！"));
    withoutSocket.setLobbyServers(LobbyServers{{"127.0.0.1"}, 7400});
    withoutSocket.StartLogin(1, "demo", "demo123");
    ASSERT_EQ(failed.size(), 2);
    EXPECT_EQ(failed.last().first().toString(), timedOut);

    UnstartableSocket socket;
    HallSession session(&socket);
    QSignalSpy refused(&session, &HallSession::loginFailed);
    session.setLobbyServers(LobbyServers{{"127.0.0.1", "127.0.0.2"}, 7400});
    session.StartLogin(1, "demo", "demo123");
    ASSERT_EQ(refused.size(), 1);
    EXPECT_EQ(refused.first().first().toString(), timedOut);
    EXPECT_EQ(socket.attempts, 2) << "every server is tried once";
}

} // namespace
