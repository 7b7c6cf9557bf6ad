/*
 * Implements the store on PostgreSQL through libpq, over one connection guarded by a recursive
 * mutex. Each operation hands a lambda to run. run wraps it in a transaction, in a savepoint of an
 * open room turn, or in nothing, and passes it a Work that runs statements and keeps the first
 * failure's SQL state. run tries again after serialization failures, deadlocks, lost connections
 * and, for repeatable work, unique violations, sleeping longer each time. Params builds libpq's
 * parallel parameter arrays, and Row reads text-format results for the StoreRows readers. A room
 * turn keeps the store locked with one transaction open until it commits or is destroyed; open
 * connects and applies the schema migrations in order.
 */
#include "PostgresStore.h"

#include "StoreRows.h"

#include <QDebug>
#include <QList>

#include <libpq-fe.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

struct ResultDone
{
    // unique_ptr calls this only for a non-null pointer, so a Result may safely hold the null that
    // a failed call returns.
    void operator()(PGresult* result) const { PQclear(result); }
};
using Result = std::unique_ptr<PGresult, ResultDone>;

// A parameter sent as raw bytes (a bytea column).
struct Bytes
{
    // Sent in binary format, so libpq passes the bytes unescaped.
    QByteArray data;
};

// A text parameter that is NULL when empty.
struct Nullable
{
    QString text;
};

// A statement's parameters, $1 onwards: text values, bytes in binary.
class Params
{
public:
    // The fold adds the arguments in order, so the first becomes $1: Params(room, owner) sends the
    // room number's decimal text as $1 and the owner's UTF-8 as $2.
    template <typename... Values> explicit Params(const Values&... values) { (add(values), ...); }

    int count() const { return static_cast<int>(m_values.size()); }
    const char* const* values() const
    {
        // A null slot yields a null pointer, which libpq sends as SQL NULL. The returned array
        // stays valid until the next call or until the Params is destroyed.
        m_pointers.clear();
        for (int i = 0; i < count(); ++i)
            m_pointers.push_back(m_null[i] ? nullptr : m_values[i].constData());
        return m_pointers.data();
    }
    const int* lengths() const { return m_lengths.data(); }
    const int* formats() const { return m_formats.data(); }

private:
    template <typename Integer>
    requires std::is_integral_v<Integer>
    void add(Integer value)
    {
        // bool is integral too, so it must be tested first. Other integers are widened to
        // qlonglong, so a uint32_t address such as 4294967295 goes out as that positive text
        // rather than as -1.
        if constexpr (std::is_same_v<Integer, bool>)
            push(value ? QByteArray("true") : QByteArray("false"), 0);
        else
            push(QByteArray::number(static_cast<qlonglong>(value)), 0);
    }
    void add(const QString& value) { push(value.toUtf8(), 0); }
    void add(const Nullable& value)
    {
        push(value.text.toUtf8(), 0);
        // push has just appended false for this slot; only an empty text turns it into NULL.
        m_null.back() = value.text.isEmpty();
    }
    void add(const Bytes& value) { push(value.data, 1); }
    // The four vectors always grow together, one entry per parameter.
    void push(const QByteArray& value, int format)
    {
        m_values.append(value);
        m_lengths.push_back(static_cast<int>(value.size()));
        m_formats.push_back(format);
        m_null.push_back(false);
    }

    QList<QByteArray> m_values;
    std::vector<int> m_lengths;
    std::vector<int> m_formats;
    std::vector<bool> m_null;
    // Mutable, so the const values() can refill it.
    mutable std::vector<const char*> m_pointers;
};

// One row of a result, read the way StoreRows' readers read a row.
class Row
{
public:
    // Borrows the result, so a Row must not outlive its Result.
    Row(const PGresult* result, int row) : m_result(result), m_row(row) {}

    bool isNull(int column) const { return PQgetisnull(m_result, m_row, column) != 0; }
    int64_t integer(int column) const
    {
        const char* value = PQgetvalue(m_result, m_row, column);
        // Text-format booleans arrive as "t" or "f". "f" falls through to strtoll, which gives 0,
        // as does a NULL, since libpq returns an empty string for it.
        if (std::strcmp(value, "t") == 0)
            return 1; // a boolean
        return std::strtoll(value, nullptr, 10);
    }
    QString text(int column) const
    {
        if (isNull(column))
            return {};
        return QString::fromUtf8(PQgetvalue(m_result, m_row, column),
                                 PQgetlength(m_result, m_row, column));
    }
    QByteArray blob(int column) const
    {
        if (isNull(column))
            return {};
        size_t length = 0;
        // bytea arrives escaped in text format. It is unescaped into a buffer libpq allocates,
        // copied into the QByteArray, then freed with PQfreemem.
        unsigned char* bytes = PQunescapeBytea(
            reinterpret_cast<const unsigned char*>(PQgetvalue(m_result, m_row, column)), &length);
        if (!bytes)
            return {};
        QByteArray data(reinterpret_cast<const char*>(bytes), static_cast<qsizetype>(length));
        PQfreemem(bytes);
        return data;
    }

private:
    const PGresult* m_result;
    int m_row;
};

int rowCount(const Result& result)
{
    // A null result, left by a failed statement, counts as no rows, so callers need no separate
    // failure check.
    return result ? PQntuples(result.get()) : 0;
}

int affectedRows(const Result& result)
{
    // PQcmdTuples gives the count as text, or an empty string for commands without one, which atoi
    // reads as 0.
    return result ? std::atoi(PQcmdTuples(result.get())) : 0;
}

// The states after which the same work may succeed when run again.
const char SerializationFailure[] = "40001";
const char DeadlockDetected[] = "40P01";
const char UniqueViolation[] = "23505";
// Work::fail also stores this whenever the connection is no longer up, whatever state the server
// reported.
const char ConnectionLost[] = "08006";
// A failure libpq reported without a state, on a connection still up.
const char InternalError[] = "XX000";

