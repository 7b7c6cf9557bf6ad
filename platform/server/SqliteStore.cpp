/*
 * Implements the Store over one SQLite connection. Every public method takes the recursive
 * m_mutex. beginTurn's SqliteTurn holds that mutex and an open transaction for a whole room turn,
 * so the worker's writes during the turn join one transaction while other threads wait. Writes
 * that must go together run in a Transaction, which becomes a savepoint when a transaction is
 * already open; this lets stampSeal and clearSeal wrap transfer, and lets a failed move undo only
 * itself. The Migrations list builds the schema, with user_version recording how many have run,
 * and the ledger's request ids make a repeated request move nothing.
 */
#include "SqliteStore.h"

#include "StoreRows.h"

#include <sqlite3.h>

#include <string>

namespace {

// One prepared statement, finalised on scope exit. Binds are by position.
class Statement
{
public:
    // A failed prepare leaves m_stmt null. step then reports SQLITE_ERROR, so run fails and every
    // row loop ends without reading.
    Statement(sqlite3* db, const char* sql)
    {
        if (sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr) != SQLITE_OK)
            m_stmt = nullptr;
    }
    // sqlite3_finalize accepts a null statement as a no-op, so a failed prepare needs no special
    // case here.
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool valid() const { return m_stmt != nullptr; }
    bool isNull(int column) const { return sqlite3_column_type(m_stmt, column) == SQLITE_NULL; }
    Statement& bind(int index, int64_t value)
    {
        sqlite3_bind_int64(m_stmt, index, value);
        return *this;
    }
    // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because utf8 is freed when
    // this returns.
    Statement& bind(int index, const QString& value)
    {
        const QByteArray utf8 = value.toUtf8();
        sqlite3_bind_text(m_stmt, index, utf8.constData(), static_cast<int>(utf8.size()),
                          SQLITE_TRANSIENT);
        return *this;
    }
    Statement& bind(int index, const QByteArray& value)
    {
        sqlite3_bind_blob(m_stmt, index, value.constData(), static_cast<int>(value.size()),
                          SQLITE_TRANSIENT);
        return *this;
    }
    // An empty string binds NULL. accounts.name is UNIQUE, and SQLite lets many rows hold NULL
    // there, so nameless accounts do not clash.
    Statement& bindNullable(int index, const QString& value)
    {
        if (value.isEmpty())
            sqlite3_bind_null(m_stmt, index);
        else
            bind(index, value);
        return *this;
    }
    // SQLITE_ROW, SQLITE_DONE or an error.
    int step() { return m_stmt ? sqlite3_step(m_stmt) : SQLITE_ERROR; }
    bool run() { return step() == SQLITE_DONE; }

    int64_t integer(int column) const { return sqlite3_column_int64(m_stmt, column); }
    // The byte count is read after sqlite3_column_text, so it matches the text as converted to
    // UTF-8.
    QString text(int column) const
    {
        const auto* chars = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
        return chars ? QString::fromUtf8(chars, sqlite3_column_bytes(m_stmt, column)) : QString();
    }
    QByteArray blob(int column) const
    {
        const void* data = sqlite3_column_blob(m_stmt, column);
        return data ? QByteArray(static_cast<const char*>(data),
                                 sqlite3_column_bytes(m_stmt, column))
                    : QByteArray();
    }

private:
    sqlite3_stmt* m_stmt = nullptr;
};

