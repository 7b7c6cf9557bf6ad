#pragma once

#include <QByteArray>
#include <QString>

// MD5 of the bytes as 32 lower-case hexadecimal digits: the password digest
// sent to the lobby, the room and the web pages.
QString Md5Hex(const QByteArray& bytes);