// Schema versions, applied in order; schema_version records how far a
// database got. The same steps as the SQLite file's, in PostgreSQL's SQL.
const char* const Migrations[] = {
    R"sql(
    CREATE TABLE accounts (
        number     integer PRIMARY KEY,
        name       text,
        nickname   text NOT NULL,
        face       integer NOT NULL DEFAULT 0,
        user_type  integer NOT NULL DEFAULT 1,
        level      integer NOT NULL DEFAULT 100,
        week_star  integer NOT NULL DEFAULT 0,
        gold       integer NOT NULL DEFAULT 0 CHECK (gold >= 0),
        bank       integer NOT NULL DEFAULT 0 CHECK (bank >= 0),
        score      integer NOT NULL DEFAULT 0,
        verifier   text NOT NULL,
        guest      boolean NOT NULL DEFAULT false,
        promotion  integer NOT NULL DEFAULT 0,
        created    timestamptz NOT NULL DEFAULT now()
    );
    -- Names match in any case.
    CREATE UNIQUE INDEX accounts_by_name ON accounts (lower(name));
    CREATE TABLE areas (
        id         integer PRIMARY KEY,
        name       text NOT NULL,
        kind       integer NOT NULL DEFAULT 0,
        image      integer NOT NULL DEFAULT 1,
        position   integer NOT NULL DEFAULT 0
    );
    CREATE TABLE rooms (
        number             integer PRIMARY KEY,
        name               text NOT NULL,
        area               integer NOT NULL REFERENCES areas(id),
        port               integer NOT NULL DEFAULT 0,
        has_password       boolean NOT NULL DEFAULT false,
        password           text NOT NULL DEFAULT '',
        master_id          integer NOT NULL DEFAULT 0,
        vice_owner1        integer NOT NULL DEFAULT 0,
        vice_owner2        integer NOT NULL DEFAULT 0,
        vice_owner3        integer NOT NULL DEFAULT 0,
        vice_owner4        integer NOT NULL DEFAULT 0,
        gift_speed         integer NOT NULL DEFAULT 100,
        allow_dice         boolean NOT NULL DEFAULT true,
        free_public_mic    boolean NOT NULL DEFAULT true,
        free_private_mic   boolean NOT NULL DEFAULT true,
        room_closed        boolean NOT NULL DEFAULT false,
        allow_colour_words boolean NOT NULL DEFAULT true,
        allow_public_chat  boolean NOT NULL DEFAULT true,
        allow_private_chat boolean NOT NULL DEFAULT true,
        allow_temp_notice  boolean NOT NULL DEFAULT true,
        show_enter_leave   boolean NOT NULL DEFAULT true,
        reserved_settings  bytea,
        welcome            text NOT NULL DEFAULT '',
        notice1            text NOT NULL DEFAULT '',
        notice2            text NOT NULL DEFAULT '',
        notice3            text NOT NULL DEFAULT ''
    );
    )sql",
    R"sql(
    CREATE TABLE room_managers (
        room       integer NOT NULL REFERENCES rooms(number) ON DELETE CASCADE,
        account    integer NOT NULL REFERENCES accounts(number) ON DELETE CASCADE,
        PRIMARY KEY (room, account)
    );
    )sql",
    R"sql(
    CREATE TABLE favourites (
        account    integer NOT NULL REFERENCES accounts(number) ON DELETE CASCADE,
        room       integer NOT NULL REFERENCES rooms(number) ON DELETE CASCADE,
        PRIMARY KEY (account, room)
    );
    )sql",
    R"sql(
    CREATE TABLE room_blacklist (
        room       integer NOT NULL REFERENCES rooms(number) ON DELETE CASCADE,
        account    integer NOT NULL REFERENCES accounts(number) ON DELETE CASCADE,
        PRIMARY KEY (room, account)
    );
    CREATE TABLE room_address_bans (
        room       integer NOT NULL REFERENCES rooms(number) ON DELETE CASCADE,
        address    bigint NOT NULL,
        PRIMARY KEY (room, address)
    );
    CREATE TABLE chat_bans (
        room       integer NOT NULL REFERENCES rooms(number) ON DELETE CASCADE,
        account    integer NOT NULL REFERENCES accounts(number) ON DELETE CASCADE,
        until_ms   bigint NOT NULL,
        PRIMARY KEY (room, account)
    );
    )sql",
    R"sql(
    CREATE TABLE ledger (
        id           bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
        kind         text NOT NULL,
        account      integer NOT NULL REFERENCES accounts(number),
        request_id   bigint NOT NULL,
        receiver     integer NOT NULL DEFAULT 0,
        room         integer NOT NULL DEFAULT 0,
        gift         integer NOT NULL DEFAULT 0,
        gift_kind    integer NOT NULL DEFAULT 0,
        quantity     integer NOT NULL DEFAULT 0,
        cost         bigint NOT NULL,
        gold_credit  bigint NOT NULL DEFAULT 0,
        score_credit bigint NOT NULL DEFAULT 0,
        at_ms        bigint NOT NULL,
        CONSTRAINT ledger_request UNIQUE (account, request_id)
    );
    )sql",
    // A request may move money of more than one kind (a lucky gift and its win).
    R"sql(
    ALTER TABLE ledger ADD COLUMN score_cost bigint NOT NULL DEFAULT 0;
    ALTER TABLE ledger DROP CONSTRAINT ledger_request;
    ALTER TABLE ledger ADD CONSTRAINT ledger_request_kind UNIQUE (account, request_id, kind);
    -- A request is carried out once: its wins aside, one row.
    CREATE UNIQUE INDEX ledger_one_request ON ledger (account, request_id) WHERE kind <> 'lucky';
    )sql",
    // One seal per account; expiry walks the index on its end.
    R"sql(
    CREATE TABLE seals (
        account    integer PRIMARY KEY REFERENCES accounts(number) ON DELETE CASCADE,
        seal_key   integer NOT NULL,
        ends_ms    bigint NOT NULL
    );
    CREATE INDEX seals_by_end ON seals (ends_ms);
    )sql",
    // Which process serves each room, and when it was last seen.
    R"sql(
    CREATE TABLE room_services (
        room       integer PRIMARY KEY REFERENCES rooms(number) ON DELETE CASCADE,
        owner      text NOT NULL,
        port       integer NOT NULL,
        seen_ms    bigint NOT NULL
    );
    )sql",
};

// Keys of the advisory locks that serialise work of all processes.
constexpr int64_t MigrationLock = 0x7469766e6f01;
// Taken only while createAccount picks a number. A transaction-level advisory lock is released
// when its transaction ends.
constexpr int64_t NumberingLock = 0x7469766e6f02;

} // namespace

// One run of a store operation on the connection. A failed statement marks
// the work failed with its SQL state, and later statements do nothing.
class PostgresStore::Work
{
public:
    // resumed comes from run and is true once an earlier attempt's commit was lost with the
    // connection.
    Work(PGconn* connection, bool resumed) : m_connection(connection), m_resumed(resumed) {}

