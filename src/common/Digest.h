#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <memory>

// MD5 of the bytes as 32 lower-case hexadecimal digits: the password digest
// sent to the lobby, the room and the web pages.
QString Md5Hex(const QByteArray& bytes);

// SHA-256 over data given piece by piece, as a download arrives; the
// system's crypto library does it, several times faster than a portable
// implementation on processors with SHA instructions.
class Sha256
{
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void addData(QByteArrayView bytes);
    // 64 lower-case hexadecimal digits of everything added.
    QByteArray hexResult();

private:
    struct Context;
    std::unique_ptr<Context> m_context;
};
