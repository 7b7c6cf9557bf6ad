/*
 * make draws a 16-byte random salt, runs PBKDF2-HMAC-SHA256 over the digest's Latin-1 bytes, and
 * writes the four '$'-separated fields. check splits those fields back out, recomputes the hash
 * with the stored salt and count, and compares the two.
 */
#include "PasswordVerifier.h"

#include <QStringList>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace {

constexpr int SaltBytes = 16;
constexpr int HashBytes = 32;
const QString Scheme = QStringLiteral("pbkdf2-sha256");

QByteArray derive(const QByteArray& digest, const QByteArray& salt, int iterations)
{
    // The output is 32 bytes. If OpenSSL fails, the result is empty, and check's size test then
    // refuses it.
    QByteArray hash(HashBytes, '\0');
    if (PKCS5_PBKDF2_HMAC(digest.constData(), static_cast<int>(digest.size()),
                          reinterpret_cast<const unsigned char*>(salt.constData()),
                          static_cast<int>(salt.size()), iterations, EVP_sha256(), HashBytes,
                          reinterpret_cast<unsigned char*>(hash.data())) != 1)
        return {};
    return hash;
}

} // namespace

namespace PasswordVerifier {

QString make(const QString& digest, int iterations)
{
    QByteArray salt(SaltBytes, '\0');
    RAND_bytes(reinterpret_cast<unsigned char*>(salt.data()), SaltBytes);
    // A count below 1 is stored as 1 (0 becomes 1), matching check's refusal of any count under 1.
    iterations = qMax(1, iterations);
    const QByteArray hash = derive(digest.toLatin1(), salt, iterations);
    return QStringLiteral("%1$%2$%3$%4")
        .arg(Scheme)
        .arg(iterations)
        .arg(QString::fromLatin1(salt.toHex()), QString::fromLatin1(hash.toHex()));
}

bool check(const QString& verifier, const QString& digest)
{
    const QStringList parts = verifier.split('$');
    if (parts.size() != 4 || parts[0] != Scheme)
        return false;
    bool ok = false;
    const int iterations = parts[1].toInt(&ok);
    if (!ok || iterations < 1)
        return false;
    // A salt or hash field that decodes to something other than 32 bytes fails the size test
    // below.
    const QByteArray salt = QByteArray::fromHex(parts[2].toLatin1());
    const QByteArray expected = QByteArray::fromHex(parts[3].toLatin1());
    const QByteArray actual = derive(digest.toLatin1(), salt, iterations);
    // CRYPTO_memcmp takes the same time wherever the bytes differ. It runs only after both sizes
    // are confirmed to be 32.
    return expected.size() == HashBytes && actual.size() == HashBytes &&
           CRYPTO_memcmp(expected.constData(), actual.constData(), HashBytes) == 0;
}

} // namespace PasswordVerifier