    Result exec(const char* sql, const Params& params = Params())
    {
        // Once failed, later statements are not sent at all. A body can therefore issue a series
        // of statements and test failed() once at the end.
        if (failed())
            return {};
        // No parameter types are given, so the server infers them; the final 0 asks for
        // text-format results.
        Result result(PQexecParams(m_connection, sql, params.count(), nullptr, params.values(),
                                   params.lengths(), params.formats(), 0));
        // A null result, such as one left when the connection broke, counts as a fatal error.
        const ExecStatusType status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
        if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK)
            return result;
        fail(result.get());
        return {};
    }
    bool command(const char* sql, const Params& params = Params())
    {
        return exec(sql, params) != nullptr;
    }
    // Several statements without parameters (a migration).
    bool script(const char* sql)
    {
        if (failed())
            return false;
        // With several statements PQexec reports the last one's result. A script therefore
        // succeeds only if its final statement is a command returning no rows.
        const Result result(PQexec(m_connection, sql));
        if (result && PQresultStatus(result.get()) == PGRES_COMMAND_OK)
            return true;
        fail(result.get());
        return false;
    }

    // fail always stores a non-empty state, so an empty one means no failure yet.
    bool failed() const { return !m_state.isEmpty(); }
    const QByteArray& state() const { return m_state; }
    // Whether an earlier run's commit may have landed unseen.
    bool resumed() const { return m_resumed; }
    bool connectionLost() const { return m_state == ConnectionLost; }
    // Read from the connection rather than a result, so it holds the message of the most recent
    // failure on it.
    QString error() const { return QString::fromUtf8(PQerrorMessage(m_connection)).trimmed(); }

private:
    void fail(const PGresult* result)
    {
        const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
        // The connection is tested before the reported state, so a statement that failed as the
        // link dropped counts as ConnectionLost, which run retries.
        if (PQstatus(m_connection) != CONNECTION_OK)
            m_state = ConnectionLost;
        else
            m_state = state ? QByteArray(state) : QByteArray(InternalError);
    }

    PGconn* m_connection;
    bool m_resumed;
    QByteArray m_state;
};

PostgresStore::PostgresStore() = default;

PostgresStore::~PostgresStore()
{
    if (m_connection)
        PQfinish(m_connection);
}

// Only the two URI prefixes count; a keyword=value connection string does not.
bool PostgresStore::isAddress(const QString& text)
{
    return text.startsWith(QLatin1String("postgresql://")) ||
           text.startsWith(QLatin1String("postgres://"));
}

bool PostgresStore::connected()
{
    // libpq reports CONNECTION_BAD for a null connection, so this also covers a store whose open
    // failed.
    if (PQstatus(m_connection) == CONNECTION_OK)
        return true;
    // A new session has no transaction: an open turn's writes are gone.
    if (m_turn == TurnState::Open)
        m_turn = TurnState::Lost;
    // PQreset closes the connection and reconnects with the same parameters, blocking until it is
    // done.
    PQreset(m_connection);
    return PQstatus(m_connection) == CONNECTION_OK;
}

bool PostgresStore::commitOpenTransaction()
{
    // Anything but an open, healthy transaction counts as not committed. An idle connection or a
    // failed transaction is rolled back first, so the session is left idle.
    if (PQtransactionStatus(m_connection) != PQTRANS_INTRANS) {
        if (PQstatus(m_connection) == CONNECTION_OK)
            PQclear(PQexec(m_connection, "ROLLBACK"));
        return false;
    }
    const Result committed(PQexec(m_connection, "COMMIT"));
    // An aborted transaction answers COMMIT with ROLLBACK.
    return PQresultStatus(committed.get()) == PGRES_COMMAND_OK &&
           std::strcmp(PQcmdStatus(committed.get()), "COMMIT") == 0;
}

void PostgresStore::endFailedTransaction()
{
    // Rolls back only when something is open and the link is up; on a dead connection there is
    // nothing left to end.
    if (PQstatus(m_connection) == CONNECTION_OK &&
        PQtransactionStatus(m_connection) != PQTRANS_IDLE)
        PQclear(PQexec(m_connection, "ROLLBACK"));
}

template <typename T, typename Body>
T PostgresStore::run(Body body, T refused, bool transaction, bool repeatable)
{
    // The mutex is recursive, so operations called on the thread that holds a turn (which already
    // holds this lock) do not deadlock.
    std::lock_guard lock(m_mutex);
    bool resumed = false;
    QString lastError;
    // Each pass makes a fresh Work, so a failure state from one attempt never carries into the
    // next.
    for (int attempt = 0; attempt < Attempts; ++attempt) {
        if (attempt > 0) // 40, 80, 160, 320 ms
            std::this_thread::sleep_for(std::chrono::milliseconds(20 << attempt));
        // connected() may reset the connection, which marks an open turn Lost; the test just below
        // then refuses at once.
        const bool up = m_connection && connected();
        // A turn whose transaction went (also with a reset just now) is lost
        // as a whole: the rest of its work is refused, not done on its own.
        if (m_turn == TurnState::Lost) {
            lastError = QStringLiteral("the turn's transaction was lost");
            break;
        }
        if (!up) {
            lastError = m_connection ? QString::fromUtf8(PQerrorMessage(m_connection)).trimmed()
                                     : QStringLiteral("not open");
            continue;
        }
        // Inside a room turn every run is a savepoint of the turn's
        // transaction, so a failed one undoes only itself.
        const bool inTurn = m_turn == TurnState::Open;
        // Outside a turn, transactional work gets BEGIN and COMMIT, and other work runs each
        // statement in autocommit with no wrapper.
        const char* const begin = inTurn ? "SAVEPOINT move" : transaction ? "BEGIN" : nullptr;
        const char* const end = inTurn        ? "RELEASE SAVEPOINT move"
                                : transaction ? "COMMIT"
                                              : nullptr;
        Work work(m_connection, resumed);
        // Decides whether to try again. A unique violation counts only for repeatable work, whose
        // next run finds the request already on the ledger and answers from it.
        const auto again = [&] {
            lastError = work.error();
            const QByteArray& state = work.state();
            return state == SerializationFailure || state == DeadlockDetected ||
                   state == ConnectionLost || (repeatable && state == UniqueViolation);
        };
        T value = refused;
        bool atEnd = false;
        // The body runs only if begin succeeded, and the end statement is sent only if the body
        // left work unfailed. atEnd records that the COMMIT or RELEASE was sent, so a failure
        // after it may belong to the commit itself.
        if (!begin || work.command(begin)) {
            value = body(work);
            if (end && !work.failed()) {
                atEnd = true;
                work.command(end);
            }
        }
        if (!work.failed())
            return value;
        // Inside a turn a failure normally undoes only this run's savepoint, and the turn carries
        // on.
        if (inTurn) {
            if (work.connectionLost()) {
                m_turn = TurnState::Lost;
            } else {
                const Result undone(
                    PQexec(m_connection, "ROLLBACK TO SAVEPOINT move; RELEASE SAVEPOINT move"));
                // If even the rollback to the savepoint fails, the transaction is ended and the
                // turn is lost, so the turn's remaining work is refused.
                if (PQresultStatus(undone.get()) != PGRES_COMMAND_OK) {
                    endFailedTransaction();
                    m_turn = TurnState::Lost;
                } else if (work.state() == DeadlockDetected ||
                           work.state() == SerializationFailure) {
                    // A deadlock with another process: the turn lets go of
                    // the rows it holds (committing its moves so far) first.
                    restartTurn();
                }
            }
            // A retry here starts with the turn's state check, so a lost turn breaks out and
            // returns refused.
            if (!again())
                break;
            continue;
        }
        // Outside a turn, whatever transaction is still open is rolled back before deciding
        // whether to retry.
        endFailedTransaction();
        if (!again())
            break;
        // A commit lost with the connection may have landed: only a
        // repeatable transaction (one its request ID guards) runs again.
        const bool commitUnseen = transaction && atEnd && work.connectionLost();
        if (commitUnseen && !repeatable)
            break;
        resumed = resumed || commitUnseen;
    }
    // Reached after a break or once every attempt has failed.
    qWarning().noquote() << "store: refused after a failure:" << lastError;
    return refused;
}

