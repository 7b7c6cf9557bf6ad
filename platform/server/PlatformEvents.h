#pragma once

// The events processes sharing a store tell each other over the bus, and
// their message format (JSON, one object per message; docs/platform-events.md).
// A message names the process it came from, so a process skips its own.
// Nothing in an event is trusted for money or rights: a process that
// receives a balance, seal or profile event reads the account again from the
// store, which is the truth.

#include <QByteArray>
#include <QHash>
#include <QString>

#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

namespace PlatformEvents {

// An account's balances changed (a gift, a bank move...): as the store held
// them after the commit.
struct Balance
{
    int32_t account = 0;
    int32_t gold = 0;
    int32_t score = 0;
};

// An account's seal was stamped, cleared or ended: key 0 for none.
struct Seal
{
    int32_t account = 0;
    int32_t key = 0;
};

// An account's nickname or face changed.
struct Profile
{
    int32_t account = 0;
};

// One party of a world gift, as far as who may see its tip goes.
struct Party
{
    bool hidden = false;
    int rank = 0;
};

// A world gift's tip for every room: the encoded room message, and its two
// parties, whom a session must see to be shown it.
struct WorldGift
{
    QByteArray tip;
    Party from;
    Party to;
};

// The visible users in each room a process serves; sent again now and then,
// so a count from a process that went away ages out.
struct Online
{
    QHash<int32_t, int> counts;
};

using Event = std::variant<Balance, Seal, Profile, WorldGift, Online>;

struct Message
{
    QString from; // the sending process
    Event event;
};

QByteArray encode(const Message& message);
// nullopt for anything that is not a well-formed message of a known kind.
std::optional<Message> decode(const QByteArray& bytes);

// The bus channel every process publishes on and listens to.
inline constexpr const char Channel[] = "tivano:events";

} // namespace PlatformEvents