// Runs every statement in sql, which the multi-statement migrations rely on. The error text is
// discarded; callers read sqlite3_errmsg when they need it.
bool exec(sqlite3* db, const char* sql)
{
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// A transaction that rolls back unless committed. Inside a room turn's batch
// it is a savepoint of the batch, so a failed move undoes only itself.
class Transaction
{
public:
    // The connection is outside autocommit only while a transaction is open (a room turn or an
    // enclosing Transaction), and then a savepoint named move is used. Otherwise BEGIN IMMEDIATE
    // takes the write lock up front, so balances read inside cannot be changed by another writer
    // before the update.
    explicit Transaction(sqlite3* db)
        : m_db(db), m_nested(sqlite3_get_autocommit(db) == 0),
          m_open(exec(db, m_nested ? "SAVEPOINT move" : "BEGIN IMMEDIATE"))
    {
    }
    ~Transaction()
    {
        // Rolling back to the savepoint undoes only this move, and releasing it removes the
        // savepoint so the outer transaction goes on.
        if (m_open)
            exec(m_db, m_nested ? "ROLLBACK TO move; RELEASE move" : "ROLLBACK");
    }
    bool open() const { return m_open; }
    // m_open is cleared before committing so the destructor does not roll back afterwards.
    bool commit()
    {
        m_open = false;
        return exec(m_db, m_nested ? "RELEASE move" : "COMMIT");
    }

private:
    sqlite3* m_db;
    bool m_nested;
    bool m_open;
};

// Schema versions, applied in order; user_version records how far a file got.
const char* const Migrations[] = {
    R"sql(
    CREATE TABLE accounts (
        number     INTEGER PRIMARY KEY,
        name       TEXT UNIQUE COLLATE NOCASE,
        nickname   TEXT NOT NULL,
        face       INTEGER NOT NULL DEFAULT 0,
        user_type  INTEGER NOT NULL DEFAULT 1,
        level      INTEGER NOT NULL DEFAULT 100,
        week_star  INTEGER NOT NULL DEFAULT 0,
        gold       INTEGER NOT NULL DEFAULT 0 CHECK (gold >= 0 AND gold <= 2147483647),
        bank       INTEGER NOT NULL DEFAULT 0 CHECK (bank >= 0 AND bank <= 2147483647),
        score      INTEGER NOT NULL DEFAULT 0,
        verifier   TEXT NOT NULL,
        guest      INTEGER NOT NULL DEFAULT 0,
        promotion  INTEGER NOT NULL DEFAULT 0,
        created    TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP
    );
    CREATE TABLE areas (
        id         INTEGER PRIMARY KEY,
        name       TEXT NOT NULL,
        kind       INTEGER NOT NULL DEFAULT 0,
        image      INTEGER NOT NULL DEFAULT 1,
        position   INTEGER NOT NULL DEFAULT 0
    );
    CREATE TABLE rooms (
        number             INTEGER PRIMARY KEY,
        name               TEXT NOT NULL,
        area               INTEGER NOT NULL REFERENCES areas(id),
        port               INTEGER NOT NULL DEFAULT 0,
        has_password       INTEGER NOT NULL DEFAULT 0,
        password           TEXT NOT NULL DEFAULT '',
        master_id          INTEGER NOT NULL DEFAULT 0,
        vice_owner1        INTEGER NOT NULL DEFAULT 0,
        vice_owner2        INTEGER NOT NULL DEFAULT 0,
        vice_owner3        INTEGER NOT NULL DEFAULT 0,
        vice_owner4        INTEGER NOT NULL DEFAULT 0,
        gift_speed         INTEGER NOT NULL DEFAULT 100,
        allow_dice         INTEGER NOT NULL DEFAULT 1,
        free_public_mic    INTEGER NOT NULL DEFAULT 1,
        free_private_mic   INTEGER NOT NULL DEFAULT 1,
        room_closed        INTEGER NOT NULL DEFAULT 0,
        allow_colour_words INTEGER NOT NULL DEFAULT 1,
        allow_public_chat  INTEGER NOT NULL DEFAULT 1,
        allow_private_chat INTEGER NOT NULL DEFAULT 1,
        allow_temp_notice  INTEGER NOT NULL DEFAULT 1,
        show_enter_leave   INTEGER NOT NULL DEFAULT 1,
        reserved_settings  BLOB,
        welcome            TEXT NOT NULL DEFAULT '',
        notice1            TEXT NOT NULL DEFAULT '',
        notice2            TEXT NOT NULL DEFAULT '',
        notice3            TEXT NOT NULL DEFAULT ''
    );
    )sql",
    R"sql(
    CREATE TABLE room_managers (
        room       INTEGER NOT NULL REFERENCES rooms(number) ON DELETE CASCADE,
        account    INTEGER NOT NULL REFERENCES accounts(number) ON DELETE CASCADE,
        PRIMARY KEY (room, account)
    );
    )sql",
    R"sql(
    CREATE TABLE favourites (
        account    INTEGER NOT NULL REFERENCES accounts(number) ON DELETE CASCADE,
        room       INTEGER NOT NULL REFERENCES rooms(number) ON DELETE CASCADE,
        PRIMARY KEY (account, room)
    );
    )sql",
    R"sql(
    CREATE TABLE room_blacklist (
        room       INTEGER NOT NULL REFERENCES rooms(number) ON DELETE CASCADE,
        account    INTEGER NOT NULL REFERENCES accounts(number) ON DELETE CASCADE,
        PRIMARY KEY (room, account)
    );
    CREATE TABLE room_address_bans (
        room       INTEGER NOT NULL REFERENCES rooms(number) ON DELETE CASCADE,
        address    INTEGER NOT NULL,
        PRIMARY KEY (room, address)
    );
    CREATE TABLE chat_bans (
        room       INTEGER NOT NULL REFERENCES rooms(number) ON DELETE CASCADE,
        account    INTEGER NOT NULL REFERENCES accounts(number) ON DELETE CASCADE,
        until_ms   INTEGER NOT NULL,
        PRIMARY KEY (room, account)
    );
    )sql",
    R"sql(
    CREATE TABLE ledger (
        id           INTEGER PRIMARY KEY AUTOINCREMENT,
        kind         TEXT NOT NULL,
        account      INTEGER NOT NULL REFERENCES accounts(number),
        request_id   INTEGER NOT NULL,
        receiver     INTEGER NOT NULL DEFAULT 0,
        room         INTEGER NOT NULL DEFAULT 0,
        gift         INTEGER NOT NULL DEFAULT 0,
        gift_kind    INTEGER NOT NULL DEFAULT 0,
        quantity     INTEGER NOT NULL DEFAULT 0,
        cost         INTEGER NOT NULL,
        gold_credit  INTEGER NOT NULL DEFAULT 0,
        score_credit INTEGER NOT NULL DEFAULT 0,
        at_ms        INTEGER NOT NULL,
        UNIQUE (account, request_id)
    );
    )sql",
    // A request may move money of more than one kind (a lucky gift and its win).
    R"sql(
    CREATE TABLE ledger_by_kind (
        id           INTEGER PRIMARY KEY AUTOINCREMENT,
        kind         TEXT NOT NULL,
        account      INTEGER NOT NULL REFERENCES accounts(number),
        request_id   INTEGER NOT NULL,
        receiver     INTEGER NOT NULL DEFAULT 0,
        room         INTEGER NOT NULL DEFAULT 0,
        gift         INTEGER NOT NULL DEFAULT 0,
        gift_kind    INTEGER NOT NULL DEFAULT 0,
        quantity     INTEGER NOT NULL DEFAULT 0,
        cost         INTEGER NOT NULL,
        gold_credit  INTEGER NOT NULL DEFAULT 0,
        score_credit INTEGER NOT NULL DEFAULT 0,
        at_ms        INTEGER NOT NULL,
        score_cost   INTEGER NOT NULL DEFAULT 0,
        UNIQUE (account, request_id, kind)
    );
    INSERT INTO ledger_by_kind (id, kind, account, request_id, receiver, room, gift, gift_kind,
                                quantity, cost, gold_credit, score_credit, at_ms)
        SELECT id, kind, account, request_id, receiver, room, gift, gift_kind,
               quantity, cost, gold_credit, score_credit, at_ms FROM ledger;
    DROP TABLE ledger;
    ALTER TABLE ledger_by_kind RENAME TO ledger;
    -- A request is carried out once: its wins aside, one row.
    CREATE UNIQUE INDEX ledger_one_request ON ledger (account, request_id) WHERE kind <> 'lucky';
    )sql",
    // One seal per account; expiry walks the index on its end.
    R"sql(
    CREATE TABLE seals (
        account    INTEGER PRIMARY KEY REFERENCES accounts(number) ON DELETE CASCADE,
        seal_key   INTEGER NOT NULL,
        ends_ms    INTEGER NOT NULL
    );
    CREATE INDEX seals_by_end ON seals (ends_ms);
    )sql",
    // Which process serves each room, and when it was last seen.
    R"sql(
    CREATE TABLE room_services (
        room       INTEGER PRIMARY KEY REFERENCES rooms(number) ON DELETE CASCADE,
        owner      TEXT NOT NULL,
        port       INTEGER NOT NULL,
        seen_ms    INTEGER NOT NULL
    );
    )sql",
};

} // namespace