void PostgresStore::restartTurn()
{
    // Committing the turn's moves so far releases the rows it holds, so the other process can go
    // on. If the commit fails, the turn is lost.
    if (!commitOpenTransaction()) {
        m_turn = TurnState::Lost;
        return;
    }
    const Result begun(PQexec(m_connection, "BEGIN"));
    // Without a transaction the rest of the turn's moves commit on their own.
    m_turn = PQresultStatus(begun.get()) == PGRES_COMMAND_OK ? TurnState::Open : TurnState::None;
}

// A room turn: one transaction on the store's connection, held (with the
// store's lock) until it ends.
class PostgresStore::PostgresTurn final : public Store::Turn
{
public:
    // The lock is taken before BEGIN and kept for the turn's whole life, so no other thread's
    // operation can slip into the turn's transaction.
    explicit PostgresTurn(PostgresStore& store) : m_store(store), m_lock(store.m_mutex)
    {
        const bool begun =
            m_store.m_connection && m_store.connected() &&
            PQresultStatus(Result(PQexec(m_store.m_connection, "BEGIN")).get()) == PGRES_COMMAND_OK;
        // If BEGIN cannot be sent, the turn runs as None: each operation then commits on its own.
        m_store.m_turn = begun ? TurnState::Open : TurnState::None;
    }
    ~PostgresTurn() override
    {
        // A turn destroyed without commit rolls back any open or lost transaction.
        if (m_store.m_turn != TurnState::None)
            m_store.endFailedTransaction();
        m_store.m_turn = TurnState::None;
    }

    bool commit() override
    {
        // The state is reset before committing, so the destructor that follows has nothing left to
        // end.
        const TurnState state = std::exchange(m_store.m_turn, TurnState::None);
        if (state == TurnState::Lost) {
            m_store.endFailedTransaction();
            return false;
        }
        // Without a transaction every write committed on its own.
        if (state == TurnState::None)
            return true;
        return m_store.commitOpenTransaction();
    }

private:
    PostgresStore& m_store;
    std::unique_lock<std::recursive_mutex> m_lock;
};

bool PostgresStore::open(const QString& address, QString* error)
{
    std::lock_guard lock(m_mutex);
    // A database that does not answer is given up on after a while rather
    // than holding the services; the address may set another bound.
    const QByteArray expanded = address.toUtf8();
    // With expand_dbname set, libpq parses the address as a URI in place of dbname; the 5-second
    // connect_timeout is only the default it may replace.
    const char* const keywords[] = {"connect_timeout", "dbname", nullptr};
    const char* const values[] = {"5", expanded.constData(), nullptr};
    // libpq returns a connection object even when connecting fails. It is kept here, after its
    // error message is read, and freed by the destructor.
    m_connection = PQconnectdbParams(keywords, values, 1);
    if (PQstatus(m_connection) != CONNECTION_OK) {
        if (error)
            *error = QString::fromUtf8(PQerrorMessage(m_connection)).trimmed();
        return false;
    }
    // Notices (a table that exists already...) are not the operator's business.
    PQsetNoticeProcessor(
        m_connection, [](void*, const char*) {}, nullptr);
    QString failure;
    const bool migrated = run(
        [&failure](Work& work) {
            // pg_advisory_xact_lock holds until the end of the transaction it was taken in, so a
            // second process opening at the same time waits, then reads the version the first
            // recorded.
            work.command("SELECT pg_advisory_xact_lock($1)", Params(MigrationLock));
            work.command("CREATE TABLE IF NOT EXISTS schema_version (version integer NOT NULL)");
            const Result current =
                work.exec("SELECT COALESCE(MAX(version), 0) FROM schema_version");
            if (rowCount(current) != 1)
                return false;
            const int target = static_cast<int>(std::size(Migrations));
            // The stored version counts the migrations applied. With version 5 and eight
            // migrations, indexes 5, 6 and 7 run and record 6, 7 and 8.
            for (int next = static_cast<int>(Row(current.get(), 0).integer(0)); next < target;
                 ++next) {
                // A failed step makes every later script and insert a no-op, so no version is
                // recorded past the failure.
                work.script(Migrations[next]);
                work.command("INSERT INTO schema_version (version) VALUES ($1)", Params(next + 1));
            }
            if (work.failed())
                failure = work.error();
            return !work.failed();
        },
        false);
    if (!migrated && error)
        *error = failure.isEmpty() ? QStringLiteral("the schema could not be brought up to date")
                                   : failure;
    return migrated;
}

std::unique_ptr<Store::Turn> PostgresStore::beginTurn()
{
    return std::make_unique<PostgresTurn>(*this);
}

bool PostgresStore::hasAccounts()
{
    // Neither transactional nor repeatable: a single read in autocommit.
    return run(
        [](Work& work) {
            const Result result = work.exec("SELECT EXISTS (SELECT 1 FROM accounts)");
            return rowCount(result) == 1 && Row(result.get(), 0).integer(0) != 0;
        },
        false, false);
}

namespace {

std::optional<Account> accountIn(const Result& result)
{
    if (rowCount(result) != 1)
        return std::nullopt;
    return StoreRows::readAccount(Row(result.get(), 0));
}

QByteArray accountSelect(const char* where)
{
    return QByteArray("SELECT ") + StoreRows::AccountColumns + " FROM accounts WHERE " + where;
}

} // namespace

std::optional<Account> PostgresStore::account(int32_t number)
{
    // Built once, on the first call.
    static const QByteArray sql = accountSelect("number = $1");
    return run([&](Work& work) { return accountIn(work.exec(sql.constData(), Params(number))); },
               std::optional<Account>(), false);
}

std::optional<Account> PostgresStore::accountByName(const QString& name)
{
    // Empty names are stored as NULL (see Nullable below) and so can never match; the store is not
    // asked at all.
    if (name.isEmpty())
        return std::nullopt;
    static const QByteArray sql = accountSelect("lower(name) = lower($1)");
    return run([&](Work& work) { return accountIn(work.exec(sql.constData(), Params(name))); },
               std::optional<Account>(), false);
}

