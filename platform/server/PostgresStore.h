#pragma once

// The store in a PostgreSQL database that several server processes share,
// over libpq. One connection per store, serialised by a mutex, serves the
// process's threads. Every change that moves money or a right is one
// transaction that locks the rows it reads (SELECT ... FOR UPDATE, accounts
// in number order so two processes never wait on each other in a circle);
// the ledger's unique request IDs keep a request from being applied twice.
// A serialization failure, a deadlock or a lost connection runs the
// transaction again, a few times, then refuses it. A room turn is one
// transaction, each move a savepoint in it; a deadlock with another process
// commits the turn so far, so its locks go, and tries the move again. A turn
// whose connection went is lost as a whole: the rest of its work is refused.

#include "Store.h"

#include <QByteArray>

#include <mutex>

struct pg_conn;

class PostgresStore final : public Store
{
public:
    PostgresStore();
    ~PostgresStore() override;
    PostgresStore(const PostgresStore&) = delete;
    PostgresStore& operator=(const PostgresStore&) = delete;

    // Whether text names a PostgreSQL database rather than a file.
    static bool isAddress(const QString& text);

    // Connects to the database at a "postgresql://" address and migrates the
    // schema (one process at a time).
    bool open(const QString& address, QString* error = nullptr);

    // How many times a transaction runs at most before it is refused.
    static constexpr int Attempts = 5;

    bool hasAccounts() override;
    std::optional<Account> account(int32_t number) override;
    std::optional<Account> accountByName(const QString& name) override;
    std::optional<Account> createAccount(const Account& account) override;
    BankOutcome bank(int32_t number, BankOperation operation, int32_t amount) override;
    TransferOutcome transfer(const LedgerEntry& entry) override;
    std::optional<StampedSeal> liveSeal(int32_t account, int64_t nowMs) override;
    TransferOutcome stampSeal(const LedgerEntry& entry, const StampedSeal& seal) override;
    TransferOutcome clearSeal(LedgerEntry entry) override;
    QList<StampedSeal> endSeals(int64_t nowMs) override;
    std::optional<int64_t> nextSealEnd() override;
    QList<Area> areas() override;
    bool createArea(const Area& area, int position) override;
    QList<Room> rooms() override;
    std::optional<Room> room(int32_t number) override;
    bool createRoom(const Room& room) override;
    bool saveRoomSettings(const Room& room) override;
    bool saveProfile(int32_t account, const QString& nickName, int16_t face,
                     const QString& verifier) override;
    QList<int32_t> roomManagers(int32_t room) override;
    bool addRoomManager(int32_t room, int32_t account) override;
    bool setViceOwner(int32_t room, int slot, int32_t account) override;
    bool isBlacklisted(int32_t room, int32_t account) override;
    bool addToBlacklist(int32_t room, int32_t account) override;
    bool isAddressBanned(int32_t room, uint32_t address) override;
    bool banAddress(int32_t room, uint32_t address) override;
    std::optional<int64_t> chatBanEnd(int32_t room, int32_t account) override;
    bool setChatBan(int32_t room, int32_t account, int64_t untilMs) override;
    bool liftChatBan(int32_t room, int32_t account) override;
    bool addFavourite(int32_t account, int32_t room) override;
    QList<int32_t> favourites(int32_t account) override;
    bool claimRoom(int32_t room, const QString& owner, uint16_t port, int64_t nowMs,
                   int64_t staleBeforeMs) override;
    std::optional<QSet<int32_t>> renewClaims(const QString& owner, int64_t nowMs) override;
    bool releaseClaims(const QString& owner) override;
    QHash<int32_t, uint16_t> servedRoomPorts(int64_t liveAfterMs) override;
    std::unique_ptr<Turn> beginTurn() override;

    class Work;

private:
    // Runs work in one transaction (or, for a single statement, without
    // one), again on the faults above; refused when it never got through.
    // A commit whose outcome the lost connection hid runs the work again
    // only when repeatable: its request ID makes the repeat a no-op.
    template <typename T, typename Body>
    T run(Body body, T refused, bool transaction = true, bool repeatable = false);
    bool connected();
    // Commits the open turn's moves so far and opens its transaction again.
    void restartTurn();
    // Commits the transaction the connection is in; false (and rolled back)
    // when it is not one that can commit, or the commit did not land.
    bool commitOpenTransaction();
    // Rolls back whatever transaction a failure left the connection in.
    void endFailedTransaction();

    class PostgresTurn;
    enum class TurnState
    {
        None, // no turn, or one whose moves commit on their own
        Open, // the turn's transaction is open
        Lost, // the connection went with the turn's writes
    };

    std::recursive_mutex m_mutex;
    pg_conn* m_connection = nullptr;
    TurnState m_turn = TurnState::None;
};
