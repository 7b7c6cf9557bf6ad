#include "Digest.h"

#include <QCryptographicHash>

#include <openssl/evp.h>

QString Md5Hex(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

struct Sha256::Context
{
    Context() : digest(EVP_MD_CTX_new()) { EVP_DigestInit_ex(digest, EVP_sha256(), nullptr); }
    ~Context() { EVP_MD_CTX_free(digest); }
    EVP_MD_CTX* digest;
};

Sha256::Sha256() : m_context(std::make_unique<Context>()) {}

Sha256::~Sha256() = default;

void Sha256::addData(QByteArrayView bytes)
{
    EVP_DigestUpdate(m_context->digest, bytes.data(), static_cast<size_t>(bytes.size()));
}

QByteArray Sha256::hexResult()
{
    unsigned char value[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(m_context->digest, value, &length);
    return QByteArray(reinterpret_cast<const char*>(value), static_cast<qsizetype>(length)).toHex();
}