std::optional<Account> PostgresStore::createAccount(const Account& account)
{
    return run(
        [&](Work& work) -> std::optional<Account> {
            Account stored = account;
            // Number 0 asks the store to choose: the largest existing number plus one, so 10001
            // for an empty table.
            if (stored.number == 0) {
                // Two processes numbering at once would both take the same number.
                work.command("SELECT pg_advisory_xact_lock($1)", Params(NumberingLock));
                const Result next =
                    work.exec("SELECT COALESCE(MAX(number), 10000) + 1 FROM accounts");
                if (rowCount(next) != 1)
                    return std::nullopt;
                stored.number = static_cast<int32_t>(Row(next.get(), 0).integer(0));
            }
            // A nickname holding %1 gets the number: "guest%1" for account 10001 becomes
            // "guest10001".
            if (stored.nickName.contains(QLatin1String("%1")))
                stored.nickName = stored.nickName.arg(stored.number);
            // Nullable stores an empty name as NULL, and the unique index on lower(name) allows
            // any number of NULLs.
            if (!work.command("INSERT INTO accounts (number, name, nickname, face, user_type, "
                              "level, week_star, gold, bank, score, verifier, guest, promotion) "
                              "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13)",
                              Params(stored.number, Nullable{stored.name}, stored.nickName,
                                     stored.faceIndex, stored.userType, stored.userLevel,
                                     stored.weekStar, stored.gold, stored.bank, stored.score,
                                     stored.verifier, stored.guest, stored.promotion)))
                return std::nullopt;
            return stored;
        },
        std::optional<Account>());
}

BankOutcome PostgresStore::bank(int32_t number, BankOperation operation, int32_t amount)
{
    // Returned when run gives up; a body that runs returns its own outcome.
    BankOutcome busy;
    busy.error = StoreRows::bankBusy();
    return run(
        [&](Work& work) {
            BankOutcome outcome;
            // FOR UPDATE keeps the row locked for the rest of the transaction, so two bank moves
            // on one account take turns rather than both acting on the same old balances.
            const Result balances = work.exec(
                "SELECT gold, bank FROM accounts WHERE number = $1 FOR UPDATE", Params(number));
            if (work.failed())
                return outcome;
            if (rowCount(balances) != 1) {
                outcome.error = QStringLiteral("帐号不存在！");
                return outcome;
            }
            const Row row(balances.get(), 0);
            const int64_t gold = row.integer(0);
            const int64_t inBank = row.integer(1);
            outcome.gold = static_cast<int32_t>(gold);
            outcome.bank = static_cast<int32_t>(inBank);
            // StoreRows judges the request against the balances read here; a Query only reports
            // them.
            outcome.error = StoreRows::bankRefusal(operation, amount, gold, inBank);
            if (operation == BankOperation::Query || !outcome.error.isEmpty())
                return outcome;
            const int64_t delta = StoreRows::bankGoldDelta(operation, amount);
            // One delta moves both columns in opposite directions: 100 moves 100 from bank to
            // gold, and -100 moves it back. The CHECK constraints fail the statement if either
            // would go negative.
            work.command("UPDATE accounts SET gold = gold + $1, bank = bank - $1 WHERE number = $2",
                         Params(delta, number));
            // Computed from the locked balances rather than read back.
            outcome.gold = static_cast<int32_t>(gold + delta);
            outcome.bank = static_cast<int32_t>(inBank - delta);
            return outcome;
        },
        busy);
}

