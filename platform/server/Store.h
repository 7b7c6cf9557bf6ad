#pragma once

// The platform's store, as the lobby, web and room services use it:
// accounts with their balances and password verifiers, the gift ledger,
// seals, hall areas and rooms, room roles and bans. Every balance change is
// one transaction that reads and checks what it changes, or one step of a
// room turn's batch. SqliteStore keeps it in one SQLite file.

#include "HallProtocol.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>

struct Account
{
    int32_t number = 0;
    QString name; // optional login name
    QString nickName;
    int16_t faceIndex = 0;
    uint8_t userType = 1;
    int16_t userLevel = 100;
    int16_t weekStar = 0;
    int32_t gold = 0; // carried
    int32_t bank = 0; // in the bank
    int32_t score = 0;
    QString verifier; // see PasswordVerifier
    bool guest = false;
    int32_t promotion = 0;
};

struct Area
{
    int32_t id = 0;
    QString name;
    int32_t kind = 0;
    int32_t image = 1;
};

struct Room
{
    int32_t number = 0;
    QString name;
    int32_t area = 0;
    uint16_t port = 0; // 0: served on the room service's port
    bool hasPassword = false;
    QString password; // the room's entry password, which owners read back in their settings
    int32_t masterId = 0;
    int32_t viceOwners[4] = {};
    int32_t giftSpeed = 100;
    bool allowDice = true;
    bool freePublicMic = true;
    bool freePrivateMic = true;
    bool roomClosed = false;
    bool allowColourWords = true;
    bool allowPublicChat = true;
    bool allowPrivateChat = true;
    bool allowTempNotice = true;
    bool showEnterLeave = true;
    QByteArray reservedSettings; // settings bytes the client keeps without reading
    QString welcome;
    QString notices[3];
};

using HallProtocol::BankOperation;

struct BankOutcome
{
    QString error; // empty: done
    int32_t gold = 0;
    int32_t bank = 0;
};

// The kinds of money movement the ledger records.
namespace LedgerKind {
inline const QString Gift = QStringLiteral("gift");
inline const QString MessageGift = QStringLiteral("message_gift");
inline const QString WorldGift = QStringLiteral("world_gift");
inline const QString Cheque = QStringLiteral("cheque");
inline const QString LuckyWin = QStringLiteral("lucky");
inline const QString Seal = QStringLiteral("seal");
inline const QString SealCleared = QStringLiteral("seal_cleared");
inline const QString Exchange = QStringLiteral("exchange");
inline const QString Loudspeaker = QStringLiteral("loudspeaker");
} // namespace LedgerKind

// One money movement: the account pays cost in gold (a gift, a loudspeaker
// line, a seal...) and, when there is one, the receiver earns gold or score.
// A lucky gift's win comes back to the account in the same transaction,
// with a row of its own.
struct LedgerEntry
{
    QString kind; // one of LedgerKind
    int32_t account = 0;
    uint64_t requestId = 0; // the engine's: one row per account and ID
    int32_t receiver = 0;   // the other party, which earns the credits; 0: none
    int32_t room = 0;
    int32_t gift = 0;
    int32_t giftKind = 0;
    int32_t quantity = 0;
    int64_t cost = 0;
    int64_t goldCredit = 0;
    int64_t scoreCredit = 0;
    int64_t atMs = 0;
    int64_t luckyWin = 0;     // gold the account wins back; kept within 2,147,483,647
    int64_t scoreCost = 0;    // score the account pays (an exchange)
    int64_t scoreAtLeast = 0; // score it must hold: an exchange asks for its whole amount
};

enum class TransferResult
{
    Failed, // an account is missing or the store failed: nothing moved
    Done,
    Repeated,  // this request was carried out before: not again
    Short,     // not enough gold carried, or score for an exchange
    OverCap,   // the receiver's balance would pass 2,147,483,647
    SealTaken, // the account to seal carries a live seal: nothing moved
    NoSeal,    // the account carries no seal to clear: nothing moved
};

struct TransferOutcome
{
    TransferResult result = TransferResult::Failed;
    int32_t gold = 0; // the account's balances after the request
    int32_t score = 0;
    int64_t receiverGold = 0; // the receiver's, when there is one and it was done
    int64_t receiverScore = 0;
    int64_t luckyCredited = 0; // of the win, what the account's gold could take
};

// A seal on an account until a wall-clock time (ms since the epoch).
struct StampedSeal
{
    int32_t account = 0;
    int32_t key = 0;
    int64_t endsMs = 0;
};

class Store
{
public:
    virtual ~Store() = default;

    virtual bool hasAccounts() = 0;
    virtual std::optional<Account> account(int32_t number) = 0;
    virtual std::optional<Account> accountByName(const QString& name) = 0;
    // Inserts the account; a number of 0 takes the next free number, and a
    // "%1" in the nickname becomes that number. Returns
    // the stored account, or nullopt (name taken, number taken).
    virtual std::optional<Account> createAccount(const Account& account) = 0;

    // Moves coins between carried and bank in one transaction; the amount is
    // checked here (positive, available, no balance above the 32-bit range).
    virtual BankOutcome bank(int32_t number, BankOperation operation, int32_t amount) = 0;

