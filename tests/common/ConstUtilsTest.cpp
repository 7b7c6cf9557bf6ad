#include "ConstUtils.h"
#include "Gbk.h"
#include "IniFile.h"
#include "TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>
#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>

#include <memory>

namespace {

TEST(HexToInt, ReadsDigitsOfEitherCase)
{
    EXPECT_EQ(HexToInt(QStringLiteral("1f")), 31);
    EXPECT_EQ(HexToInt(QStringLiteral("1F")), 31);
    EXPECT_EQ(HexToInt(QString()), 0);
    EXPECT_EQ(HexToInt(QStringLiteral("7FFFFFFF")), 0x7FFFFFFF);
    EXPECT_EQ(HexToInt(QStringLiteral("FFFFFFFF")), -1);
}

TEST(HexToInt, RejectsOtherCharacters)
{
    for (const char* bad : {"1g", "0x1F", "-1", " 1", "1 "}) {
        try {
            HexToInt(QString::fromLatin1(bad));
            ADD_FAILURE() << bad << " was accepted";
        } catch (const HexError& error) {
            EXPECT_STREQ(error.what(), "Error: not a Hex String");
        }
    }
}

// A 512-bit key made for the test, and the enciphering a deployer would do:
// 63 bytes of text per block, each raised to the public exponent.
class RsaConstants : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EVP_PKEY* key = EVP_RSA_gen(512);
        ASSERT_NE(key, nullptr);
        BIGNUM* n = nullptr;
        BIGNUM* e = nullptr;
        BIGNUM* d = nullptr;
        ASSERT_EQ(EVP_PKEY_get_bn_param(key, OSSL_PKEY_PARAM_RSA_N, &n), 1);
        ASSERT_EQ(EVP_PKEY_get_bn_param(key, OSSL_PKEY_PARAM_RSA_E, &e), 1);
        ASSERT_EQ(EVP_PKEY_get_bn_param(key, OSSL_PKEY_PARAM_RSA_D, &d), 1);
        m_n.reset(n);
        m_e.reset(e);
        m_d.reset(d);
        EVP_PKEY_free(key);
    }

    static QString hexOf(const BIGNUM* number)
    {
        char* text = BN_bn2hex(number);
        const QString result = QString::fromLatin1(text);
        OPENSSL_free(text);
        return result;
    }

    QString encipher(const QByteArray& plain) const
    {
        std::unique_ptr<BN_CTX, decltype(&BN_CTX_free)> ctx(BN_CTX_new(), &BN_CTX_free);
        QByteArray out;
        for (qsizetype at = 0; at < plain.size(); at += 63) {
            QByteArray chunk = plain.mid(at, 63);
            chunk.append(63 - chunk.size(), '\0');
            BIGNUM* m =
                BN_bin2bn(reinterpret_cast<const unsigned char*>(chunk.constData()), 63, nullptr);
            BIGNUM* c = BN_new();
            BN_mod_exp(c, m, m_e.get(), m_n.get(), ctx.get());
            QByteArray block(64, '\0');
            BN_bn2binpad(c, reinterpret_cast<unsigned char*>(block.data()), 64);
            out += block;
            BN_free(m);
            BN_free(c);
        }
        return QString::fromLatin1(out.toHex().toUpper());
    }

    using Num = std::unique_ptr<BIGNUM, decltype(&BN_free)>;
    Num m_n{nullptr, &BN_free};
    Num m_e{nullptr, &BN_free};
    Num m_d{nullptr, &BN_free};
};

TEST_F(RsaConstants, DeciphersBlocksUnderTheDeploymentKey)
{
    const QString address =
        QStringLiteral("http://lobby.example.test/hall?UserID=%s&UserPass=%s&from=大厅首页") +
        QString(80, 'x'); // long enough for three blocks
    const QByteArray plain = Gbk::encode(address);
    ASSERT_GT(plain.size(), 126);

    const QString path = TestSupport::appDir() + "rsa-deploy.ini";
    QFile::remove(path);
    {
        IniFile deploy(path);
        deploy.writeString("Const", "3", "hex:" + encipher(plain));
        deploy.writeString("Const", "4", "http://plain.example.test/");
        deploy.writeString("Keys", "RsaN", hexOf(m_n.get()));
        deploy.writeString("Keys", "RsaD", hexOf(m_d.get()));
    }
    const IniFile deploy(path);
    EXPECT_EQ(ReadConstText(deploy, 3), address);
    EXPECT_EQ(ReadConstText(deploy, 4), QStringLiteral("http://plain.example.test/"));
    EXPECT_EQ(ReadConstText(deploy, 16), QString());
    EXPECT_EQ(ReadConstText(deploy, 5), QString());
}