SqliteStore::SqliteStore() = default;

// Only a connection that opened is closed; open clears m_db when it fails.
SqliteStore::~SqliteStore()
{
    if (m_db)
        sqlite3_close(m_db);
}

namespace {

// A room turn's transaction, holding the store's lock until it ends.
class SqliteTurn final : public Store::Turn
{
public:
    // The lock is taken before BEGIN and held for the turn's whole life. Because the mutex is
    // recursive, store calls on the worker's own thread during the turn re-lock it, while calls
    // from other threads wait.
    SqliteTurn(std::recursive_mutex& mutex, sqlite3* db)
        : m_lock(mutex), m_db(db), m_open(exec(m_db, "BEGIN IMMEDIATE"))
    {
    }
    ~SqliteTurn() override
    {
        if (m_open)
            exec(m_db, "ROLLBACK");
    }

    bool commit() override
    {
        // Without a batch every write committed on its own.
        if (!m_open)
            return true;
        m_open = false;
        // A write that failed badly may have ended the transaction already.
        if (sqlite3_get_autocommit(m_db) != 0)
            return false;
        if (exec(m_db, "COMMIT"))
            return true;
        // A failed COMMIT, for instance on a lock held past the busy timeout, can leave the
        // transaction open, so it is rolled back here.
        exec(m_db, "ROLLBACK");
        return false;
    }

private:
    std::unique_lock<std::recursive_mutex> m_lock;
    sqlite3* m_db;
    bool m_open;
};

} // namespace

std::unique_ptr<Store::Turn> SqliteStore::beginTurn()
{
    // Each turn gets a fresh SqliteTurn whose lifetime bounds the store lock.
    return std::make_unique<SqliteTurn>(m_mutex, m_db);
}

