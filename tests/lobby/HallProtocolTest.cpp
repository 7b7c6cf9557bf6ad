#include "HallProtocol.h"
#include "Gbk.h"

#include <gtest/gtest.h>

using namespace HallProtocol;

namespace {

uint32_t u32At(const QByteArray& b, int offset)
{
    return static_cast<uint8_t>(b[offset]) | static_cast<uint8_t>(b[offset + 1]) << 8 |
           static_cast<uint8_t>(b[offset + 2]) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(b[offset + 3])) << 24;
}
uint16_t u16At(const QByteArray& b, int offset)
{
    return static_cast<uint16_t>(static_cast<uint8_t>(b[offset]) |
                                 static_cast<uint8_t>(b[offset + 1]) << 8);
}
// The length byte and the bytes of a text field.
QByteArray textAt(const QByteArray& b, int offset)
{
    return b.mid(offset + 1, static_cast<uint8_t>(b[offset]));
}

void expectZero(const QByteArray& b, int from, int to)
{
    for (int i = from; i < to; ++i)
        ASSERT_EQ(b[i], '\0') << "byte " << i;
}

TEST(HallProtocol, HelloLayout)
{
    const QByteArray b = encode(HelloMessage{0x0100007F, 7400, 10001});
    ASSERT_EQ(b.size(), 18);
    EXPECT_EQ(u32At(b, 0), 8264u);
    EXPECT_EQ(u32At(b, 4), 8265u);
    EXPECT_EQ(b.mid(8, 4), QByteArray("\x7F\x00\x00\x01", 4)); // network byte order as given
    EXPECT_EQ(u16At(b, 12), 7400);
    EXPECT_EQ(u32At(b, 14), 10001u);
    const HelloMessage back = decodeHello(b);
    EXPECT_EQ(back.serverAddress, 0x0100007Fu);
    EXPECT_EQ(back.lobbyPort, 7400);
    EXPECT_EQ(back.accountNumber, 10001);
}

TEST(HallProtocol, VersionNoticeLayout)
{
    const QByteArray b = encode(VersionNoticeMessage{0xA1B2C3D4, *packVersion("4.0.0.8")});
    ASSERT_EQ(b.size(), 30);
    EXPECT_EQ(u32At(b, 4), 8266u);
    EXPECT_EQ(u32At(b, 18), 0xA1B2C3D4u);
    EXPECT_EQ(b.mid(26, 4), QByteArray("\x08\x00\x00\x04", 4));
    expectZero(b, 8, 18);
    expectZero(b, 22, 26);
    EXPECT_EQ(decodeVersionNotice(b).requiredVersion, 0x04000008u);
}

TEST(HallProtocol, LoginRequestLayout)
{
    LoginRequestMessage m;
    m.nameLogin = true;
    m.accountNumber = 777; // not sent with a name login
    m.accountName = QStringLiteral("演示demo");
    m.tickCount = 0x01020304;
    m.passwordDigest = QStringLiteral("0123456789abcdef0123456789abcdef");
    m.password = QStringLiteral("demo123");
    m.macAddress = QStringLiteral("00-1a-2b-3c-4d-5e");
    const QByteArray b = encode(m);
    ASSERT_EQ(b.size(), 153);
    EXPECT_EQ(u32At(b, 0), 8264u);
    EXPECT_EQ(u32At(b, 4), 8277u);
    expectZero(b, 8, 24);
    EXPECT_EQ(u16At(b, 24), 1);
    EXPECT_EQ(u32At(b, 26), 0u);
    EXPECT_EQ(textAt(b, 30), Gbk::encode(m.accountName));
    EXPECT_EQ(u32At(b, 62), 0x01020304u);
    EXPECT_EQ(textAt(b, 66), QByteArray("0123456789abcdef0123456789abcdef"));
    EXPECT_EQ(textAt(b, 100), QByteArray("demo123"));
    EXPECT_EQ(textAt(b, 134), QByteArray("00-1a-2b-3c-4d-5e"));
    const LoginRequestMessage back = decodeLoginRequest(b);
    EXPECT_TRUE(back.nameLogin);
    EXPECT_EQ(back.accountName, m.accountName);
    EXPECT_EQ(back.passwordDigest, m.passwordDigest);
    EXPECT_EQ(back.macAddress, m.macAddress);

    m.nameLogin = false;
    const QByteArray byNumber = encode(m);
    EXPECT_EQ(u16At(byNumber, 24), 0);
    EXPECT_EQ(u32At(byNumber, 26), 777u);
    EXPECT_EQ(static_cast<uint8_t>(byNumber[30]), 0); // no name with a number login
}

