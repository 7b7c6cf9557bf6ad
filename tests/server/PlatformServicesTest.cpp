// The private PostgreSQL cluster and Redis server the platform's tests of
// several processes run against: each starts on a free loopback port and
// does its job (a transaction that locks a row; a message published on one
// connection reaching a subscriber on another), and is gone afterwards.

#include "PlatformServices.h"

#include <QTcpSocket>

#include <hiredis/hiredis.h>
#include <libpq-fe.h>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A deleter so that a Connection is closed by PQfinish whenever it leaves scope, also when an
// ASSERT returns early.
struct PgDone
{
    void operator()(PGconn* c) const { PQfinish(c); }
};
// Likewise each PQexec result is freed by PQclear when its Result goes out of scope.
struct PgResultDone
{
    void operator()(PGresult* r) const { PQclear(r); }
};
using Connection = std::unique_ptr<PGconn, PgDone>;
using Result = std::unique_ptr<PGresult, PgResultDone>;

// Gives the single value of a query that returns exactly one row, or "error: " followed by the
// connection's last message; callers look for that prefix, as the NOWAIT check does.
QString oneValue(PGconn* c, const char* sql)
{
    const Result result(PQexec(c, sql));
    if (PQresultStatus(result.get()) != PGRES_TUPLES_OK || PQntuples(result.get()) != 1)
        return QStringLiteral("error: ") + QString::fromUtf8(PQerrorMessage(c));
    return QString::fromUtf8(PQgetvalue(result.get(), 0, 0));
}

// True only for PGRES_COMMAND_OK, the status of statements that return no rows; a SELECT passed
// here yields PGRES_TUPLES_OK and counts as a failure.
bool command(PGconn* c, const char* sql)
{
    const Result result(PQexec(c, sql));
    return PQresultStatus(result.get()) == PGRES_COMMAND_OK;
}

// Whether anything accepts a TCP connection on the loopback port within 500 ms; it is asked after
// a service has stopped, so false is the answer the tests expect.
bool listening(uint16_t port)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    return socket.waitForConnected(500);
}

TEST(PostgresCluster, ServesATransactionalDatabaseAndGoesAway)
{
    // Declared outside the block so the port can still be probed after the cluster object is
    // destroyed at the block's end.
    uint16_t port = 0;
    {
        PostgresCluster cluster;
        QString error;
        ASSERT_TRUE(cluster.start(&error)) << error.toStdString();
        port = cluster.port();
        // Two connections, so that one can hold a row lock while the other tries to take it.
        const Connection a(PQconnectdb(cluster.address().toUtf8().constData()));
        const Connection b(PQconnectdb(cluster.address().toUtf8().constData()));
        ASSERT_EQ(PQstatus(a.get()), CONNECTION_OK) << PQerrorMessage(a.get());
        ASSERT_EQ(PQstatus(b.get()), CONNECTION_OK);
        EXPECT_EQ(oneValue(a.get(), "SELECT current_user || '@' || current_database()"),
                  "tivano@tivano");
        ASSERT_TRUE(command(a.get(), "CREATE TABLE accounts (id int PRIMARY KEY, gold int)"));
        ASSERT_TRUE(command(a.get(), "INSERT INTO accounts VALUES (1, 100)"));
        // A row locked by one transaction is not taken by another meanwhile.
        ASSERT_TRUE(command(a.get(), "BEGIN"));
        EXPECT_EQ(oneValue(a.get(), "SELECT gold FROM accounts WHERE id = 1 FOR UPDATE"), "100");
        // NOWAIT makes b fail at once instead of waiting on a's lock, which in this single thread
        // would never be released.
        EXPECT_TRUE(oneValue(b.get(), "SELECT gold FROM accounts WHERE id = 1 FOR UPDATE NOWAIT")
                        .startsWith("error:"));
        ASSERT_TRUE(command(a.get(), "UPDATE accounts SET gold = gold - 30 WHERE id = 1"));
        ASSERT_TRUE(command(a.get(), "COMMIT"));
        // After a's COMMIT, b reads 100 - 30 = 70.
        EXPECT_EQ(oneValue(b.get(), "SELECT gold FROM accounts WHERE id = 1"), "70");
    }
    // The block has ended, so the cluster object is gone and its port should no longer accept
    // connections.
    EXPECT_FALSE(listening(port)) << "the cluster stopped with its object";
}

TEST(RedisProcess, PassesAPublishedMessageToASubscriber)
{
    RedisProcess redis;
    QString error;
    ASSERT_TRUE(redis.start(&error)) << error.toStdString();
    // Two contexts: once subscribed, a connection only receives pushed messages, so publishing
    // needs another one.
    redisContext* subscriber = redisConnect("127.0.0.1", redis.port());
    redisContext* publisher = redisConnect("127.0.0.1", redis.port());
    ASSERT_TRUE(subscriber && !subscriber->err);
    ASSERT_TRUE(publisher && !publisher->err);
    // The blocking command returns once the subscription is confirmed, so the PUBLISH after it
    // cannot arrive before the subscription exists.
    auto* subscribed = static_cast<redisReply*>(redisCommand(subscriber, "SUBSCRIBE events"));
    ASSERT_NE(subscribed, nullptr);
    freeReplyObject(subscribed);
    auto* published =
        static_cast<redisReply*>(redisCommand(publisher, "PUBLISH events %s", "balance 10001"));
    ASSERT_NE(published, nullptr);
    // PUBLISH answers with the number of subscribers that received the message.
    EXPECT_EQ(published->integer, 1) << "one subscriber got it";
    freeReplyObject(published);
    void* reply = nullptr;
    // Blocks until the pushed message arrives on the subscriber.
    ASSERT_EQ(redisGetReply(subscriber, &reply), REDIS_OK);
    auto* message = static_cast<redisReply*>(reply);
    ASSERT_EQ(message->type, REDIS_REPLY_ARRAY);
    // A pushed message is an array of three: the word "message", the channel and the payload,
    // hence element 2.
    ASSERT_EQ(message->elements, 3u);
    EXPECT_STREQ(message->element[2]->str, "balance 10001");
    freeReplyObject(message);
    redisFree(subscriber);
    redisFree(publisher);
    // The port is read before stop, so that nothing answering on it afterwards can be checked.
    const uint16_t port = redis.port();
    redis.stop();
    EXPECT_FALSE(listening(port));
}

} // namespace
