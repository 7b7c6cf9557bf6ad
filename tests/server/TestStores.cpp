#include "TestStores.h"

#include "PlatformServices.h"
#include "StoreOpener.h"
#include "TestSupport.h"

#include <QCryptographicHash>
#include <QFile>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <gtest/gtest.h>

namespace TestStores {

namespace {

PostgresCluster* cluster()
{
    static std::unique_ptr<PostgresCluster> running = [] {
        auto started = std::make_unique<PostgresCluster>();
        QString error;
        if (!started->start(&error)) {
            ADD_FAILURE() << "PostgreSQL: " << error.toStdString();
            return std::unique_ptr<PostgresCluster>();
        }
        return started;
    }();
    return running.get();
}

// A database name PostgreSQL takes as it is: lower case, at most 63 bytes.
QString databaseName(const QString& name)
{
    QString plain;
    for (const QChar c : name.toLower())
        plain += (c.isLetterOrNumber() && c.unicode() < 128) ? c : QChar(u'_');
    if (plain.size() <= 40)
        return QStringLiteral("t_") + plain;
    const QByteArray hash = QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha1);
    return QStringLiteral("t_") + plain.left(40) + QString::fromLatin1(hash.toHex().left(12));
}

} // namespace

bool onPostgres()
{
    return qEnvironmentVariable("TIVANO_TEST_STORE") == QLatin1String("postgresql");
}

QString freshLocation(const QString& name)
{
    if (!onPostgres()) {
        const QString path = TestSupport::appDir() + name + QStringLiteral(".db");
        for (const char* suffix : {"", "-wal", "-shm"})
            QFile::remove(path + QLatin1String(suffix));
        return path;
    }
    PostgresCluster* postgres = cluster();
    if (!postgres)
        return {};
    const QString database = databaseName(name);
    PGconn* admin = PQconnectdb(postgres->address().toUtf8().constData());
    PQsetNoticeProcessor(
        admin, [](void*, const char*) {}, nullptr);
    for (const QString& sql :
         {QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(database),
          QStringLiteral("CREATE DATABASE \"%1\"").arg(database)}) {
        PGresult* result = PQexec(admin, sql.toUtf8().constData());
        if (PQresultStatus(result) != PGRES_COMMAND_OK)
            ADD_FAILURE() << sql.toStdString() << ": " << PQerrorMessage(admin);
        PQclear(result);
    }
    PQfinish(admin);
    QString address = postgres->address();
    return address.left(address.lastIndexOf(u'/') + 1) + database;
}

QString freshLocationForTest()
{
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    // A parameterised test's names hold a "/".
    QString name =
        QString::fromUtf8(test->test_suite_name()) + u'-' + QString::fromUtf8(test->name());
    return freshLocation(name.replace(u'/', u'-'));
}

std::unique_ptr<Store> open(const QString& location)
{
    QString error;
    std::unique_ptr<Store> store = OpenStore(location, &error);
    if (!store)
        ADD_FAILURE() << "cannot open " << location.toStdString() << ": " << error.toStdString();
    return store;
}

namespace {

// Runs sql on the store at location; answer gets the first value, if any.
bool query(const QString& location, const char* sql, int64_t* answer)
{
    if (!onPostgres() && !answer) { // a script of several statements
        sqlite3* handle = nullptr;
        const bool done = sqlite3_open(location.toUtf8().constData(), &handle) == SQLITE_OK &&
                          sqlite3_exec(handle, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
        sqlite3_close(handle);
        return done;
    }
    if (!onPostgres()) {
        sqlite3* handle = nullptr;
        sqlite3_stmt* row = nullptr;
        bool done = sqlite3_open(location.toUtf8().constData(), &handle) == SQLITE_OK &&
                    sqlite3_prepare_v2(handle, sql, -1, &row, nullptr) == SQLITE_OK;
        const int step = done ? sqlite3_step(row) : SQLITE_ERROR;
        done = step == SQLITE_ROW || step == SQLITE_DONE;
        if (step == SQLITE_ROW && answer)
            *answer = sqlite3_column_int64(row, 0);
        sqlite3_finalize(row);
        sqlite3_close(handle);
        return done;
    }
    PGconn* connection = PQconnectdb(location.toUtf8().constData());
    PGresult* result = PQexec(connection, sql);
    const ExecStatusType status = PQresultStatus(result);
    const bool done = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
    if (status == PGRES_TUPLES_OK && PQntuples(result) > 0 && answer)
        *answer = std::strtoll(PQgetvalue(result, 0, 0), nullptr, 10);
    PQclear(result);
    PQfinish(connection);
    return done;
}

} // namespace

bool execute(const QString& location, const char* sql)
{
    return query(location, sql, nullptr);
}

int64_t number(const QString& location, const char* sql)
{
    int64_t answer = -1;
    query(location, sql, &answer);
    return answer;
}

} // namespace TestStores
