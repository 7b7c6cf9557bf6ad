/*
 * Streams a file as a response body, with pump called from the socket's bytesWritten signal, from
 * a 20 ms timer when paced, and once at construction. Each pump sends what the limits allow. The
 * object is parented to the socket and deletes itself once the whole length is sent or the client
 * disconnects, and after aborting the connection on a short read or a failed write.
 */
#include "FileBody.h"

#include <QTcpSocket>
#include <QTimer>

#include <algorithm>

namespace {

constexpr qint64 Chunk = 256 * 1024;
constexpr qint64 Buffered = 1024 * 1024; // most the socket holds unsent
constexpr int TickMs = 20;

} // namespace

void FileBody::send(QTcpSocket* socket, std::unique_ptr<QFile> file, qint64 length, int rateKiB)
{
    // Not leaked: the constructor parents the object to the socket, and it deletes itself later.
    new FileBody(socket, std::move(file), length, rateKiB);
}

FileBody::FileBody(QTcpSocket* socket, std::unique_ptr<QFile> file, qint64 length, int rateKiB)
    : QObject(socket), m_socket(socket), m_file(std::move(file)), m_length(length),
      m_bytesPerSecond(static_cast<qint64>(std::max(rateKiB, 0)) * 1024)
{
    m_clock.start();
    connect(socket, &QTcpSocket::bytesWritten, this, &FileBody::pump);
    connect(socket, &QTcpSocket::disconnected, this, &QObject::deleteLater);
    if (m_bytesPerSecond > 0) {
        auto* tick = new QTimer(this);
        connect(tick, &QTimer::timeout, this, &FileBody::pump);
        tick->start(TickMs);
    }
    pump();
}

void FileBody::pump()
{
    const qint64 remaining = m_length - m_sent;
    if (remaining <= 0) {
        deleteLater();
        return;
    }
    // Caps the write at the bytes left, one chunk, and the room left in the socket's buffer; with
    // 900 KiB still unsent, at most 124 KiB goes.
    qint64 allowed = std::min({remaining, Chunk, Buffered - m_socket->bytesToWrite()});
    if (m_bytesPerSecond > 0)
        allowed = std::min(allowed, m_bytesPerSecond * m_clock.elapsed() / 1000 - m_sent);
    if (allowed <= 0)
        return;
    const QByteArray bytes = m_file->read(allowed);
    // An empty read before the length is reached means the file is shorter than announced, so the
    // connection is cut.
    if (bytes.isEmpty() || m_socket->write(bytes) != bytes.size())
        return cut();
    m_sent += bytes.size();
}

void FileBody::cut()
{
    m_socket->abort();
    deleteLater();
}
