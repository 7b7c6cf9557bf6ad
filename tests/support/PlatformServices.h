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
// - PlatformOfProcesses: a store and a Redis that server processes share,
//   and the platform's three processes on them.

#include "ServerProcess.h"

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <memory>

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

class PlatformOfProcesses
{
public:
    // The shared store (a private PostgreSQL cluster, or with postgres false
    // an SQLite file) and Redis; false with the reason when one did not start.
    bool startServices(bool postgres, QString* error);
    // On them: a lobby, rooms 1001-1003 (first) and rooms 1004-1006
    // (second); each rooms process may take more options (--host...).
    bool startProcesses(QString* error, const QStringList& firstOptions = {},
                        const QStringList& secondOptions = {});

    // The --db and --redis options every process takes.
    QStringList shared() const;
    // The options of a rooms process serving rooms ("1001-1003").
    QStringList roomsArguments(const QString& rooms) const;
    // The store's path or address.
    QString database() const;

    RedisProcess redis;
    ServerProcess lobby;
    ServerProcess first;
    ServerProcess second;

private:
    QTemporaryDir m_folder;
    std::unique_ptr<PostgresCluster> m_postgres;
};
