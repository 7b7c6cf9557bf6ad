#include "PasswordCipher.h"

#include <openssl/evp.h>

#include <cctype>
#include <memory>

namespace {

constexpr int BlockSize = 16;
constexpr int LengthPrefix = 8;

QByteArray aesKey(const QByteArray& keyText)
{
    QByteArray key = keyText.left(BlockSize);
    key.append(BlockSize - key.size(), '\0');
    return key;
}

// One pass of AES-128-ECB without padding over whole blocks.
QByteArray runEcb(const QByteArray& input, const QByteArray& key, bool encrypt)
{
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                        &EVP_CIPHER_CTX_free);
    if (!ctx || EVP_CipherInit_ex(ctx.get(), EVP_aes_128_ecb(), nullptr,
                                  reinterpret_cast<const unsigned char*>(key.constData()), nullptr,
                                  encrypt ? 1 : 0) != 1)
        return {};
    EVP_CIPHER_CTX_set_padding(ctx.get(), 0);
    QByteArray output(input.size() + BlockSize, '\0');
    int written = 0;
    int tail = 0;
    auto* out = reinterpret_cast<unsigned char*>(output.data());
    if (EVP_CipherUpdate(ctx.get(), out, &written,
                         reinterpret_cast<const unsigned char*>(input.constData()),
                         static_cast<int>(input.size())) != 1 ||
        EVP_CipherFinal_ex(ctx.get(), out + written, &tail) != 1)
        return {};
    output.truncate(written + tail);
    return output;
}

QByteArray trimmed(const QByteArray& bytes)
{
    qsizetype begin = 0;
    qsizetype end = bytes.size();
    auto blank = [](char c) { return c == '\0' || c == ' '; };
    while (begin < end && blank(bytes[begin]))
        ++begin;
    while (end > begin && blank(bytes[end - 1]))
        --end;
    return bytes.mid(begin, end - begin);
}

} // namespace

namespace PasswordCipher {

QString encipher(const QByteArray& plain, const QByteArray& keyText)
{
    QByteArray padded = plain;
    if (padded.size() % BlockSize)
        padded.append(BlockSize - padded.size() % BlockSize, '\0');
    QByteArray value(LengthPrefix, '\0');
    quint64 length = static_cast<quint64>(plain.size());
    for (int i = 0; i < LengthPrefix; ++i, length >>= 8)
        value[i] = static_cast<char>(length & 0xFF);
    value += runEcb(padded, aesKey(keyText), true);
    return QString::fromLatin1(value.toHex().toUpper());
}

QByteArray decipher(const QString& stored, const QByteArray& keyText)
{
    const QByteArray hex = stored.trimmed().toLatin1();
    if (hex.size() % 2)
        return {};
    for (char c : hex) {
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return {};
    }
    const QByteArray value = QByteArray::fromHex(hex);
    if (value.size() < LengthPrefix || (value.size() - LengthPrefix) % BlockSize)
        return {};
    return trimmed(runEcb(value.mid(LengthPrefix), aesKey(keyText), false));
}

} // namespace PasswordCipher