    // Moves the money of one ledger entry in one transaction that reads and
    // checks the balances itself (the bank moves the same gold on another
    // thread): the debit, the credit and the ledger row, or nothing. A
    // request ID the account used before is not carried out again.
    virtual TransferOutcome transfer(const LedgerEntry& entry) = 0;

    // Seals belong to accounts and last until their end. Live at a time:
    // ending after it.
    virtual std::optional<StampedSeal> liveSeal(int32_t account, int64_t nowMs) = 0;
    // The entry's transfer (its receiver the account sealed) and the seal,
    // replacing an ended one, in one transaction; SealTaken when the account
    // carries a live seal at the entry's time. A repeated request is
    // answered as such before anything else.
    virtual TransferOutcome stampSeal(const LedgerEntry& entry, const StampedSeal& seal) = 0;
    // The entry's transfer and the end of its receiver's live seal, in one
    // transaction; NoSeal when there is none. The row records the seal's key.
    virtual TransferOutcome clearSeal(LedgerEntry entry) = 0;
    // Takes off the seals that ended by nowMs and returns them: each once,
    // whichever of the processes sharing the store asks first.
    virtual QList<StampedSeal> endSeals(int64_t nowMs) = 0;
    // The earliest end among the seals kept, NoSealEnd when there are none;
    // nullopt when the store could not say.
    static constexpr int64_t NoSealEnd = std::numeric_limits<int64_t>::max();
    virtual std::optional<int64_t> nextSealEnd() = 0;

    virtual QList<Area> areas() = 0;
    virtual bool createArea(const Area& area, int position) = 0;
    virtual QList<Room> rooms() = 0;
    virtual std::optional<Room> room(int32_t number) = 0;
    virtual bool createRoom(const Room& room) = 0;
    // Writes a room's settings and texts in one statement; the number, area,
    // port and kept bytes stay. False when the room is missing.
    virtual bool saveRoomSettings(const Room& room) = 0;
    // The account's nickname and face, and its verifier unless that is
    // empty, in one statement; false when nothing was stored.
    virtual bool saveProfile(int32_t account, const QString& nickName, int16_t face,
                             const QString& verifier) = 0;
    // The room managers a room keeps across sessions.
    virtual QList<int32_t> roomManagers(int32_t room) = 0;
    virtual bool addRoomManager(int32_t room, int32_t account) = 0;
    // ViceOwner1-4 of a room (slot 0-3).
    virtual bool setViceOwner(int32_t room, int slot, int32_t account) = 0;
    // A room's black-list and banned addresses (IPv4, network byte order),
    // which entering is checked against.
    virtual bool isBlacklisted(int32_t room, int32_t account) = 0;
    virtual bool addToBlacklist(int32_t room, int32_t account) = 0;
    virtual bool isAddressBanned(int32_t room, uint32_t address) = 0;
    virtual bool banAddress(int32_t room, uint32_t address) = 0;
    // Chat bans end at a wall-clock time (ms since the epoch), kept across
    // entries and restarts until lifted.
    virtual std::optional<int64_t> chatBanEnd(int32_t room, int32_t account) = 0;
    virtual bool setChatBan(int32_t room, int32_t account, int64_t untilMs) = 0;
    virtual bool liftChatBan(int32_t room, int32_t account) = 0;
    // The rooms an account keeps among its favourites, in number order.
    virtual bool addFavourite(int32_t account, int32_t room) = 0;
    virtual QList<int32_t> favourites(int32_t account) = 0;

    // Which process serves a room: a process claims each room before it
    // serves it. The claim is taken when the room is free, already this
    // owner's, or its owner was last seen before staleBeforeMs (a process
    // that died); false when another live process holds it.
    virtual bool claimRoom(int32_t room, const QString& owner, uint16_t port, int64_t nowMs,
                           int64_t staleBeforeMs) = 0;
    // How long a claim outlives its process's last sign of life.
    static constexpr int64_t ClaimLifetimeMs = 30000;
    // The owner is alive: its claims are seen now. The rooms it still holds
    // (another process may have taken one it was too long silent about);
    // nullopt when the store could not say.
    virtual std::optional<QSet<int32_t>> renewClaims(const QString& owner, int64_t nowMs) = 0;
    virtual bool releaseClaims(const QString& owner) = 0;
    // The port of each room a process seen since liveAfterMs serves.
    virtual QHash<int32_t, uint16_t> servedRoomPorts(int64_t liveAfterMs) = 0;

    // One turn of the room service's writes, held until committed; see Batch.
    class Turn
    {
    public:
        virtual ~Turn() = default;
        // False when the turn's writes are lost.
        virtual bool commit() = 0;
    };
    virtual std::unique_ptr<Turn> beginTurn() = 0;

    // Holds the store for one turn of the room service: its writes land
    // together, each balance move on its own inside it, so a turn's gifts
    // cost one sync. Other threads wait for the turn's end. Rolled back
    // unless committed.
    class Batch
    {
    public:
        explicit Batch(Store& store) : m_turn(store.beginTurn()) {}
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;
        bool commit() { return m_turn->commit(); }

    private:
        std::unique_ptr<Turn> m_turn;
    };
};
