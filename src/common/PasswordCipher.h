#pragma once

// The cipher of remembered passwords: AES-128-ECB under a key text padded
// with zero bytes to 16 bytes (longer texts cut to 16). The stored form is
// upper-case hex of: the plain length as an 8-byte little-endian integer,
// then the cipher blocks, the last plain block filled with zero bytes.

#include <QByteArray>
#include <QString>

namespace PasswordCipher {

QString encipher(const QByteArray& plain, const QByteArray& keyText);

// Reverses encipher and trims zero bytes and spaces at both ends. Text that
// is not such a value (odd length, non-hex, partial block) gives empty bytes.
QByteArray decipher(const QString& stored, const QByteArray& keyText);

} // namespace PasswordCipher