namespace {

// Locks the accounts of a move in number order, so two transactions that
// share them wait in line rather than on each other, and reads their balances.
std::optional<StoreRows::Balances> lockedBalances(const Result& rows, int32_t number)
{
    for (int i = 0; i < rowCount(rows); ++i) {
        const Row row(rows.get(), i);
        // At most two rows, so a linear scan is enough.
        if (row.integer(0) == number)
            return StoreRows::Balances{row.integer(1), row.integer(2)};
    }
    return std::nullopt;
}

Result lockAccounts(PostgresStore::Work& work, int32_t first, int32_t second)
{
    // A receiver of 0 means none: the payer's number is bound twice, and only that row is locked.
    // ORDER BY with FOR UPDATE takes the locks in number order.
    return work.exec("SELECT number, gold, score FROM accounts WHERE number IN ($1, $2) "
                     "ORDER BY number FOR UPDATE",
                     Params(first, second == 0 ? first : second));
}

bool carriedOut(PostgresStore::Work& work, const LedgerEntry& entry)
{
    const Result earlier =
        work.exec("SELECT 1 FROM ledger WHERE account = $1 AND request_id = $2 LIMIT 1",
                  Params(entry.account, static_cast<int64_t>(entry.requestId)));
    // Matches any row of the request, lucky wins included.
    return rowCount(earlier) == 1;
}

// The transfer's statements inside a transaction run by the caller.
// seenBefore: whether the request was on the ledger at the first attempt
// that looked (set then); a request found only after a commit the lost
// connection hid is this call's own, answered as done.
TransferOutcome transferIn(PostgresStore::Work& work, const LedgerEntry& entry,
                           std::optional<bool>& seenBefore)
{
    const Result locked = lockAccounts(work, entry.account, entry.receiver);
    const auto payer = lockedBalances(locked, entry.account);
    if (!payer)
        return {};
    std::optional<StoreRows::Balances> receiver;
    if (entry.receiver != 0 && !(receiver = lockedBalances(locked, entry.receiver)))
        return {};
    const auto requestId = static_cast<int64_t>(entry.requestId);
    const bool carried = carriedOut(work, entry);
    if (work.failed())
        return {};
    // Set by the first attempt that gets this far. The caller keeps it outside run's loop, so
    // later attempts compare against it.
    if (!seenBefore)
        seenBefore = carried;
    if (carried) {
        // Suppose the first attempt found nothing (seenBefore false) and lost its commit with the
        // connection. The resumed attempt then finds the request and answers Done as its own. If
        // the request was already there at the first look, the answer is Repeated.
        if (!work.resumed() || *seenBefore)
            return {TransferResult::Repeated, static_cast<int32_t>(payer->gold),
                    static_cast<int32_t>(payer->score)};
        // The earlier run committed it, unseen: answer as it would have.
        const Result win = work.exec("SELECT COALESCE(SUM(gold_credit), 0) FROM ledger "
                                     "WHERE account = $1 AND request_id = $2 AND kind = $3",
                                     Params(entry.account, requestId, LedgerKind::LuckyWin));
        TransferOutcome outcome{TransferResult::Done, static_cast<int32_t>(payer->gold),
                                static_cast<int32_t>(payer->score)};
        if (receiver) {
            outcome.receiverGold = receiver->gold;
            outcome.receiverScore = receiver->score;
        }
        // The win is the sum of the request's LuckyWin rows, or 0 without one.
        outcome.luckyCredited = rowCount(win) == 1 ? Row(win.get(), 0).integer(0) : 0;
        return outcome;
    }
    // StoreRows decides from the locked balances whether the move goes ahead and what it answers.
    const StoreRows::TransferPlan plan = StoreRows::planTransfer(entry, *payer, receiver);
    if (plan.outcome.result != TransferResult::Done)
        return plan.outcome;

    // The WHERE repeats the balance test. If no row matches, an empty outcome comes back while the
    // work has not failed, so run commits a transaction that wrote nothing and does not retry.
    const Result debit = work.exec("UPDATE accounts SET gold = gold - $1, score = score - $2 "
                                   "WHERE number = $3 AND gold >= $1 AND score >= $2",
                                   Params(entry.cost, entry.scoreCost, entry.account));
    if (affectedRows(debit) != 1)
        return {};
    if (entry.receiver != 0)
        work.command("UPDATE accounts SET gold = gold + $1, score = score + $2 WHERE number = $3",
                     Params(entry.goldCredit, entry.scoreCredit, entry.receiver));
    // Inserted after the balance moves. A concurrent run of the same request fails this insert on
    // a unique index with 23505, which repeatable runs retry and then answer as Repeated.
    work.command("INSERT INTO ledger (kind, account, request_id, receiver, room, gift, "
                 "gift_kind, quantity, cost, gold_credit, score_credit, at_ms, score_cost) "
                 "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13)",
                 Params(entry.kind, entry.account, requestId, entry.receiver, entry.room,
                        entry.gift, entry.giftKind, entry.quantity, entry.cost, entry.goldCredit,
                        entry.scoreCredit, entry.atMs, entry.scoreCost));
    // A win on a row of its own.
    if (plan.luckyCredit > 0) {
        // Credited to the payer, whose row is already locked.
        work.command("UPDATE accounts SET gold = gold + $1 WHERE number = $2",
                     Params(plan.luckyCredit, entry.account));
        // The win row names the payer as its own receiver ($2 twice), costs 0, and differs from
        // the main row by kind, which the unique constraint on account, request and kind allows.
        work.command("INSERT INTO ledger (kind, account, request_id, receiver, room, gift, "
                     "gift_kind, quantity, cost, gold_credit, at_ms) "
                     "VALUES ($1, $2, $3, $2, $4, $5, $6, $7, 0, $8, $9)",
                     Params(LedgerKind::LuckyWin, entry.account, requestId, entry.room, entry.gift,
                            entry.giftKind, entry.quantity, plan.luckyCredit, entry.atMs));
    }
    // If any statement failed, the outcome is empty and run rolls everything back.
    return work.failed() ? TransferOutcome() : plan.outcome;
}

std::optional<StampedSeal> liveSealIn(PostgresStore::Work& work, int32_t account, int64_t nowMs)
{
    // A seal ending exactly at nowMs is already over, just as endSeals removes it when ends_ms <=
    // nowMs.
    const Result seal =
        work.exec("SELECT seal_key, ends_ms FROM seals WHERE account = $1 AND ends_ms > $2",
                  Params(account, nowMs));
    if (rowCount(seal) != 1)
        return std::nullopt;
    const Row row(seal.get(), 0);
    return StampedSeal{account, static_cast<int32_t>(row.integer(0)), row.integer(1)};
}

} // namespace

TransferOutcome PostgresStore::transfer(const LedgerEntry& entry)
{
    std::optional<bool> seenBefore;
    // seenBefore lives outside the lambda so it survives run's retries.
    return run([&](Work& work) { return transferIn(work, entry, seenBefore); }, TransferOutcome(),
               true, true);
}

std::optional<StampedSeal> PostgresStore::liveSeal(int32_t account, int64_t nowMs)
{
    return run([&](Work& work) { return liveSealIn(work, account, nowMs); },
               std::optional<StampedSeal>(), false);
}

TransferOutcome PostgresStore::stampSeal(const LedgerEntry& entry, const StampedSeal& seal)
{
    std::optional<bool> seenBefore;
    return run(
        [&](Work& work) -> TransferOutcome {
            // The sealed account's row, locked first, guards its seal too.
            lockAccounts(work, entry.account, seal.account);
            // A request on the ledger is answered by the transfer, which moves nothing.
            if (carriedOut(work, entry))
                return transferIn(work, entry, seenBefore);
            // The target already has a live seal, so nothing is charged. Marking the request as
            // not seen lets a later resumed attempt that finds it on the ledger take it as its
            // own.
            if (liveSealIn(work, seal.account, entry.atMs)) {
                seenBefore = seenBefore.value_or(false);
                return {TransferResult::SealTaken};
            }
            const TransferOutcome outcome = transferIn(work, entry, seenBefore);
            if (outcome.result != TransferResult::Done)
                return outcome;
            // The upsert also replaces an expired seal that endSeals has not yet removed.
            work.command("INSERT INTO seals (account, seal_key, ends_ms) VALUES ($1, $2, $3) "
                         "ON CONFLICT (account) DO UPDATE "
                         "SET seal_key = excluded.seal_key, ends_ms = excluded.ends_ms",
                         Params(seal.account, seal.key, seal.endsMs));
            return outcome;
        },
        TransferOutcome(), true, true);
}

TransferOutcome PostgresStore::clearSeal(LedgerEntry entry)
{
    std::optional<bool> seenBefore;
    return run(
        [&](Work& work) -> TransferOutcome {
            // The receiver is the sealed account, so both rows are locked before its seal is read.
            lockAccounts(work, entry.account, entry.receiver);
            // A request on the ledger is answered by the transfer, which moves nothing.
            if (carriedOut(work, entry))
                return transferIn(work, entry, seenBefore);
            const std::optional<StampedSeal> seal = liveSealIn(work, entry.receiver, entry.atMs);
            if (!seal) {
                // A failed read ends the work here, so a lost connection is not answered as
                // NoSeal.
                if (work.failed())
                    return {};
                seenBefore = seenBefore.value_or(false);
                return {TransferResult::NoSeal};
            }
            LedgerEntry cleared = entry;
            // The entry is a copy, so the caller's is untouched. The ledger row records the
            // cleared seal's key in its gift column.
            cleared.gift = seal->key;
            const TransferOutcome outcome = transferIn(work, cleared, seenBefore);
            if (outcome.result == TransferResult::Done)
                work.command("DELETE FROM seals WHERE account = $1", Params(entry.receiver));
            return outcome;
        },
        TransferOutcome(), true, true);
}

