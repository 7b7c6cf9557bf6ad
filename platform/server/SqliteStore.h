#pragma once

// The store in one SQLite file. One connection, serialised by a mutex,
// serves the lobby, web and room threads; every statement is parameterised
// and every balance change is one transaction, or one savepoint of a room
// turn's batch.

#include "Store.h"

#include <mutex>

struct sqlite3;

class SqliteStore final : public Store
{
public:
    SqliteStore();
    ~SqliteStore() override;
    SqliteStore(const SqliteStore&) = delete;
    SqliteStore& operator=(const SqliteStore&) = delete;

    // Opens (creating when missing) and migrates the schema.
    bool open(const QString& path, QString* error = nullptr);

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

private:
    bool migrate(QString* error);
    // Whether the account's request is on the ledger already.
    bool carriedOut(const LedgerEntry& entry);
    // column is one of ours, never outside input.
    template <typename Key> std::optional<Account> findAccount(const char* column, const Key& key);

    std::recursive_mutex m_mutex;
    sqlite3* m_db = nullptr;
};
