#include "HallProtocol.h"

#include "WireRecord.h"

namespace HallProtocol {

namespace {

WireRecord header(int size, uint32_t code)
{
    WireRecord record(size);
    record.setU32(0, MessageClass);
    record.setU32(4, code);
    return record;
}

// Login reply room server entries: 20 texts of capacity 20, 21 bytes apart.
constexpr int RoomServerOffset = 228;
constexpr int RoomServerCapacity = 20;

} // namespace

uint32_t messageCode(QByteArrayView message)
{
    return message.size() < 8 ? 0 : WireRecord(message, 8).u32(4);
}

std::optional<uint32_t> packVersion(const QString& text)
{
    const QStringList parts = text.trimmed().split('.');
    if (parts.size() != 4)
        return std::nullopt;
    uint32_t packed = 0;
    for (const QString& part : parts) {
        bool ok = false;
        const uint value = part.toUInt(&ok);
        if (!ok || value > 255)
            return std::nullopt;
        packed = (packed << 8) | value;
    }
    return packed;
}

QString versionText(uint32_t packed)
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg(packed >> 24)
        .arg((packed >> 16) & 0xFF)
        .arg((packed >> 8) & 0xFF)
        .arg(packed & 0xFF);
}

QByteArray encode(const HelloMessage& message)
{
    WireRecord record = header(Size::Hello, Hello);
    record.setU32(8, message.serverAddress);
    record.setU16(12, message.lobbyPort);
    record.setI32(14, message.accountNumber);
    return record.bytes();
}

QByteArray encode(const VersionNoticeMessage& message)
{
    WireRecord record = header(Size::VersionNotice, VersionNotice);
    record.setU32(18, message.noticeValue);
    record.setU32(26, message.requiredVersion);
    return record.bytes();
}

QByteArray encode(const LoginRequestMessage& message)
{
    WireRecord record = header(Size::LoginRequest, LoginRequest);
    record.setU16(24, message.nameLogin ? 1 : 0);
    record.setI32(26, message.nameLogin ? 0 : message.accountNumber);
    record.setText(30, 31, message.nameLogin ? message.accountName : QString());
    record.setU32(62, message.tickCount);
    record.setText(66, 33, message.passwordDigest);
    record.setText(100, 33, message.password);
    record.setText(134, 18, message.macAddress);
    return record.bytes();
}

QByteArray encode(const LoginReplyMessage& message)
{
    WireRecord record = header(Size::LoginReply, LoginReply);
    record.setI32(20, message.accountNumber);
    record.setText(24, 151, message.errorText);
    record.setText(176, 31, message.nickName);
    record.setI16(208, message.faceIndex);
    record.setI32(212, message.points);
    record.setI32(216, message.gold);
    record.setU16(220, message.userType);
    record.setU16(222, message.userLevel);
    record.setI16(224, message.weekStar);
    record.setU16(226, message.netType);
    for (int i = 0; i < RoomServerCount && i < message.roomServers.size(); ++i)
        record.setText(RoomServerOffset + i * (RoomServerCapacity + 1), RoomServerCapacity,
                       message.roomServers[i]);
    return record.bytes();
}

QByteArray encode(const BankRequestMessage& message)
{
    WireRecord record = header(Size::BankRequest, BankRequest);
    record.setI32(20, message.accountNumber);
    record.setText(24, 33, message.passwordDigest);
    record.setU16(58, message.operation);
    record.setI32(60, message.amount);
    return record.bytes();
}

QByteArray encode(const BankReplyMessage& message)
{
    WireRecord record = header(Size::BankReply, BankReply);
    record.setText(24, 100, message.errorText);
    record.setI32(125, message.carried);
    record.setI32(129, message.bank);
    return record.bytes();
}

HelloMessage decodeHello(QByteArrayView bytes)
{
    const WireRecord record(bytes, Size::Hello);
    return {record.u32(8), record.u16(12), record.i32(14)};
}

VersionNoticeMessage decodeVersionNotice(QByteArrayView bytes)
{
    const WireRecord record(bytes, Size::VersionNotice);
    return {record.u32(18), record.u32(26)};
}

LoginRequestMessage decodeLoginRequest(QByteArrayView bytes)
{
    const WireRecord record(bytes, Size::LoginRequest);
    LoginRequestMessage message;
    message.nameLogin = record.u16(24) != 0;
    message.accountNumber = record.i32(26);
    message.accountName = record.text(30, 31);
    message.tickCount = record.u32(62);
    message.passwordDigest = record.text(66, 33);
    message.password = record.text(100, 33);
    message.macAddress = record.text(134, 18);
    return message;
}

LoginReplyMessage decodeLoginReply(QByteArrayView bytes)
{
    const WireRecord record(bytes, Size::LoginReply);
    LoginReplyMessage message;
    message.accountNumber = record.i32(20);
    message.errorText = record.text(24, 151);
    message.nickName = record.text(176, 31);
    message.faceIndex = record.i16(208);
    message.points = record.i32(212);
    message.gold = record.i32(216);
    message.userType = record.u16(220);
    message.userLevel = record.u16(222);
    message.weekStar = record.i16(224);
    message.netType = record.u16(226);
    for (int i = 0; i < RoomServerCount; ++i)
        message.roomServers << record.text(RoomServerOffset + i * (RoomServerCapacity + 1),
                                           RoomServerCapacity);
    return message;
}

BankRequestMessage decodeBankRequest(QByteArrayView bytes)
{
    const WireRecord record(bytes, Size::BankRequest);
    return {record.i32(20), record.text(24, 33), record.u16(58), record.i32(60)};
}

BankReplyMessage decodeBankReply(QByteArrayView bytes)
{
    const WireRecord record(bytes, Size::BankReply);
    return {record.text(24, 100), record.i32(125), record.i32(129)};
}

} // namespace HallProtocol
