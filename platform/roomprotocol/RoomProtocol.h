#pragma once

// The room protocol's packets: the byte 133 followed by one serialized
// Envelope (room.proto). Decoding never trusts a size: the protobuf parser
// checks every length against the bytes present, and an envelope without a
// body counts as malformed.

#include "room.pb.h"

#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>
#include <vector>

namespace RoomProtocol {

using namespace tivano::room;

constexpr uint32_t Version = 1;
// Every message of a user list stays below this many bytes, well inside the
// transport's 10240-byte packets.
constexpr size_t UserListPartLimit = 8192;

// The serialized envelope, without the leading 133 (the socket library adds it).
QByteArray encodeMessage(const Envelope& envelope);
// The message after the leading 133; false for anything malformed.
bool decodeMessage(QByteArrayView message, Envelope* envelope);

// The users as user-list messages, each encoding to at most limit bytes
// (a single user larger than the limit is dropped). At least one message,
// so an empty room still gets a list.
std::vector<Envelope> splitUserList(const std::vector<User>& users,
                                    size_t limit = UserListPartLimit);

// The packets that carry one session's messages of a turn (each encoded, in
// order): a message alone goes as it is, runs of them in Bundle envelopes of
// at most limit bytes each (a message too large to share one goes alone).
constexpr size_t BundleLimit = 8192;
std::vector<QByteArray> bundleMessages(const std::vector<QByteArray>& messages,
                                       size_t limit = BundleLimit);

// GBK bytes of protocol fields, both ways.
inline QByteArray bytesOf(const std::string& field)
{
    return QByteArray(field.data(), static_cast<qsizetype>(field.size()));
}
inline std::string fieldOf(const QByteArray& bytes)
{
    return bytes.toStdString();
}

} // namespace RoomProtocol
