// The platform as three processes on one machine: a lobby and two room
// processes (1001-1003 and 1004-1006) sharing a private PostgreSQL cluster
// and a Redis bus, with clients over the real transports.

#include "Digest.h"
#include "Gbk.h"
#include "HallProtocol.h"
#include "LobbyClient.h"
#include "PlatformServices.h"
#include "RoomClient.h"
#include "ServerProcess.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QThread>

#include <gtest/gtest.h>

namespace {

using RoomProtocol::Envelope;

QString get(const QString& url)
{
    QNetworkAccessManager manager;
    QNetworkRequest request{QUrl(url)};
    request.setTransferTimeout(10000);
    QNetworkReply* reply = manager.get(request);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const QString body = QString::fromUtf8(reply->readAll());
    reply->deleteLater();
    return body;
}

class Platform : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(platform.startServices(true, &error)) << error.toStdString();
        ASSERT_TRUE(platform.startProcesses(&error)) << error.toStdString();
    }

    // The account's gold as the lobby's bank reads it from the store.
    int32_t gold(int32_t account)
    {
        LobbyClient client(lobby.lobbyPort());
        const auto reply = HallProtocol::decodeBankReply(
            client.request(HallProtocol::encode(HallProtocol::BankRequestMessage{
                account, Md5Hex("demo123"),
                static_cast<uint16_t>(HallProtocol::BankOperation::Query), 0})));
        return reply.errorText.isEmpty() ? reply.carried : -1;
    }

    PlatformOfProcesses platform;
    ServerProcess& lobby = platform.lobby;
    ServerProcess& first = platform.first;
    ServerProcess& second = platform.second;
};

