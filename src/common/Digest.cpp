#include "Digest.h"

#include <QCryptographicHash>

#include <openssl/evp.h>

QString Md5Hex(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

// A context that failed to start digests nothing and gives an empty result,
// which matches no hash.
struct Sha256::Context
{
    Context() : digest(EVP_MD_CTX_new())
    {
        if (digest && EVP_DigestInit_ex(digest, EVP_sha256(), nullptr) != 1) {
            EVP_MD_CTX_free(digest);
            digest = nullptr;
        }
    }
    ~Context() { EVP_MD_CTX_free(digest); }
    EVP_MD_CTX* digest;
};

Sha256::Sha256() : m_context(std::make_unique<Context>()) {}

Sha256::~Sha256() = default;

void Sha256::addData(QByteArrayView bytes)
{
    if (m_context->digest &&
        EVP_DigestUpdate(m_context->digest, bytes.data(), static_cast<size_t>(bytes.size())) != 1) {
        EVP_MD_CTX_free(m_context->digest);
        m_context->digest = nullptr;
    }
}

QByteArray Sha256::hexResult()
{
    unsigned char value[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!m_context->digest || EVP_DigestFinal_ex(m_context->digest, value, &length) != 1)
        return {};
    return QByteArray(reinterpret_cast<const char*>(value), static_cast<qsizetype>(length)).toHex();
}
