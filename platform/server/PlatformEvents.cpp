/*
 * Turns bus messages into compact JSON objects and back. Each object carries a format version, the
 * sender's name and a "type" key that picks which fields follow. encode visits the event variant
 * with Encoder, which writes one kind's fields into the object encode has already started. decode
 * parses the bytes, checks the version and the sender, then has decodeEvent rebuild the event. Any
 * missing field, wrong JSON kind, fractional number or out-of-range value makes the whole message
 * nullopt. A tip travels as base64 text because JSON cannot hold raw bytes.
 */
#include "PlatformEvents.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <limits>

namespace PlatformEvents {

namespace {

// Written into every message; decode refuses any other value.
constexpr int Version = 1;
// A world gift's tip is a few hundred bytes; a bigger one is not ours.
constexpr qsizetype MostTipBytes = 4096;

QJsonObject partyObject(const Party& party)
{
    return {{QStringLiteral("hidden"), party.hidden}, {QStringLiteral("rank"), party.rank}};
}

// A whole number within 32 bits, or nullopt.
std::optional<int32_t> number(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double n = value.toDouble();
    // Truncating through int64_t and comparing rejects fractions: 2.5 becomes 2, which differs, so
    // it is refused, while 3.0 passes. The range test then keeps the value inside int32_t.
    if (n != static_cast<double>(static_cast<int64_t>(n)) ||
        n < std::numeric_limits<int32_t>::min() || n > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    return static_cast<int32_t>(n);
}

std::optional<int32_t> account(const QJsonObject& object)
{
    const auto n = number(object.value(QStringLiteral("account")));
    // Account numbers must be positive, so 0 and negatives decode as absent.
    return n && *n > 0 ? n : std::nullopt;
}

std::optional<Party> party(const QJsonValue& value)
{
    const QJsonObject object = value.toObject();
    const auto rank = number(object.value(QStringLiteral("rank")));
    // A missing or non-object party yields an empty object here, which fails both tests.
    if (!object.value(QStringLiteral("hidden")).isBool() || !rank)
        return std::nullopt;
    return Party{object.value(QStringLiteral("hidden")).toBool(), *rank};
}

// Holds a reference to the object encode built, so each overload only adds its kind's keys beside
// "v" and "from".
struct Encoder
{
    QJsonObject& object;

    void operator()(const Balance& e) const
    {
        object.insert(QStringLiteral("type"), QStringLiteral("balance"));
        object.insert(QStringLiteral("account"), e.account);
        object.insert(QStringLiteral("gold"), e.gold);
        object.insert(QStringLiteral("score"), e.score);
    }
    void operator()(const Seal& e) const
    {
        object.insert(QStringLiteral("type"), QStringLiteral("seal"));
        object.insert(QStringLiteral("account"), e.account);
        object.insert(QStringLiteral("key"), e.key);
    }
    void operator()(const Profile& e) const
    {
        object.insert(QStringLiteral("type"), QStringLiteral("profile"));
        object.insert(QStringLiteral("account"), e.account);
    }
    void operator()(const WorldGift& e) const
    {
        object.insert(QStringLiteral("type"), QStringLiteral("world_gift"));
        // Base64 output is plain ASCII, so Latin-1 carries it unchanged.
        object.insert(QStringLiteral("tip"), QString::fromLatin1(e.tip.toBase64()));
        object.insert(QStringLiteral("from_party"), partyObject(e.from));
        object.insert(QStringLiteral("to_party"), partyObject(e.to));
    }
    void operator()(const Online& e) const
    {
        object.insert(QStringLiteral("type"), QStringLiteral("online"));
        QJsonObject rooms;
        // JSON keys are strings, so room numbers go out as decimal text: room 12 holding 3 users
        // becomes "12": 3.
        for (auto it = e.counts.cbegin(); it != e.counts.cend(); ++it)
            rooms.insert(QString::number(it.key()), it.value());
        object.insert(QStringLiteral("rooms"), rooms);
    }
};

std::optional<Event> decodeEvent(const QJsonObject& object)
{
    const QString type = object.value(QStringLiteral("type")).toString();
    if (type == QLatin1String("balance")) {
        const auto who = account(object);
        const auto gold = number(object.value(QStringLiteral("gold")));
        const auto score = number(object.value(QStringLiteral("score")));
        if (!who || !gold || !score)
            return std::nullopt;
        return Balance{*who, *gold, *score};
    }
    if (type == QLatin1String("seal")) {
        const auto who = account(object);
        const auto key = number(object.value(QStringLiteral("key")));
        if (!who || !key || *key < 0)
            return std::nullopt;
        return Seal{*who, *key};
    }
    if (type == QLatin1String("profile")) {
        const auto who = account(object);
        if (!who)
            return std::nullopt;
        return Profile{*who};
    }
    if (type == QLatin1String("world_gift")) {
        const QJsonValue text = object.value(QStringLiteral("tip"));
        // AbortOnBase64DecodingErrors makes bad input fail the result's bool test. A non-string
        // tip decodes from empty text, so the isString test below is what rejects it.
        auto decoded = QByteArray::fromBase64Encoding(text.toString().toLatin1(),
                                                      QByteArray::AbortOnBase64DecodingErrors);
        const auto from = party(object.value(QStringLiteral("from_party")));
        const auto to = party(object.value(QStringLiteral("to_party")));
        // The tip must decode to at least 1 and at most MostTipBytes bytes.
        if (!text.isString() || !decoded || decoded.decoded.isEmpty() ||
            decoded.decoded.size() > MostTipBytes || !from || !to)
            return std::nullopt;
        return WorldGift{decoded.decoded, *from, *to};
    }
    if (type == QLatin1String("online")) {
        const QJsonValue rooms = object.value(QStringLiteral("rooms"));
        if (!rooms.isObject())
            return std::nullopt;
        Online online;
        const QJsonObject counts = rooms.toObject();
        for (auto it = counts.constBegin(); it != counts.constEnd(); ++it) {
            bool ok = false;
            const int room = it.key().toInt(&ok);
            const auto count = number(it.value());
            // A single bad entry, such as key "0" or "abc" or a negative count, rejects the whole
            // message rather than one room.
            if (!ok || room <= 0 || !count || *count < 0)
                return std::nullopt;
            online.counts.insert(room, *count);
        }
        return online;
    }
    // An unknown or missing type gives nullopt.
    return std::nullopt;
}

} // namespace

QByteArray encode(const Message& message)
{
    // Compact output keeps each message to a single line of JSON.
    QJsonObject object{{QStringLiteral("v"), Version}, {QStringLiteral("from"), message.from}};
    std::visit(Encoder{object}, message.event);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<Message> decode(const QByteArray& bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const QJsonValue from = object.value(QStringLiteral("from"));
    // toInt(-1) turns a missing or non-integer "v" into a mismatch.
    if (object.value(QStringLiteral("v")).toInt(-1) != Version || !from.isString() ||
        from.toString().isEmpty())
        return std::nullopt;
    std::optional<Event> event = decodeEvent(object);
    if (!event)
        return std::nullopt;
    return Message{from.toString(), std::move(*event)};
}

} // namespace PlatformEvents
