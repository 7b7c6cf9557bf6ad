#pragma once

// Sends a file as the body of a response already begun on a socket, at a
// given rate or as fast as the socket takes it, keeping at most a bounded
// amount in the socket's buffer so a large file is never all in memory.
// Exactly the announced length goes out: a file that cannot be read that far
// cuts the connection, so the client sees a short body. The sender lives on
// the socket and ends with it, or when its client goes.

#include <QElapsedTimer>
#include <QFile>
#include <QObject>

#include <memory>

class QTcpSocket;
class QTimer;

class FileBody : public QObject
{
public:
    // length: the Content-Length announced; rateKiB: kibibytes per second,
    // 0 sends unpaced.
    static void send(QTcpSocket* socket, std::unique_ptr<QFile> file, qint64 length, int rateKiB);

private:
    FileBody(QTcpSocket* socket, std::unique_ptr<QFile> file, qint64 length, int rateKiB);
    void pump();
    void cut();

    QTcpSocket* m_socket;
    std::unique_ptr<QFile> m_file;
    const qint64 m_length;
    const qint64 m_bytesPerSecond;
    qint64 m_sent = 0;
    QElapsedTimer m_clock;
};
