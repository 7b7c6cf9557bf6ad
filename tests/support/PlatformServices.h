#pragma once

// The outside services a platform of several processes shares, run privately
// for a test on 127.0.0.1 and removed when the object goes:
//
// - PostgresCluster: a PostgreSQL cluster made by initdb in a temporary
//   folder and started by pg_ctl on a free port, with a database "tivano"
//   that the user "tivano" owns (no password: only this machine reaches it).
//   PostgreSQL refuses to run as root, so a root test runs it as the system
//   user "tivano-pg" that scripts/setup.sh creates.
// - RedisProcess: a redis-server on a free port that keeps nothing on disk.

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <cstdint>

class PostgresCluster
{
public:
    PostgresCluster() = default;
    ~PostgresCluster();
    PostgresCluster(const PostgresCluster&) = delete;
    PostgresCluster& operator=(const PostgresCluster&) = delete;

    // False, with the reason, when the cluster could not be made or started.
    bool start(QString* error);
    void stop();

    uint16_t port() const { return m_port; }
    // "postgresql://tivano@127.0.0.1:<port>/tivano"
    QString address() const;

private:
    // Runs a server program as the cluster's user; its output on failure.
    bool run(const QString& program, const QStringList& arguments, QString* output);

    QTemporaryDir m_folder;
    QString m_binaries;
    uint16_t m_port = 0;
    bool m_running = false;
};

class RedisProcess
{
public:
    RedisProcess() = default;
    ~RedisProcess();
    RedisProcess(const RedisProcess&) = delete;
    RedisProcess& operator=(const RedisProcess&) = delete;

    // Starts the server; again after stop(), on the same port.
    bool start(QString* error);
    void stop();
    uint16_t port() const { return m_port; }

private:
    QProcess m_process;
    uint16_t m_port = 0;
};