QList<StampedSeal> PostgresStore::endSeals(int64_t nowMs)
{
    return run(
        [&](Work& work) {
            // One statement: a row another process took off first is not returned here.
            const Result ended = work.exec(
                "DELETE FROM seals WHERE ends_ms <= $1 RETURNING account, seal_key, ends_ms",
                Params(nowMs));
            // A seal deleted by another process between runs is simply absent here, so each ended
            // seal is reported by one process.
            QList<StampedSeal> result;
            for (int i = 0; i < rowCount(ended); ++i) {
                const Row row(ended.get(), i);
                result.append({static_cast<int32_t>(row.integer(0)),
                               static_cast<int32_t>(row.integer(1)), row.integer(2)});
            }
            return result;
        },
        QList<StampedSeal>(), false);
}

std::optional<int64_t> PostgresStore::nextSealEnd()
{
    return run(
        [](Work& work) -> std::optional<int64_t> {
            const Result next = work.exec("SELECT MIN(ends_ms) FROM seals");
            if (rowCount(next) != 1)
                return std::nullopt;
            const Row row(next.get(), 0);
            // MIN over an empty table still returns one row, holding NULL, which becomes
            // NoSealEnd. nullopt therefore means only that the query failed.
            return row.isNull(0) ? NoSealEnd : row.integer(0);
        },
        std::optional<int64_t>(), false);
}

QList<Area> PostgresStore::areas()
{
    return run(
        [](Work& work) {
            const Result rows =
                work.exec("SELECT id, name, kind, image FROM areas ORDER BY position, id");
            QList<Area> result;
            for (int i = 0; i < rowCount(rows); ++i) {
                const Row row(rows.get(), i);
                result.append({static_cast<int32_t>(row.integer(0)), row.text(1),
                               static_cast<int32_t>(row.integer(2)),
                               static_cast<int32_t>(row.integer(3))});
            }
            return result;
        },
        QList<Area>(), false);
}

bool PostgresStore::createArea(const Area& area, int position)
{
    return run(
        [&](Work& work) {
            // Fails, and so returns false, if the id already exists.
            return work.command(
                "INSERT INTO areas (id, name, kind, image, position) VALUES ($1, $2, $3, $4, $5)",
                Params(area.id, area.name, area.kind, area.image, position));
        },
        false, false);
}

namespace {

QByteArray roomSelect(const char* rest)
{
    return QByteArray("SELECT ") + StoreRows::RoomColumns + " FROM rooms " + rest;
}

// The numbers in a one-column result of integers.
QList<int32_t> numbersIn(const Result& rows)
{
    QList<int32_t> result;
    for (int i = 0; i < rowCount(rows); ++i)
        result.append(static_cast<int32_t>(Row(rows.get(), i).integer(0)));
    return result;
}

} // namespace

QList<Room> PostgresStore::rooms()
{
    // Built once, on the first call.
    static const QByteArray sql = roomSelect("ORDER BY number");
    return run(
        [](Work& work) {
            const Result rows = work.exec(sql.constData());
            QList<Room> result;
            for (int i = 0; i < rowCount(rows); ++i)
                result.append(StoreRows::readRoom(Row(rows.get(), i)));
            return result;
        },
        QList<Room>(), false);
}

std::optional<Room> PostgresStore::room(int32_t number)
{
    static const QByteArray sql = roomSelect("WHERE number = $1");
    return run(
        [&](Work& work) -> std::optional<Room> {
            const Result rows = work.exec(sql.constData(), Params(number));
            if (rowCount(rows) != 1)
                return std::nullopt;
            // More than one row cannot happen with number as the primary key; none gives nullopt.
            return StoreRows::readRoom(Row(rows.get(), 0));
        },
        std::optional<Room>(), false);
}

bool PostgresStore::createRoom(const Room& r)
{
    return run(
        [&](Work& work) {
            // reserved_settings goes in binary, so its bytes reach the bytea column unchanged.
            return work.command(
                "INSERT INTO rooms (number, name, area, port, has_password, password, "
                "master_id, vice_owner1, vice_owner2, vice_owner3, vice_owner4, gift_speed, "
                "allow_dice, free_public_mic, free_private_mic, room_closed, "
                "allow_colour_words, allow_public_chat, allow_private_chat, allow_temp_notice, "
                "show_enter_leave, reserved_settings, welcome, notice1, notice2, notice3) "
                "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13, $14, $15, $16, "
                "$17, $18, $19, $20, $21, $22, $23, $24, $25, $26)",
                Params(r.number, r.name, r.area, r.port, r.hasPassword, r.password, r.masterId,
                       r.viceOwners[0], r.viceOwners[1], r.viceOwners[2], r.viceOwners[3],
                       r.giftSpeed, r.allowDice, r.freePublicMic, r.freePrivateMic, r.roomClosed,
                       r.allowColourWords, r.allowPublicChat, r.allowPrivateChat, r.allowTempNotice,
                       r.showEnterLeave, Bytes{r.reservedSettings}, r.welcome, r.notices[0],
                       r.notices[1], r.notices[2]));
        },
        false, false);
}

bool PostgresStore::saveRoomSettings(const Room& r)
{
    return run(
        [&](Work& work) {
            // true only when the room exists: an unknown number updates no rows.
            return affectedRows(work.exec(
                       "UPDATE rooms SET name = $1, has_password = $2, password = $3, "
                       "master_id = $4, vice_owner1 = $5, vice_owner2 = $6, vice_owner3 = $7, "
                       "vice_owner4 = $8, gift_speed = $9, allow_dice = $10, "
                       "free_public_mic = $11, free_private_mic = $12, room_closed = $13, "
                       "allow_colour_words = $14, allow_public_chat = $15, "
                       "allow_private_chat = $16, allow_temp_notice = $17, "
                       "show_enter_leave = $18, welcome = $19, notice1 = $20, notice2 = $21, "
                       "notice3 = $22 WHERE number = $23",
                       Params(r.name, r.hasPassword, r.password, r.masterId, r.viceOwners[0],
                              r.viceOwners[1], r.viceOwners[2], r.viceOwners[3], r.giftSpeed,
                              r.allowDice, r.freePublicMic, r.freePrivateMic, r.roomClosed,
                              r.allowColourWords, r.allowPublicChat, r.allowPrivateChat,
                              r.allowTempNotice, r.showEnterLeave, r.welcome, r.notices[0],
                              r.notices[1], r.notices[2], r.number))) == 1;
        },
        false, false);
}

bool PostgresStore::saveProfile(int32_t account, const QString& nickName, int16_t face,
                                const QString& verifier)
{
    return run(
        [&](Work& work) {
            return affectedRows(work.exec(
                       "UPDATE accounts SET nickname = $1, face = $2, "
                       "verifier = CASE WHEN $3 = '' THEN verifier ELSE $3 END WHERE number = $4",
                       Params(nickName, face, verifier, account))) == 1;
        },
        false, false);
}

