#include "Digest.h"
#include "PasswordCipher.h"

#include <gtest/gtest.h>

namespace {

TEST(Md5Hex, MatchesRfc1321Vectors)
{
    const std::pair<const char*, const char*> vectors[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& [input, digest] : vectors)
        EXPECT_EQ(Md5Hex(QByteArray(input)), QString::fromLatin1(digest)) << input;
}

// Expected values enciphered independently with the openssl command line tool.
TEST(Sha256, MatchesFips180VectorsInAnyPieces)
{
    struct Case
    {
        QByteArray input;
        const char* digest;
    };
    const Case cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {QByteArray(1000000, 'a'),
         "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const Case& c : cases) {
        for (const qsizetype piece : {qsizetype(1), qsizetype(7), qsizetype(65536)}) {
            Sha256 hash;
            for (qsizetype at = 0; at < c.input.size(); at += piece)
                hash.addData(
                    QByteArrayView(c.input.constData() + at, std::min(piece, c.input.size() - at)));
            EXPECT_EQ(hash.hexResult(), QByteArray(c.digest)) << c.input.size() << "/" << piece;
        }
    }
}

TEST(PasswordCipher, StoresLengthThenUpperCaseBlocks)
{
    EXPECT_EQ(PasswordCipher::encipher("abc123", "vjx"),
              QStringLiteral("0600000000000000FAFEF534DF149C0D1A45147C846CABD6"));
    // A key text longer than 16 characters is cut to 16; 19 bytes take two blocks.
    EXPECT_EQ(PasswordCipher::encipher("0123456789abcdefXYZ", "key-text-longer-than-16"),
              QStringLiteral("1300000000000000"
                             "1B86847A528D06F56E2FD71F199937BA0FFB3586E82323AB6B16E3E40608B7F9"));
}

TEST(PasswordCipher, ReadsBackTrimmed)
{
    EXPECT_EQ(PasswordCipher::decipher(
                  QStringLiteral("0600000000000000FAFEF534DF149C0D1A45147C846CABD6"), "vjx"),
              QByteArray("abc123"));
    for (const QByteArray& plain : {QByteArray("p"), QByteArray("exactly16bytes!!"),
                                    QByteArray("\xC3\xDC\xC2\xEB"
                                               "gbk"),
                                    QByteArray(40, 'z')}) {
        EXPECT_EQ(PasswordCipher::decipher(PasswordCipher::encipher(plain, "vjx"), "vjx"), plain);
    }
    // Spaces and zero bytes at either end are trimmed, inner spaces kept.
    EXPECT_EQ(PasswordCipher::decipher(PasswordCipher::encipher("  pass word  ", "k"), "k"),
              QByteArray("pass word"));
    EXPECT_EQ(PasswordCipher::decipher(PasswordCipher::encipher("", "vjx"), "vjx"), QByteArray());
}

TEST(PasswordCipher, MalformedValuesGiveNothing)
{
    for (const char* bad : {"", "0600", "0600000000000000FAFE", "06000000000000ZZFAFEF534DF149C0D",
                            "0600000000000000FAFEF534DF149C0D1A45147C846CABD"}) {
        EXPECT_TRUE(PasswordCipher::decipher(QString::fromLatin1(bad), "vjx").isEmpty()) << bad;
    }
}

} // namespace
