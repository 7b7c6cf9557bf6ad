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

    // Starts the server (again, after stop() or kill(), on the same database
    // and, when samePorts, the same lobby, web and room ports) and waits for its
    // ready line.
    bool start(bool samePorts = false, const QStringList& extraArguments = {});
    // Ends the server with SIGTERM, as an operator would.
    void stop();
    // Ends the server with SIGKILL: no notice reaches its clients.
    void kill();
    // Halts the server (SIGSTOP): its connections stay open and silent until
    // thaw() (SIGCONT); stop() thaws it first.
    void freeze();
    void thaw();

    uint16_t lobbyPort() const { return m_lobby; }
    uint16_t webPort() const { return m_web; }
    uint16_t roomPort() const { return m_room; }
    QString webBase() const;
    QString databasePath() const { return m_dir.filePath("server.db"); }
    // What the server logged (stderr), in every run so far.
    QString errors() const;

private:
    QString logPath() const;

    QTemporaryDir m_dir;
    QProcess m_process;
    int m_iterations;
    uint16_t m_lobby = 0;
    uint16_t m_web = 0;
    uint16_t m_room = 0;
};