QList<int32_t> PostgresStore::roomManagers(int32_t room)
{
    return run(
        [&](Work& work) {
            return numbersIn(
                work.exec("SELECT account FROM room_managers WHERE room = $1 ORDER BY account",
                          Params(room)));
        },
        QList<int32_t>(), false);
}

bool PostgresStore::addRoomManager(int32_t room, int32_t account)
{
    return run(
        [&](Work& work) {
            // Adding someone already listed succeeds without a second row.
            return work.command("INSERT INTO room_managers (room, account) VALUES ($1, $2) "
                                "ON CONFLICT DO NOTHING",
                                Params(room, account));
        },
        false, false);
}

bool PostgresStore::setViceOwner(int32_t room, int slot, int32_t account)
{
    static const char* const statements[] = {
        "UPDATE rooms SET vice_owner1 = $1 WHERE number = $2",
        "UPDATE rooms SET vice_owner2 = $1 WHERE number = $2",
        "UPDATE rooms SET vice_owner3 = $1 WHERE number = $2",
        "UPDATE rooms SET vice_owner4 = $1 WHERE number = $2",
    };
    // Slots 0 to 3 map to vice_owner1 to vice_owner4; any other slot is refused without touching
    // the store.
    if (slot < 0 || slot >= 4)
        return false;
    return run([&](Work& work) { return work.command(statements[slot], Params(account, room)); },
               false, false);
}

bool PostgresStore::isBlacklisted(int32_t room, int32_t account)
{
    return run(
        [&](Work& work) {
            return rowCount(work.exec("SELECT 1 FROM room_blacklist WHERE room = $1 AND "
                                      "account = $2",
                                      Params(room, account))) == 1;
        },
        false, false);
}

bool PostgresStore::addToBlacklist(int32_t room, int32_t account)
{
    return run(
        [&](Work& work) {
            return work.command("INSERT INTO room_blacklist (room, account) VALUES ($1, $2) "
                                "ON CONFLICT DO NOTHING",
                                Params(room, account));
        },
        false, false);
}

bool PostgresStore::isAddressBanned(int32_t room, uint32_t address)
{
    return run(
        [&](Work& work) {
            // The address is bound as unsigned decimal text, which the bigint column holds for the
            // full 32-bit range.
            return rowCount(work.exec("SELECT 1 FROM room_address_bans WHERE room = $1 AND "
                                      "address = $2",
                                      Params(room, address))) == 1;
        },
        false, false);
}

bool PostgresStore::banAddress(int32_t room, uint32_t address)
{
    return run(
        [&](Work& work) {
            return work.command("INSERT INTO room_address_bans (room, address) VALUES ($1, $2) "
                                "ON CONFLICT DO NOTHING",
                                Params(room, address));
        },
        false, false);
}

std::optional<int64_t> PostgresStore::chatBanEnd(int32_t room, int32_t account)
{
    return run(
        [&](Work& work) -> std::optional<int64_t> {
            const Result ban =
                work.exec("SELECT until_ms FROM chat_bans WHERE room = $1 AND account = $2",
                          Params(room, account));
            if (rowCount(ban) != 1)
                return std::nullopt;
            return Row(ban.get(), 0).integer(0);
        },
        std::optional<int64_t>(), false);
}

bool PostgresStore::setChatBan(int32_t room, int32_t account, int64_t untilMs)
{
    return run(
        [&](Work& work) {
            // A second ban on the same pair replaces its end time rather than failing.
            return work.command(
                "INSERT INTO chat_bans (room, account, until_ms) VALUES ($1, $2, $3) "
                "ON CONFLICT (room, account) DO UPDATE SET until_ms = excluded.until_ms",
                Params(room, account, untilMs));
        },
        false, false);
}

bool PostgresStore::liftChatBan(int32_t room, int32_t account)
{
    return run(
        [&](Work& work) {
            // Succeeds even when no ban existed.
            return work.command("DELETE FROM chat_bans WHERE room = $1 AND account = $2",
                                Params(room, account));
        },
        false, false);
}

bool PostgresStore::addFavourite(int32_t account, int32_t room)
{
    return run(
        [&](Work& work) {
            return work.command("INSERT INTO favourites (account, room) VALUES ($1, $2) "
                                "ON CONFLICT DO NOTHING",
                                Params(account, room));
        },
        false, false);
}

QList<int32_t> PostgresStore::favourites(int32_t account)
{
    return run(
        [&](Work& work) {
            return numbersIn(work.exec(
                "SELECT room FROM favourites WHERE account = $1 ORDER BY room", Params(account)));
        },
        QList<int32_t>(), false);
}

bool PostgresStore::claimRoom(int32_t room, const QString& owner, uint16_t port, int64_t nowMs,
                              int64_t staleBeforeMs)
{
    return run(
        [&](Work& work) {
            // Claimed only when ClaimRoom changed exactly one row; the parameters bind in the
            // order room, owner, port, now, stale bound.
            return affectedRows(work.exec(StoreRows::ClaimRoom,
                                          Params(room, owner, port, nowMs, staleBeforeMs))) == 1;
        },
        false, false);
}

std::optional<QSet<int32_t>> PostgresStore::renewClaims(const QString& owner, int64_t nowMs)
{
    return run(
        [&](Work& work) -> std::optional<QSet<int32_t>> {
            // nullopt tells a failed renewal apart from an owner that holds no rooms, which gives
            // an empty set.
            const Result rows = work.exec(StoreRows::RenewClaims, Params(nowMs, owner));
            if (work.failed())
                return std::nullopt;
            const QList<int32_t> rooms = numbersIn(rows);
            return QSet<int32_t>(rooms.begin(), rooms.end());
        },
        std::optional<QSet<int32_t>>(), false);
}

bool PostgresStore::releaseClaims(const QString& owner)
{
    return run(
        [&](Work& work) {
            // Removes every room this owner holds, in one statement.
            return work.command("DELETE FROM room_services WHERE owner = $1", Params(owner));
        },
        false, false);
}

QHash<int32_t, uint16_t> PostgresStore::servedRoomPorts(int64_t liveAfterMs)
{
    return run(
        [&](Work& work) {
            // A row seen exactly at liveAfterMs counts as not live.
            const Result rows = work.exec("SELECT room, port FROM room_services WHERE seen_ms > $1",
                                          Params(liveAfterMs));
            QHash<int32_t, uint16_t> ports;
            for (int i = 0; i < rowCount(rows); ++i) {
                const Row row(rows.get(), i);
                ports.insert(static_cast<int32_t>(row.integer(0)),
                             static_cast<uint16_t>(row.integer(1)));
            }
            return ports;
        },
        QHash<int32_t, uint16_t>(), false);
}
