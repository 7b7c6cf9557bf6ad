#pragma once

// What the store engines share: the column lists they read accounts and
// rooms by, the readers that turn a row into an Account or a Room (a row
// type with integer(column), text(column) and blob(column)), and the checks
// a bank move or a transfer passes before anything is written.

#include "Store.h"

#include <optional>

namespace StoreRows {

// Selected in this order by readAccount.
inline constexpr const char AccountColumns[] =
    "number, name, nickname, face, user_type, level, week_star, gold, bank, score, verifier, "
    "guest, promotion";

// Selected in this order by readRoom.
inline constexpr const char RoomColumns[] =
    "number, name, area, port, has_password, password, master_id, "
    "vice_owner1, vice_owner2, vice_owner3, vice_owner4, gift_speed, allow_dice, "
    "free_public_mic, free_private_mic, room_closed, allow_colour_words, "
    "allow_public_chat, allow_private_chat, allow_temp_notice, show_enter_leave, "
    "reserved_settings, welcome, notice1, notice2, notice3";

// Takes a room for an owner: ?1 room, ?2 owner, ?3 port, ?4 now, ?5 the
// time before which an owner not seen since is gone. One row changes when
// the claim is taken.
inline constexpr const char ClaimRoom[] =
    "INSERT INTO room_services (room, owner, port, seen_ms) VALUES ($1, $2, $3, $4) "
    "ON CONFLICT (room) DO UPDATE SET owner = excluded.owner, port = excluded.port, "
    "seen_ms = excluded.seen_ms "
    "WHERE room_services.owner = excluded.owner OR room_services.seen_ms < $5";

// Renews an owner's claims: $1 now, $2 owner; the rooms still held.
inline constexpr const char RenewClaims[] =
    "UPDATE room_services SET seen_ms = $1 WHERE owner = $2 RETURNING room";

template <typename Row> Account readAccount(const Row& row)
{
    Account a;
    a.number = static_cast<int32_t>(row.integer(0));
    a.name = row.text(1);
    a.nickName = row.text(2);
    a.faceIndex = static_cast<int16_t>(row.integer(3));
    a.userType = static_cast<uint8_t>(row.integer(4));
    a.userLevel = static_cast<int16_t>(row.integer(5));
    a.weekStar = static_cast<int16_t>(row.integer(6));
    a.gold = static_cast<int32_t>(row.integer(7));
    a.bank = static_cast<int32_t>(row.integer(8));
    a.score = static_cast<int32_t>(row.integer(9));
    a.verifier = row.text(10);
    a.guest = row.integer(11) != 0;
    a.promotion = static_cast<int32_t>(row.integer(12));
    return a;
}

template <typename Row> Room readRoom(const Row& row)
{
    Room r;
    r.number = static_cast<int32_t>(row.integer(0));
    r.name = row.text(1);
    r.area = static_cast<int32_t>(row.integer(2));
    r.port = static_cast<uint16_t>(row.integer(3));
    r.hasPassword = row.integer(4) != 0;
    r.password = row.text(5);
    r.masterId = static_cast<int32_t>(row.integer(6));
    for (int i = 0; i < 4; ++i)
        r.viceOwners[i] = static_cast<int32_t>(row.integer(7 + i));
    r.giftSpeed = static_cast<int32_t>(row.integer(11));
    r.allowDice = row.integer(12) != 0;
    r.freePublicMic = row.integer(13) != 0;
    r.freePrivateMic = row.integer(14) != 0;
    r.roomClosed = row.integer(15) != 0;
    r.allowColourWords = row.integer(16) != 0;
    r.allowPublicChat = row.integer(17) != 0;
    r.allowPrivateChat = row.integer(18) != 0;
    r.allowTempNotice = row.integer(19) != 0;
    r.showEnterLeave = row.integer(20) != 0;
    r.reservedSettings = row.blob(21);
    r.welcome = row.text(22);
    for (int i = 0; i < 3; ++i)
        r.notices[i] = row.text(23 + i);
    return r;
}

// The notice a bank store failure answers with.
QString bankBusy();

// Why a bank move of amount cannot be made on these balances; empty when it
// can. Query asks nothing.
QString bankRefusal(BankOperation operation, int32_t amount, int64_t gold, int64_t inBank);
// The carried gold's change a bank move makes (negative: into the bank).
int64_t bankGoldDelta(BankOperation operation, int32_t amount);

struct Balances
{
    int64_t gold = 0;
    int64_t score = 0;
};

// What a transfer does to balances read inside its transaction: refused
// with a result (Short, OverCap), or done with the balances after it and
// the part of a lucky win the payer's gold can take. receiver is nullopt
// when the entry has none.
struct TransferPlan
{
    TransferOutcome outcome; // result Done when it may go ahead
    int64_t luckyCredit = 0;
};
TransferPlan planTransfer(const LedgerEntry& entry, const Balances& payer,
                          const std::optional<Balances>& receiver);

} // namespace StoreRows