TEST_F(RsaConstants, WrongOrMissingKeyGivesNoText)
{
    const QString cipher = encipher("http://x.test/");
    EXPECT_EQ(DecipherConstBlocks(cipher, hexOf(m_n.get()), hexOf(m_d.get())),
              QByteArray("http://x.test/"));
    EXPECT_TRUE(DecipherConstBlocks(cipher, QString(), QString()).isEmpty());
    EXPECT_TRUE(
        DecipherConstBlocks(cipher.left(126), hexOf(m_n.get()), hexOf(m_d.get())).isEmpty());
    EXPECT_NE(DecipherConstBlocks(cipher, hexOf(m_n.get()), hexOf(m_e.get())),
              QByteArray("http://x.test/"));
    EXPECT_THROW(DecipherConstBlocks("zz" + cipher, hexOf(m_n.get()), hexOf(m_d.get())), HexError);
}

TEST(GetConstText, ReadsTheInstallationsDeploymentFile)
{
    TestSupport::writeFile("deploy.ini",
                           "[Const]\r\n0=http://127.0.0.1:8080/\r\n"
                           "11=http://127.0.0.1:8080/search?key=%s&UserID=%s&UserPass=%s\r\n"
                           "9=\xBB\xB6\xD3\xAD%d\r\n6=http://h/r?mode=%s\r\n");
    EXPECT_EQ(GetConstText(0), QStringLiteral("http://127.0.0.1:8080/"));
    EXPECT_EQ(GetConstText(200), QString());
    EXPECT_EQ(FormatConst(11, {QStringLiteral("舞 厅&x"), QStringLiteral("10086"),
                               QStringLiteral("0123456789abcdef0123456789abcdef")}),
              QStringLiteral("http://127.0.0.1:8080/search?key=%E8%88%9E%20%E5%8E%85%26x"
                             "&UserID=10086&UserPass=0123456789abcdef0123456789abcdef"));
    EXPECT_EQ(FormatConst(9, {1002}), QStringLiteral("欢迎1002"));
    // The registration page takes two integers; a constant asking for a text is refused.
    EXPECT_EQ(FormatConst(6, {1, 0}), QString());
}

struct FillCase
{
    const char* pattern;
    const char* kinds;
    QVariantList args;
    bool encode;
    std::optional<QString> expected;
};

class Fill : public ::testing::TestWithParam<FillCase>
{
};

TEST_P(Fill, SubstitutesOnlyTheDeclaredPlaceholders)
{
    const FillCase& c = GetParam();
    EXPECT_EQ(FillPlaceholders(QString::fromUtf8(c.pattern), QString::fromLatin1(c.kinds), c.args,
                               c.encode),
              c.expected)
        << c.pattern;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Fill,
    ::testing::Values(
        FillCase{"a%sb%dc", "sd", {QStringLiteral("x"), 5}, false, QStringLiteral("axb5c")},
        FillCase{"100%% %d", "d", {7}, false, QStringLiteral("100% 7")},
        FillCase{"no args", "", {}, true, QStringLiteral("no args")},
        FillCase{"%s", "s", {QStringLiteral("a b/é")}, true, QStringLiteral("a%20b%2F%C3%A9")},
        FillCase{"%s", "s", {QStringLiteral("a b")}, false, QStringLiteral("a b")},
        FillCase{"%d", "s", {QStringLiteral("x")}, false, std::nullopt},   // kind differs
        FillCase{"%s%s", "s", {QStringLiteral("x")}, false, std::nullopt}, // too many
        FillCase{"%s", "ss", {QStringLiteral("x"), QStringLiteral("y")}, false, std::nullopt},
        FillCase{"%x", "", {}, false, std::nullopt}, // unknown sequence
        FillCase{"%n%s", "s", {QStringLiteral("x")}, false, std::nullopt},
        FillCase{"50%", "", {}, false, std::nullopt},   // dangling '%'
        FillCase{"%s", "s", {}, false, std::nullopt})); // argument missing

} // namespace
