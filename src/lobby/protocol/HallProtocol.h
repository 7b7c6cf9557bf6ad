#pragma once

// The hall protocol between the client and a lobby server, and the personal
// bank's messages on the same framing: packed little-endian records, the
// message class in bytes 0-3 and the message code in bytes 4-7. Encoders
// give the documented sizes; decoders read short input as zeros and ignore
// bytes past the layout.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace HallProtocol {

constexpr uint32_t MessageClass = 8264;

enum Code : uint32_t
{
    Hello = 8265,
    VersionNotice = 8266,
    LoginRequest = 8277,
    LoginReply = 8278,
    BankRequest = 8420,
    BankReply = 8421,
};

namespace Size {
constexpr int Hello = 18;
constexpr int VersionNotice = 30;
constexpr int LoginRequest = 153;
constexpr int LoginReply = 648;
constexpr int BankRequest = 64;
constexpr int BankReply = 133;
} // namespace Size

constexpr int RoomServerCount = 20;

// The code at bytes 4-7 (0 for input shorter than 8 bytes).
uint32_t messageCode(QByteArrayView message);

// major.minor.release.build packed as major << 24 | minor << 16 | release << 8 | build;
// nullopt unless the text is four decimal numbers 0-255 separated by dots.
std::optional<uint32_t> packVersion(const QString& text);
QString versionText(uint32_t packed);

struct HelloMessage
{
    uint32_t serverAddress = 0; // network byte order
    uint16_t lobbyPort = 0;
    int32_t accountNumber = 0;
};

struct VersionNoticeMessage
{
    uint32_t noticeValue = 0;
    uint32_t requiredVersion = 0;
};

struct LoginRequestMessage
{
    bool nameLogin = false;
    int32_t accountNumber = 0;
    QString accountName; // capacity 31
    uint32_t tickCount = 0;
    QString passwordDigest; // capacity 33
    QString password;       // capacity 33: sent as laid out, never used by the server
    QString macAddress;     // capacity 18
};

struct LoginReplyMessage
{
    int32_t accountNumber = 0;
    QString errorText; // capacity 151; not empty: refused
    QString nickName;  // capacity 31
    int16_t faceIndex = 0;
    int32_t points = 0;
    int32_t gold = 0;
    uint16_t userType = 0;
    uint16_t userLevel = 0;
    int16_t weekStar = 0;
    uint16_t netType = 0;
    QStringList roomServers; // up to 20 entries "host,networktype", capacity 20 each
};

enum class BankOperation : uint16_t
{
    Deposit = 0,
    Withdraw = 1,
    Query = 2
};

struct BankRequestMessage
{
    int32_t accountNumber = 0;
    QString passwordDigest; // capacity 33
    uint16_t operation = 0;
    int32_t amount = 0;
};

struct BankReplyMessage
{
    QString errorText; // capacity 100; not empty: refused
    int32_t carried = 0;
    int32_t bank = 0;
};

QByteArray encode(const HelloMessage& message);
QByteArray encode(const VersionNoticeMessage& message);
QByteArray encode(const LoginRequestMessage& message);
QByteArray encode(const LoginReplyMessage& message);
QByteArray encode(const BankRequestMessage& message);
QByteArray encode(const BankReplyMessage& message);

HelloMessage decodeHello(QByteArrayView bytes);
VersionNoticeMessage decodeVersionNotice(QByteArrayView bytes);
LoginRequestMessage decodeLoginRequest(QByteArrayView bytes);
LoginReplyMessage decodeLoginReply(QByteArrayView bytes);
BankRequestMessage decodeBankRequest(QByteArrayView bytes);
BankReplyMessage decodeBankReply(QByteArrayView bytes);

} // namespace HallProtocol
