#pragma once

// A real tivano-server for end-to-end tests: started on 127.0.0.1 with its
// own database in a temporary folder and ports chosen by the server, stopped
// (SIGTERM) when the object goes.

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdint>

class ServerProcess
{
public:
    // hashIterations: kept low so tests do not spend their time hashing.
    explicit ServerProcess(int hashIterations = 100);
    ~ServerProcess();

    // Starts the server (again, after stop(), on the same database and, when
    // sameLobbyPort, the same lobby port) and waits for its ready line.
    bool start(bool sameLobbyPort = false, const QStringList& extraArguments = {});
    void stop();

    uint16_t lobbyPort() const { return m_lobby; }
    uint16_t webPort() const { return m_web; }
    uint16_t roomPort() const { return m_room; }
    QString webBase() const;
    QString databasePath() const { return m_dir.filePath("server.db"); }
    QString errors() const { return m_errors; }

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    QString m_errors;
    int m_iterations;
    uint16_t m_lobby = 0;
    uint16_t m_web = 0;
    uint16_t m_room = 0;
};