TEST(HallProtocol, LoginReplyLayout)
{
    LoginReplyMessage m;
    m.accountNumber = 10001;
    m.nickName = QStringLiteral("演示用户");
    m.faceIndex = -2;
    m.points = 2000;
    m.gold = 100000;
    m.userType = 255;
    m.userLevel = 1010;
    m.weekStar = 2016;
    m.netType = 2;
    m.roomServers = {"127.0.0.1,1", "", "room.example.test,2"};
    const QByteArray b = encode(m);
    ASSERT_EQ(b.size(), 648);
    EXPECT_EQ(u32At(b, 4), 8278u);
    EXPECT_EQ(u32At(b, 20), 10001u);
    EXPECT_EQ(static_cast<uint8_t>(b[24]), 0); // no error
    EXPECT_EQ(textAt(b, 176), Gbk::encode(m.nickName));
    EXPECT_EQ(u16At(b, 208), 0xFFFE);
    EXPECT_EQ(u32At(b, 212), 2000u);
    EXPECT_EQ(u32At(b, 216), 100000u);
    EXPECT_EQ(u16At(b, 220), 255);
    EXPECT_EQ(u16At(b, 222), 1010);
    EXPECT_EQ(u16At(b, 224), 2016);
    EXPECT_EQ(u16At(b, 226), 2);
    EXPECT_EQ(textAt(b, 228), QByteArray("127.0.0.1,1"));
    EXPECT_EQ(textAt(b, 249), QByteArray());
    EXPECT_EQ(textAt(b, 270), QByteArray("room.example.test,2"));
    const LoginReplyMessage back = decodeLoginReply(b);
    EXPECT_EQ(back.faceIndex, -2);
    EXPECT_EQ(back.roomServers.size(), RoomServerCount);
    EXPECT_EQ(back.roomServers[2], QStringLiteral("room.example.test,2"));
    EXPECT_EQ(back.nickName, m.nickName);
}

TEST(HallProtocol, BankLayouts)
{
    const QByteArray request = encode(
        BankRequestMessage{10001, QStringLiteral("0123456789abcdef0123456789abcdef"), 1, -5});
    ASSERT_EQ(request.size(), 64);
    EXPECT_EQ(u32At(request, 0), 8264u);
    EXPECT_EQ(u32At(request, 4), 8420u);
    expectZero(request, 8, 20);
    EXPECT_EQ(u32At(request, 20), 10001u);
    EXPECT_EQ(textAt(request, 24), QByteArray("0123456789abcdef0123456789abcdef"));
    EXPECT_EQ(u16At(request, 58), 1);
    EXPECT_EQ(static_cast<int32_t>(u32At(request, 60)), -5);
    EXPECT_EQ(decodeBankRequest(request).amount, -5);

    const QByteArray reply = encode(BankReplyMessage{QStringLiteral("金币不足"), 123, 456});
    ASSERT_EQ(reply.size(), 133);
    EXPECT_EQ(u32At(reply, 4), 8421u);
    EXPECT_EQ(textAt(reply, 24), Gbk::encode(QStringLiteral("金币不足")));
    EXPECT_EQ(u32At(reply, 125), 123u);
    EXPECT_EQ(u32At(reply, 129), 456u);
    EXPECT_EQ(decodeBankReply(reply).errorText, QStringLiteral("金币不足"));
}

TEST(HallProtocol, TextsAreCutToTheirCapacity)
{
    LoginReplyMessage m;
    m.nickName = QString(40, 'n');
    m.errorText = QString(100, QChar(0x4E2D)); // 200 GBK bytes into 151
    m.roomServers = {QString(25, 'h')};
    const QByteArray b = encode(m);
    EXPECT_EQ(textAt(b, 176).size(), 31);
    EXPECT_EQ(textAt(b, 24).size(), 150); // whole characters only
    EXPECT_EQ(textAt(b, 228).size(), 20);
    EXPECT_EQ(static_cast<uint8_t>(b[249]), 0); // the next entry is untouched
}

TEST(HallProtocol, ShortMessagesReadAsZeros)
{
    const QByteArray shortReply = encode(LoginReplyMessage{}).left(30);
    const LoginReplyMessage reply = decodeLoginReply(shortReply);
    EXPECT_EQ(reply.accountNumber, 0);
    EXPECT_TRUE(reply.nickName.isEmpty());
    EXPECT_EQ(reply.roomServers, QStringList(RoomServerCount, QString()));
    EXPECT_EQ(decodeBankReply(QByteArray()).carried, 0);
    EXPECT_EQ(messageCode(QByteArray("\x48\x20\x00", 3)), 0u);
    // A text cut short by the end of the input keeps what arrived.
    QByteArray truncated = encode(BankReplyMessage{QStringLiteral("abcdef"), 1, 2}).left(28);
    EXPECT_EQ(decodeBankReply(truncated).errorText, QStringLiteral("abc"));
    // A length byte above the capacity reads as the capacity.
    QByteArray overlong = encode(LoginReplyMessage{});
    overlong[176] = static_cast<char>(200);
    std::fill(overlong.begin() + 177, overlong.begin() + 208, 'x');
    EXPECT_EQ(decodeLoginReply(overlong).nickName, QString(31, 'x'));
}

TEST(HallProtocol, Versions)
{
    EXPECT_EQ(packVersion("4.0.0.8"), 0x04000008u);
    EXPECT_EQ(packVersion("1.2.3.255"), 0x010203FFu);
    for (const char* bad : {"4.0.0", "4.0.0.8.1", "4.0.0.256", "a.b.c.d", "", "4..0.8"})
        EXPECT_FALSE(packVersion(bad).has_value()) << bad;
    EXPECT_EQ(versionText(0x04000008), QStringLiteral("4.0.0.8"));
}

} // namespace
