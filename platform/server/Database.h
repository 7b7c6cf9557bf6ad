#pragma once

// The platform's store: accounts with their balances and password verifiers,
// hall areas and rooms, room roles and bans, in one SQLite file. One connection, serialised by a
// mutex, serves the lobby, web and room threads; every statement is
// parameterised and every balance change is one transaction, or one savepoint
// of a room turn's batch.

#include "HallProtocol.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>

struct sqlite3;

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

class Database
{
public:
    Database();
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Opens (creating when missing) and migrates the schema.
    bool open(const QString& path, QString* error = nullptr);

    bool hasAccounts();
    std::optional<Account> account(int32_t number);
    std::optional<Account> accountByName(const QString& name);
    // Inserts the account; a number of 0 takes the next free number, and a
    // "%1" in the nickname becomes that number. Returns
    // the stored account, or nullopt (name taken, number taken).
    std::optional<Account> createAccount(const Account& account);

    // Moves coins between carried and bank in one transaction; the amount is
    // checked here (positive, available, no balance above the 32-bit range).
    BankOutcome bank(int32_t number, BankOperation operation, int32_t amount);

    // Moves the money of one ledger entry in one transaction that reads and
    // checks the balances itself (the bank moves the same gold on another
    // thread): the debit, the credit and the ledger row, or nothing. A
    // request ID the account used before is not carried out again.
    TransferOutcome transfer(const LedgerEntry& entry);

    // Seals belong to accounts and last until their end. Live at a time:
    // ending after it.
    std::optional<StampedSeal> liveSeal(int32_t account, int64_t nowMs);
    // The entry's transfer (its receiver the account sealed) and the seal,
    // replacing an ended one, in one transaction; SealTaken when the account
    // carries a live seal at the entry's time. A repeated request is
    // answered as such before anything else.
    TransferOutcome stampSeal(const LedgerEntry& entry, const StampedSeal& seal);
    // The entry's transfer and the end of its receiver's live seal, in one
    // transaction; NoSeal when there is none. The row records the seal's key.
    TransferOutcome clearSeal(LedgerEntry entry);
    // Takes off the seals that ended by nowMs and returns them: each once,
    // whichever of the processes sharing the store asks first.
    QList<StampedSeal> endSeals(int64_t nowMs);
    // The earliest end among the seals kept, NoSealEnd when there are none;
    // nullopt when the store could not say.
    static constexpr int64_t NoSealEnd = std::numeric_limits<int64_t>::max();
    std::optional<int64_t> nextSealEnd();

    QList<Area> areas();
    bool createArea(const Area& area, int position);
    QList<Room> rooms();
    std::optional<Room> room(int32_t number);
    bool createRoom(const Room& room);
    // Writes a room's settings and texts in one statement; the number, area,
    // port and kept bytes stay. False when the room is missing.
    bool saveRoomSettings(const Room& room);
    // The account's nickname and face, and its verifier unless that is
    // empty, in one statement; false when nothing was stored.
    bool saveProfile(int32_t account, const QString& nickName, int16_t face,
                     const QString& verifier);
    // The room managers a room keeps across sessions.
    QList<int32_t> roomManagers(int32_t room);
    bool addRoomManager(int32_t room, int32_t account);
    // ViceOwner1-4 of a room (slot 0-3).
    bool setViceOwner(int32_t room, int slot, int32_t account);
    // A room's black-list and banned addresses (IPv4, network byte order),
    // which entering is checked against.
    bool isBlacklisted(int32_t room, int32_t account);
    bool addToBlacklist(int32_t room, int32_t account);
    bool isAddressBanned(int32_t room, uint32_t address);
    bool banAddress(int32_t room, uint32_t address);
    // Chat bans end at a wall-clock time (ms since the epoch), kept across
    // entries and restarts until lifted.
    std::optional<int64_t> chatBanEnd(int32_t room, int32_t account);
    bool setChatBan(int32_t room, int32_t account, int64_t untilMs);
    bool liftChatBan(int32_t room, int32_t account);
    // The rooms an account keeps among its favourites, in number order.
    bool addFavourite(int32_t account, int32_t room);
    QList<int32_t> favourites(int32_t account);

    // Holds the store for one turn of the room service: its writes land in
    // one transaction, each balance move in a savepoint of its own, so a
    // turn's gifts cost one sync. Other threads wait for the turn's end.
    class Batch
    {
    public:
        explicit Batch(Database& database);
        ~Batch(); // rolls back unless committed
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;
        // False when the turn's writes are lost.
        bool commit();

    private:
        std::unique_lock<std::recursive_mutex> m_lock;
        sqlite3* m_db;
        bool m_open;
    };

private:
    bool migrate(QString* error);
    // Whether the account's request is on the ledger already.
    bool carriedOut(const LedgerEntry& entry);
    // column is one of ours, never outside input.
    template <typename Key> std::optional<Account> findAccount(const char* column, const Key& key);

    std::recursive_mutex m_mutex;
    sqlite3* m_db = nullptr;
};