bool SqliteStore::open(const QString& path, QString* error)
{
    std::lock_guard lock(m_mutex);
    // FULLMUTEX puts the connection in serialized mode. On failure SQLite may still hand back a
    // handle that must be closed; a null handle means it ran out of memory.
    if (sqlite3_open_v2(path.toUtf8().constData(), &m_db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        if (error)
            *error = QString::fromUtf8(m_db ? sqlite3_errmsg(m_db) : "out of memory");
        sqlite3_close(m_db);
        m_db = nullptr;
        return false;
    }
    // Waits up to 5000 ms for another process's lock rather than failing at once. WAL lets readers
    // continue while one writer writes, and foreign keys must be switched on per connection for
    // the ON DELETE CASCADE rules.
    sqlite3_busy_timeout(m_db, 5000);
    exec(m_db, "PRAGMA journal_mode=WAL");
    exec(m_db, "PRAGMA foreign_keys=ON");
    return migrate(error);
}

bool SqliteStore::migrate(QString* error)
{
    // Read and finalised before the migrations: a pending statement would
    // keep a table they drop locked.
    const int current = [this] {
        Statement version(m_db, "PRAGMA user_version");
        return version.step() == SQLITE_ROW ? static_cast<int>(version.integer(0)) : 0;
    }();
    // Runs each missing step in order: a file at version 6 runs Migrations[6] and [7] and ends at
    // 8. Each step and its version bump commit together, so a failure leaves the file at the last
    // complete version for the next open to resume.
    const int target = static_cast<int>(std::size(Migrations));
    for (int next = current; next < target; ++next) {
        Transaction transaction(m_db);
        if (!transaction.open() || !exec(m_db, Migrations[next]) ||
            !exec(m_db,
                  QStringLiteral("PRAGMA user_version=%1").arg(next + 1).toUtf8().constData()) ||
            !transaction.commit()) {
            if (error)
                *error = QString::fromUtf8(sqlite3_errmsg(m_db));
            return false;
        }
    }
    return true;
}

bool SqliteStore::hasAccounts()
{
    std::lock_guard lock(m_mutex);
    Statement query(m_db, "SELECT EXISTS (SELECT 1 FROM accounts)");
    return query.step() == SQLITE_ROW && query.integer(0) != 0;
}

// The column name is spliced into the SQL text, so callers pass only fixed column names. The key
// is bound, and its type picks the integer or the text bind.
template <typename Key>
std::optional<Account> SqliteStore::findAccount(const char* column, const Key& key)
{
    std::lock_guard lock(m_mutex);
    Statement query(m_db, QStringLiteral("SELECT %1 FROM accounts WHERE %2 = ?")
                              .arg(QLatin1String(StoreRows::AccountColumns), QLatin1String(column))
                              .toUtf8()
                              .constData());
    query.bind(1, key);
    if (query.step() != SQLITE_ROW)
        return std::nullopt;
    // readAccount reads the columns in StoreRows::AccountColumns order, the same list selected
    // above.
    return StoreRows::readAccount(query);
}

std::optional<Account> SqliteStore::account(int32_t number)
{
    return findAccount("number", static_cast<int64_t>(number));
}

std::optional<Account> SqliteStore::accountByName(const QString& name)
{
    // Empty names are stored as NULL, which no equality matches, so an empty name could never find
    // an account.
    if (name.isEmpty())
        return std::nullopt;
    return findAccount("name", name);
}

std::optional<Account> SqliteStore::createAccount(const Account& account)
{
    std::lock_guard lock(m_mutex);
    Transaction transaction(m_db);
    if (!transaction.open())
        return std::nullopt;
    Account stored = account;
    // A zero number asks for the next one after the highest: 10001 in an empty table, or 10043
    // after 10042. The immediate transaction keeps another writer from taking the same number
    // first.
    if (stored.number == 0) {
        Statement next(m_db, "SELECT COALESCE(MAX(number), 10000) + 1 FROM accounts");
        if (next.step() != SQLITE_ROW)
            return std::nullopt;
        stored.number = static_cast<int32_t>(next.integer(0));
    }
    // A nickname containing %1 gets the number filled in, so "x%1" becomes "x10043".
    if (stored.nickName.contains(QLatin1String("%1"))) // a nickname made from the new number
        stored.nickName = stored.nickName.arg(stored.number);
    Statement insert(m_db, "INSERT INTO accounts (number, name, nickname, face, user_type, level, "
                           "week_star, gold, bank, score, verifier, guest, promotion) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    insert.bind(1, stored.number)
        .bindNullable(2, stored.name)
        .bind(3, stored.nickName)
        .bind(4, stored.faceIndex)
        .bind(5, stored.userType)
        .bind(6, stored.userLevel)
        .bind(7, stored.weekStar)
        .bind(8, stored.gold)
        .bind(9, stored.bank)
        .bind(10, stored.score)
        .bind(11, stored.verifier)
        .bind(12, stored.guest ? 1 : 0)
        .bind(13, stored.promotion);
    // A name already taken, compared without case, fails the UNIQUE insert and returns nullopt
    // with nothing stored.
    if (!insert.run() || !transaction.commit())
        return std::nullopt;
    return stored;
}

BankOutcome SqliteStore::bank(int32_t number, BankOperation operation, int32_t amount)
{
    std::lock_guard lock(m_mutex);
    BankOutcome outcome;
    Transaction transaction(m_db);
    if (!transaction.open()) {
        outcome.error = StoreRows::bankBusy();
        return outcome;
    }
    Statement balances(m_db, "SELECT gold, bank FROM accounts WHERE number = ?");
    balances.bind(1, number);
    if (balances.step() != SQLITE_ROW) {
        outcome.error = QStringLiteral("帐号不存在！");
        return outcome;
    }
    const int64_t gold = balances.integer(0);
    const int64_t inBank = balances.integer(1);
    outcome.gold = static_cast<int32_t>(gold);
    outcome.bank = static_cast<int32_t>(inBank);
    // The refusal is decided from the balances read inside this transaction. A query or a refusal
    // returns those balances unchanged.
    outcome.error = StoreRows::bankRefusal(operation, amount, gold, inBank);
    if (operation == BankOperation::Query || !outcome.error.isEmpty())
        return outcome;

    // One delta moves gold and bank in opposite directions: gold 100 and bank 500 with a delta of
    // 200 become 300 and 300.
    const int64_t delta = StoreRows::bankGoldDelta(operation, amount);
    Statement update(m_db, "UPDATE accounts SET gold = gold + ?, bank = bank - ? WHERE number = ?");
    update.bind(1, delta).bind(2, delta).bind(3, number);
    // Either failure is reported as busy, and the transaction rolls back when it leaves scope.
    if (!update.run() || !transaction.commit()) {
        outcome.error = StoreRows::bankBusy();
        return outcome;
    }
    outcome.gold = static_cast<int32_t>(gold + delta);
    outcome.bank = static_cast<int32_t>(inBank - delta);
    return outcome;
}

// Takes no lock and opens no transaction, since it is called only from methods that hold both. It
// matches a row of any kind, so any row already written under the request id marks the request as
// carried out.
bool SqliteStore::carriedOut(const LedgerEntry& entry)
{
    Statement earlier(m_db, "SELECT 1 FROM ledger WHERE account = ? AND request_id = ?");
    earlier.bind(1, entry.account).bind(2, static_cast<int64_t>(entry.requestId));
    return earlier.step() == SQLITE_ROW;
}

TransferOutcome SqliteStore::transfer(const LedgerEntry& entry)
{
    std::lock_guard lock(m_mutex);
    Transaction transaction(m_db);
    if (!transaction.open())
        return {};
    // An account's gold and score as the store holds them now; nothing when it is missing.
    const auto balances = [this](int32_t number) -> std::optional<StoreRows::Balances> {
        Statement row(m_db, "SELECT gold, score FROM accounts WHERE number = ?");
        row.bind(1, number);
        if (row.step() != SQLITE_ROW)
            return std::nullopt;
        return StoreRows::Balances{row.integer(0), row.integer(1)};
    };
    const auto payer = balances(entry.account);
    if (!payer)
        return {};
    // A repeated request moves nothing and returns the payer's current balances, so a resent
    // request learns them without paying again.
    if (carriedOut(entry))
        return {TransferResult::Repeated, static_cast<int32_t>(payer->gold),
                static_cast<int32_t>(payer->score)};
    std::optional<StoreRows::Balances> receiver;
    // A nonzero receiver must exist; a missing one fails the move.
    if (entry.receiver != 0 && !(receiver = balances(entry.receiver)))
        return {};
    // The plan decides from the balances read here whether the move goes ahead and what lucky
    // credit it earns. Any result other than Done returns before anything is written.
    const StoreRows::TransferPlan plan = StoreRows::planTransfer(entry, *payer, receiver);
    if (plan.outcome.result != TransferResult::Done)
        return plan.outcome;

    // The WHERE clause repeats the balance checks, so the debit changes exactly one row only while
    // the payer still has enough. Zero changed rows fails the move.
    Statement debit(m_db, "UPDATE accounts SET gold = gold - ?, score = score - ? "
                          "WHERE number = ? AND gold >= ? AND score >= ?");
    debit.bind(1, entry.cost)
        .bind(2, entry.scoreCost)
        .bind(3, entry.account)
        .bind(4, entry.cost)
        .bind(5, entry.scoreCost);
    // Each early return leaves the Transaction open, so its destructor rolls back (to the
    // savepoint inside a turn) and nothing of the move stays.
    if (!debit.run() || sqlite3_changes(m_db) != 1)
        return {};
    if (entry.receiver != 0) {
        Statement credit(m_db,
                         "UPDATE accounts SET gold = gold + ?, score = score + ? WHERE number = ?");
        credit.bind(1, entry.goldCredit).bind(2, entry.scoreCredit).bind(3, entry.receiver);
        if (!credit.run())
            return {};
    }
    // The request's identity is its 64 bits, kept as SQLite's signed integer.
    const auto requestId = static_cast<int64_t>(entry.requestId);
    Statement record(m_db, "INSERT INTO ledger (kind, account, request_id, receiver, room, gift, "
                           "gift_kind, quantity, cost, gold_credit, score_credit, at_ms, "
                           "score_cost) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    record.bind(1, entry.kind)
        .bind(2, entry.account)
        .bind(3, requestId)
        .bind(4, entry.receiver)
        .bind(5, entry.room)
        .bind(6, entry.gift)
        .bind(7, entry.giftKind)
        .bind(8, entry.quantity)
        .bind(9, entry.cost)
        .bind(10, entry.goldCredit)
        .bind(11, entry.scoreCredit)
        .bind(12, entry.atMs)
        .bind(13, entry.scoreCost);
    if (!record.run())
        return {}; // rolled back: nothing moved
    // A win on a row of its own.
    if (plan.luckyCredit > 0) {
        Statement win(m_db, "UPDATE accounts SET gold = gold + ? WHERE number = ?");
        win.bind(1, plan.luckyCredit).bind(2, entry.account);
        Statement row(m_db, "INSERT INTO ledger (kind, account, request_id, receiver, room, gift, "
                            "gift_kind, quantity, cost, gold_credit, at_ms) "
                            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?)");
        row.bind(1, LedgerKind::LuckyWin)
            .bind(2, entry.account)
            .bind(3, requestId)
            .bind(4, entry.account)
            .bind(5, entry.room)
            .bind(6, entry.gift)
            .bind(7, entry.giftKind)
            .bind(8, entry.quantity)
            .bind(9, plan.luckyCredit)
            .bind(10, entry.atMs);
        if (!win.run() || !row.run())
            return {};
    }
    // Under a nested Transaction this only releases the savepoint; the writes become final when
    // the outer transaction or turn commits.
    if (!transaction.commit())
        return {};
    return plan.outcome;
}

std::optional<StampedSeal> SqliteStore::liveSeal(int32_t account, int64_t nowMs)
{
    std::lock_guard lock(m_mutex);
    // ends_ms > now means a seal whose end has come is no longer live, even before endSeals
    // removes it. A seal ending at 5000 is live at 4999 but not at 5000.
    Statement query(m_db, "SELECT seal_key, ends_ms FROM seals WHERE account = ? AND ends_ms > ?");
    query.bind(1, account).bind(2, nowMs);
    if (query.step() != SQLITE_ROW)
        return std::nullopt;
    return StampedSeal{account, static_cast<int32_t>(query.integer(0)), query.integer(1)};
}

TransferOutcome SqliteStore::stampSeal(const LedgerEntry& entry, const StampedSeal& seal)
{
    std::lock_guard lock(m_mutex);
    Transaction transaction(m_db);
    if (!transaction.open())
        return {};
    // A repeated request is answered by the transfer, which moves nothing.
    if (!carriedOut(entry) && liveSeal(seal.account, entry.atMs))
        return {TransferResult::SealTaken};
    // transfer's own Transaction is a savepoint of this one, so a failed stamp or commit below
    // also undoes the payment.
    TransferOutcome outcome = transfer(entry);
    if (outcome.result != TransferResult::Done)
        return outcome;
    // OR REPLACE overwrites an ended seal that endSeals has not yet removed, since the account is
    // the key.
    Statement stamp(m_db, "INSERT OR REPLACE INTO seals (account, seal_key, ends_ms) "
                          "VALUES (?, ?, ?)");
    stamp.bind(1, seal.account).bind(2, seal.key).bind(3, seal.endsMs);
    if (!stamp.run() || !transaction.commit())
        return {};
    return outcome;
}

TransferOutcome SqliteStore::clearSeal(LedgerEntry entry)
{
    std::lock_guard lock(m_mutex);
    Transaction transaction(m_db);
    if (!transaction.open())
        return {};
    const std::optional<StampedSeal> seal = liveSeal(entry.receiver, entry.atMs);
    // With no live seal, a repeated clear gets transfer's Repeated answer, and a new one gets
    // NoSeal without paying.
    if (!seal)
        return carriedOut(entry) ? transfer(entry) : TransferOutcome{TransferResult::NoSeal};
    // The cleared seal's key is recorded in the ledger's gift column.
    entry.gift = seal->key;
    TransferOutcome outcome = transfer(entry);
    if (outcome.result != TransferResult::Done)
        return outcome;
    Statement clear(m_db, "DELETE FROM seals WHERE account = ?");
    clear.bind(1, entry.receiver);
    // A failed delete or commit undoes the payment along with it.
    if (!clear.run() || !transaction.commit())
        return {};
    return outcome;
}

QList<StampedSeal> SqliteStore::endSeals(int64_t nowMs)
{
    std::lock_guard lock(m_mutex);
    // One statement: a row another process took off first is not returned here.
    Statement ended(m_db,
                    "DELETE FROM seals WHERE ends_ms <= ? RETURNING account, seal_key, ends_ms");
    ended.bind(1, nowMs);
    QList<StampedSeal> result;
    int step;
    while ((step = ended.step()) == SQLITE_ROW) {
        result.append({static_cast<int32_t>(ended.integer(0)),
                       static_cast<int32_t>(ended.integer(1)), ended.integer(2)});
    }
    return step == SQLITE_DONE ? result : QList<StampedSeal>();
}

std::optional<int64_t> SqliteStore::nextSealEnd()
{
    std::lock_guard lock(m_mutex);
    Statement query(m_db, "SELECT MIN(ends_ms) FROM seals");
    if (query.step() != SQLITE_ROW)
        return std::nullopt;
    // With no seals, MIN gives NULL and NoSealEnd is returned. A failed query gives nullopt, which
    // RoomHouse::endSeals treats as unknown and reads again at the next tick.
    return query.isNull(0) ? NoSealEnd : query.integer(0);
}

QList<Area> SqliteStore::areas()
{
    std::lock_guard lock(m_mutex);
    // Ordered by position, with id breaking ties.
    Statement query(m_db, "SELECT id, name, kind, image FROM areas ORDER BY position, id");
    QList<Area> result;
    while (query.step() == SQLITE_ROW) {
        result.append({static_cast<int32_t>(query.integer(0)), query.text(1),
                       static_cast<int32_t>(query.integer(2)),
                       static_cast<int32_t>(query.integer(3))});
    }
    return result;
}

bool SqliteStore::createArea(const Area& area, int position)
{
    std::lock_guard lock(m_mutex);
    Statement insert(m_db,
                     "INSERT INTO areas (id, name, kind, image, position) VALUES (?, ?, ?, ?, ?)");
    insert.bind(1, area.id)
        .bind(2, area.name)
        .bind(3, area.kind)
        .bind(4, area.image)
        .bind(5, position);
    // A duplicate id fails the insert and returns false.
    return insert.run();
}

namespace {

// Builds the room SELECT from StoreRows::RoomColumns, so the columns come in the order readRoom
// reads them.
std::string RoomSelect(const char* rest)
{
    return std::string("SELECT ") + StoreRows::RoomColumns + " FROM rooms " + rest;
}

} // namespace

QList<Room> SqliteStore::rooms()
{
    std::lock_guard lock(m_mutex);
    Statement query(m_db, RoomSelect("ORDER BY number").c_str());
    QList<Room> result;
    while (query.step() == SQLITE_ROW)
        result.append(StoreRows::readRoom(query));
    return result;
}

std::optional<Room> SqliteStore::room(int32_t number)
{
    std::lock_guard lock(m_mutex);
    Statement query(m_db, RoomSelect("WHERE number = ?").c_str());
    query.bind(1, number);
    if (query.step() != SQLITE_ROW)
        return std::nullopt;
    return StoreRows::readRoom(query);
}

QList<int32_t> SqliteStore::roomManagers(int32_t room)
{
    std::lock_guard lock(m_mutex);
    Statement query(m_db, "SELECT account FROM room_managers WHERE room = ? ORDER BY account");
    query.bind(1, room);
    QList<int32_t> result;
    while (query.step() == SQLITE_ROW)
        result.append(static_cast<int32_t>(query.integer(0)));
    return result;
}

bool SqliteStore::addRoomManager(int32_t room, int32_t account)
{
    std::lock_guard lock(m_mutex);
    // INSERT OR IGNORE makes adding an existing pair succeed without writing a second row.
    Statement insert(m_db, "INSERT OR IGNORE INTO room_managers (room, account) VALUES (?, ?)");
    insert.bind(1, room).bind(2, account);
    return insert.run();
}

// Slots 0 to 3 pick vice_owner1 to vice_owner4 from fixed statements, so no column name is built
// from input. Other slots return false before locking.
bool SqliteStore::setViceOwner(int32_t room, int slot, int32_t account)
{
    static const char* const statements[] = {
        "UPDATE rooms SET vice_owner1 = ? WHERE number = ?",
        "UPDATE rooms SET vice_owner2 = ? WHERE number = ?",
        "UPDATE rooms SET vice_owner3 = ? WHERE number = ?",
        "UPDATE rooms SET vice_owner4 = ? WHERE number = ?",
    };
    if (slot < 0 || slot >= 4)
        return false;
    std::lock_guard lock(m_mutex);
    Statement update(m_db, statements[slot]);
    update.bind(1, account).bind(2, room);
    return update.run();
}

bool SqliteStore::isBlacklisted(int32_t room, int32_t account)
{
    std::lock_guard lock(m_mutex);
    Statement query(m_db, "SELECT 1 FROM room_blacklist WHERE room = ? AND account = ?");
    query.bind(1, room).bind(2, account);
    return query.step() == SQLITE_ROW;
}

bool SqliteStore::addToBlacklist(int32_t room, int32_t account)
{
    std::lock_guard lock(m_mutex);
    Statement insert(m_db, "INSERT OR IGNORE INTO room_blacklist (room, account) VALUES (?, ?)");
    insert.bind(1, room).bind(2, account);
    return insert.run();
}

bool SqliteStore::isAddressBanned(int32_t room, uint32_t address)
{
    std::lock_guard lock(m_mutex);
    Statement query(m_db, "SELECT 1 FROM room_address_bans WHERE room = ? AND address = ?");
    // The address is widened to int64 so values of 2^31 and above are stored positive and match
    // when looked up the same way.
    query.bind(1, room).bind(2, static_cast<int64_t>(address));
    return query.step() == SQLITE_ROW;
}

bool SqliteStore::banAddress(int32_t room, uint32_t address)
{
    std::lock_guard lock(m_mutex);
    Statement insert(m_db, "INSERT OR IGNORE INTO room_address_bans (room, address) VALUES (?, ?)");
    insert.bind(1, room).bind(2, static_cast<int64_t>(address));
    return insert.run();
}

std::optional<int64_t> SqliteStore::chatBanEnd(int32_t room, int32_t account)
{
    std::lock_guard lock(m_mutex);
    Statement query(m_db, "SELECT until_ms FROM chat_bans WHERE room = ? AND account = ?");
    query.bind(1, room).bind(2, account);
    if (query.step() != SQLITE_ROW)
        return std::nullopt;
    // The stored end is returned even when it has passed; comparing it with the time is left to
    // the caller.
    return query.integer(0);
}

bool SqliteStore::setChatBan(int32_t room, int32_t account, int64_t untilMs)
{
    std::lock_guard lock(m_mutex);
    // Banning a pair already banned replaces its end rather than failing.
    Statement upsert(m_db,
                     "INSERT INTO chat_bans (room, account, until_ms) VALUES (?, ?, ?) "
                     "ON CONFLICT (room, account) DO UPDATE SET until_ms = excluded.until_ms");
    upsert.bind(1, room).bind(2, account).bind(3, untilMs);
    return upsert.run();
}

bool SqliteStore::liftChatBan(int32_t room, int32_t account)
{
    std::lock_guard lock(m_mutex);
    Statement remove(m_db, "DELETE FROM chat_bans WHERE room = ? AND account = ?");
    remove.bind(1, room).bind(2, account);
    return remove.run();
}

bool SqliteStore::addFavourite(int32_t account, int32_t room)
{
    std::lock_guard lock(m_mutex);
    Statement insert(m_db, "INSERT OR IGNORE INTO favourites (account, room) VALUES (?, ?)");
    insert.bind(1, account).bind(2, room);
    return insert.run();
}

QList<int32_t> SqliteStore::favourites(int32_t account)
{
    std::lock_guard lock(m_mutex);
    Statement query(m_db, "SELECT room FROM favourites WHERE account = ? ORDER BY room");
    query.bind(1, account);
    QList<int32_t> result;
    while (query.step() == SQLITE_ROW)
        result.append(static_cast<int32_t>(query.integer(0)));
    return result;
}

bool SqliteStore::saveRoomSettings(const Room& r)
{
    std::lock_guard lock(m_mutex);
    // Area, port and reserved_settings are left as they are. A missing room changes no row, so the
    // call returns false.
    Statement update(m_db, "UPDATE rooms SET name = ?, has_password = ?, password = ?, "
                           "master_id = ?, vice_owner1 = ?, vice_owner2 = ?, vice_owner3 = ?, "
                           "vice_owner4 = ?, gift_speed = ?, allow_dice = ?, free_public_mic = ?, "
                           "free_private_mic = ?, room_closed = ?, allow_colour_words = ?, "
                           "allow_public_chat = ?, allow_private_chat = ?, allow_temp_notice = ?, "
                           "show_enter_leave = ?, welcome = ?, notice1 = ?, notice2 = ?, "
                           "notice3 = ? WHERE number = ?");
    update.bind(1, r.name).bind(2, r.hasPassword ? 1 : 0).bind(3, r.password).bind(4, r.masterId);
    for (int i = 0; i < 4; ++i)
        update.bind(5 + i, r.viceOwners[i]);
    update.bind(9, r.giftSpeed).bind(10, r.allowDice).bind(11, r.freePublicMic);
    update.bind(12, r.freePrivateMic).bind(13, r.roomClosed).bind(14, r.allowColourWords);
    update.bind(15, r.allowPublicChat).bind(16, r.allowPrivateChat).bind(17, r.allowTempNotice);
    update.bind(18, r.showEnterLeave).bind(19, r.welcome);
    for (int i = 0; i < 3; ++i)
        update.bind(20 + i, r.notices[i]);
    update.bind(23, r.number);
    return update.run() && sqlite3_changes(m_db) == 1;
}

bool SqliteStore::saveProfile(int32_t account, const QString& nickName, int16_t face,
                              const QString& verifier)
{
    std::lock_guard lock(m_mutex);
    // An empty verifier keeps the stored one, which is why the verifier is bound twice, at
    // positions 3 and 4.
    Statement update(m_db, "UPDATE accounts SET nickname = ?, face = ?, "
                           "verifier = CASE WHEN ? = '' THEN verifier ELSE ? END WHERE number = ?");
    update.bind(1, nickName).bind(2, face).bind(3, verifier).bind(4, verifier).bind(5, account);
    return update.run() && sqlite3_changes(m_db) == 1;
}

bool SqliteStore::createRoom(const Room& r)
{
    std::lock_guard lock(m_mutex);
    // Every column is written, 26 in all, with the binds following the column list.
    Statement insert(
        m_db,
        "INSERT INTO rooms (number, name, area, port, has_password, password, master_id, "
        "vice_owner1, vice_owner2, vice_owner3, vice_owner4, gift_speed, allow_dice, "
        "free_public_mic, free_private_mic, room_closed, allow_colour_words, "
        "allow_public_chat, allow_private_chat, allow_temp_notice, show_enter_leave, "
        "reserved_settings, welcome, notice1, notice2, notice3) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    insert.bind(1, r.number).bind(2, r.name).bind(3, r.area).bind(4, r.port);
    insert.bind(5, r.hasPassword ? 1 : 0).bind(6, r.password).bind(7, r.masterId);
    for (int i = 0; i < 4; ++i)
        insert.bind(8 + i, r.viceOwners[i]);
    insert.bind(12, r.giftSpeed).bind(13, r.allowDice).bind(14, r.freePublicMic);
    insert.bind(15, r.freePrivateMic).bind(16, r.roomClosed).bind(17, r.allowColourWords);
    insert.bind(18, r.allowPublicChat).bind(19, r.allowPrivateChat).bind(20, r.allowTempNotice);
    insert.bind(21, r.showEnterLeave).bind(22, r.reservedSettings).bind(23, r.welcome);
    for (int i = 0; i < 3; ++i)
        insert.bind(24 + i, r.notices[i]);
    return insert.run();
}

bool SqliteStore::claimRoom(int32_t room, const QString& owner, uint16_t port, int64_t nowMs,
                            int64_t staleBeforeMs)
{
    std::lock_guard lock(m_mutex);
    Statement claim(m_db, StoreRows::ClaimRoom);
    claim.bind(1, room).bind(2, owner).bind(3, port).bind(4, nowMs).bind(5, staleBeforeMs);
    // Success is exactly one changed row; the claim's conditions are in StoreRows::ClaimRoom.
    return claim.run() && sqlite3_changes(m_db) == 1;
}

std::optional<QSet<int32_t>> SqliteStore::renewClaims(const QString& owner, int64_t nowMs)
{
    std::lock_guard lock(m_mutex);
    Statement renew(m_db, StoreRows::RenewClaims);
    renew.bind(1, nowMs).bind(2, owner);
    QSet<int32_t> kept;
    int step;
    // Each row the renewal returns is a room still held by this owner. A step error returns
    // nullopt so the caller keeps its current set.
    while ((step = renew.step()) == SQLITE_ROW)
        kept.insert(static_cast<int32_t>(renew.integer(0)));
    if (step != SQLITE_DONE)
        return std::nullopt;
    return kept;
}

bool SqliteStore::releaseClaims(const QString& owner)
{
    std::lock_guard lock(m_mutex);
    Statement release(m_db, "DELETE FROM room_services WHERE owner = ?");
    release.bind(1, owner);
    // Deletes every claim of this owner; RoomService calls it on stop and after a failed start.
    return release.run();
}

QHash<int32_t, uint16_t> SqliteStore::servedRoomPorts(int64_t liveAfterMs)
{
    std::lock_guard lock(m_mutex);
    // Claims last seen at or before liveAfterMs are left out, so the rooms of a silent process are
    // not offered.
    Statement query(m_db, "SELECT room, port FROM room_services WHERE seen_ms > ?");
    query.bind(1, liveAfterMs);
    QHash<int32_t, uint16_t> ports;
    while (query.step() == SQLITE_ROW)
        ports.insert(static_cast<int32_t>(query.integer(0)),
                     static_cast<uint16_t>(query.integer(1)));
    return ports;
}