TEST_F(Platform, EventsReachTheRoomsOfTheOtherProcess)
{
    EXPECT_EQ(lobby.roomPort(), 0) << "the lobby serves no room";
    EXPECT_EQ(first.lobbyPort(), 0) << "a room process serves no lobby";

    // Both users log in through the one lobby.
    for (const int32_t account : {10005, 10002}) {
        LobbyClient client(lobby.lobbyPort());
        HallProtocol::LoginRequestMessage request;
        request.accountNumber = account;
        request.passwordDigest = Md5Hex("demo123");
        const auto reply =
            HallProtocol::decodeLoginReply(client.request(HallProtocol::encode(request)));
        EXPECT_TRUE(reply.errorText.isEmpty()) << account;
        EXPECT_EQ(reply.accountNumber, account);
        EXPECT_FALSE(reply.roomServers.isEmpty());
    }

    RoomClient giver(first.roomPort());
    RoomClient receiverHere(first.roomPort());
    RoomClient receiverThere(second.roomPort());
    ASSERT_TRUE(giver.enter(1001, 10005));
    ASSERT_TRUE(receiverHere.enter(1001, 10002));
    ASSERT_TRUE(receiverThere.enter(1004, 10002)) << "the same account in the other process";

    // A room of the other process is not entered here.
    RoomClient astray(first.roomPort());
    Envelope enter;
    enter.mutable_enter()->set_version(RoomProtocol::Version);
    enter.mutable_enter()->set_room(1004);
    enter.mutable_enter()->set_user(10001);
    enter.mutable_enter()->set_password_digest(Md5Hex("demo123").toStdString());
    ASSERT_TRUE(astray.send(enter));
    const auto refused = astray.waitFor(Envelope::kRefused);
    ASSERT_TRUE(refused);
    EXPECT_TRUE(Gbk::decode(QByteArray::fromStdString(refused->refused().reason()))
                    .contains(QStringLiteral("不在这台服务器上")));

    // A room is served by one process at a time.
    ServerProcess third;
    EXPECT_FALSE(third.start(false, platform.roomsArguments(QStringLiteral("1003"))));
    EXPECT_TRUE(third.errors().contains(QStringLiteral("room 1003 is served by another process")))
        << third.errors().toStdString();

    // The hall's links name the process serving each room.
    const QString hall = get(QStringLiteral("http://127.0.0.1:%1/hall").arg(lobby.webPort()));
    const QRegularExpression link(QStringLiteral("room:(\\d+),\\d+,(\\d+),"));
    QHash<int, int> ports;
    for (const auto& match : link.globalMatch(hall))
        ports.insert(match.captured(1).toInt(), match.captured(2).toInt());
    EXPECT_EQ(ports.value(1001), first.roomPort());
    EXPECT_EQ(ports.value(1003), first.roomPort());
    EXPECT_EQ(ports.value(1004), second.roomPort());

    // A world gift in 1001: its tip reaches 1004, and the receiver's session
    // there hears of the new balance.
    Envelope gift;
    gift.mutable_gift()->set_to_user(10002);
    gift.mutable_gift()->set_gift(802);
    gift.mutable_gift()->set_quantity(1);
    gift.mutable_gift()->set_world(true);
    gift.mutable_gift()->set_request_id(1);
    const int32_t giverGold = gold(10005);
    ASSERT_TRUE(giver.send(gift));
    const auto tip = receiverThere.waitFor(Envelope::kWorldGiftTip);
    ASSERT_TRUE(tip);
    EXPECT_EQ(tip->world_gift_tip().room(), 1001);
    EXPECT_EQ(tip->world_gift_tip().gift(), 802);
    EXPECT_LT(gold(10005), giverGold) << "the gift was paid";
    // The first balance after entering that matches: the receiver's earned score.
    const auto balanceWhere = [](RoomClient& client, auto matches) {
        std::optional<Envelope> balance;
        while ((balance = client.waitFor(Envelope::kBalance)) && !matches(balance->balance())) {
        }
        return balance;
    };
    const auto here = balanceWhere(receiverHere, [](const auto& b) { return b.score() > 2000; });
    ASSERT_TRUE(here) << "the receiver's session in 1001 was told";
    const auto there = balanceWhere(receiverThere, [&](const auto& b) {
        return b.score() == here->balance().score() && b.gold() == here->balance().gold();
    });
    EXPECT_TRUE(there) << "the session in 1004 was told the same new balance";

    // A seal stamped in 1001 shows on the account's session in 1004.
    Envelope seal;
    seal.mutable_seal_stamp()->set_to_user(10002);
    seal.mutable_seal_stamp()->set_key(1101);
    seal.mutable_seal_stamp()->set_request_id(2);
    ASSERT_TRUE(giver.send(seal));
    std::optional<Envelope> sealed;
    while ((sealed = receiverThere.waitFor(Envelope::kSealChanged)) &&
           sealed->seal_changed().id() != 10002) {
    }
    ASSERT_TRUE(sealed);
    EXPECT_EQ(sealed->seal_changed().key(), 1101);

    // A nickname saved in 1001 shows in 1004.
    Envelope profile;
    profile.mutable_profile()->set_digest(Md5Hex("demo123").toStdString());
    profile.mutable_profile()->set_nick(Gbk::encode(QStringLiteral("新昵称")).toStdString());
    profile.mutable_profile()->set_face(3);
    ASSERT_TRUE(receiverHere.send(profile));
    const auto renamed = receiverThere.waitFor(Envelope::kUserChanged);
    ASSERT_TRUE(renamed);
    EXPECT_EQ(renamed->user_changed().id(), 10002);
    EXPECT_EQ(Gbk::decode(QByteArray::fromStdString(renamed->user_changed().nick())),
              QStringLiteral("新昵称"));
    EXPECT_EQ(renamed->user_changed().face(), 3);

    // The hall counts both processes' users: two in 1001, one in 1004.
    const QRegularExpression total(QStringLiteral("\"total\":\"(\\d+)\""));
    QString navigation;
    for (int i = 0; i < 100; ++i) {
        navigation = get(QStringLiteral("http://127.0.0.1:%1/navigation").arg(lobby.webPort()));
        if (total.match(navigation).captured(1) == QLatin1String("3"))
            break;
        QThread::msleep(200);
    }
    EXPECT_EQ(total.match(navigation).captured(1), QStringLiteral("3")) << navigation.toStdString();

    // A process that stops gives its rooms up at once: another may serve them.
    first.stop();
    EXPECT_TRUE(third.start(false, platform.roomsArguments(QStringLiteral("1003"))))
        << third.errors().toStdString();
}

} // namespace
