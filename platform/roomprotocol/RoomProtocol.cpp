#include "RoomProtocol.h"

namespace RoomProtocol {

QByteArray encodeMessage(const Envelope& envelope)
{
    QByteArray bytes(static_cast<qsizetype>(envelope.ByteSizeLong()), Qt::Uninitialized);
    envelope.SerializeToArray(bytes.data(), static_cast<int>(bytes.size()));
    return bytes;
}

bool decodeMessage(QByteArrayView message, Envelope* envelope)
{
    envelope->Clear();
    if (message.isEmpty() ||
        !envelope->ParseFromArray(message.data(), static_cast<int>(message.size())))
        return false;
    return envelope->body_case() != Envelope::BODY_NOT_SET;
}

std::vector<Envelope> splitUserList(const std::vector<User>& users, size_t limit)
{
    std::vector<Envelope> parts(1);
    size_t size = parts.back().ByteSizeLong() + 3; // the empty list's tag and length
    for (const User& user : users) {
        // A repeated field costs its tag, the length varint (at most 3 bytes
        // here) and the user; the envelope's own length grows by at most 1.
        const size_t cost = user.ByteSizeLong() + 5;
        if (cost + 8 > limit)
            continue;
        if (size + cost > limit) {
            parts.emplace_back();
            size = 8;
        }
        *parts.back().mutable_users()->add_users() = user;
        size += cost;
    }
    return parts;
}

std::vector<QByteArray> bundleMessages(const std::vector<QByteArray>& messages, size_t limit)
{
    std::vector<QByteArray> packets;
    std::vector<const QByteArray*> run;
    size_t runBytes = 0;
    const auto flush = [&] {
        if (run.size() == 1) {
            packets.push_back(*run.front());
        } else if (!run.empty()) {
            Envelope bundle;
            for (const QByteArray* message : run)
                bundle.mutable_bundle()->add_messages(message->constData(),
                                                      static_cast<size_t>(message->size()));
            packets.push_back(encodeMessage(bundle));
        }
        run.clear();
        runBytes = 4; // the bundle's tag and length
    };
    flush();
    for (const QByteArray& message : messages) {
        // A message costs its tag, its length varint (at most 3 bytes here) and itself.
        const size_t cost = static_cast<size_t>(message.size()) + 4;
        if (!run.empty() && runBytes + cost > limit)
            flush();
        run.push_back(&message);
        runBytes += cost;
    }
    flush();
    return packets;
}

} // namespace RoomProtocol
