#include "ConstUtils.h"

#include "AppPaths.h"
#include "DayLog.h"
#include "Gbk.h"
#include "IniFile.h"

#include <QUrl>

#include <openssl/bn.h>

#include <memory>

namespace {

using BigNum = std::unique_ptr<BIGNUM, decltype(&BN_clear_free)>;

BigNum hexNumber(const QString& hex)
{
    BIGNUM* number = nullptr;
    const QByteArray digits = hex.trimmed().toLatin1();
    if (digits.isEmpty() || BN_hex2bn(&number, digits.constData()) != digits.size()) {
        BN_clear_free(number);
        number = nullptr;
    }
    return BigNum(number, &BN_clear_free);
}

struct ConstSignature
{
    const char* kinds;
    bool address;
};

ConstSignature signatureOf(unsigned index)
{
    switch (index) {
    case DeployConst::HallStartPage:
        return {"ss", true};
    case DeployConst::RegisterPage:
        return {"dd", true};
    case DeployConst::WelcomeText:
        return {"d", false};
    case DeployConst::RoomSearchPage:
        return {"sss", true};
    default:
        return {"", true};
    }
}

} // namespace

int HexToInt(const QString& text)
{
    quint32 value = 0;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        int digit;
        if (u >= '0' && u <= '9')
            digit = u - '0';
        else if (u >= 'A' && u <= 'F')
            digit = u - 'A' + 10;
        else if (u >= 'a' && u <= 'f')
            digit = u - 'a' + 10;
        else
            throw HexError();
        value = (value << 4) | static_cast<quint32>(digit);
    }
    return static_cast<int>(value);
}

QByteArray DecipherConstBlocks(const QString& hex, const QString& modulusHex,
                               const QString& exponentHex)
{
    QByteArray cipher;
    cipher.reserve(hex.size() / 2);
    for (qsizetype i = 0; i + 1 < hex.size(); i += 2)
        cipher.append(static_cast<char>(HexToInt(hex.mid(i, 2))));
    if (hex.size() % 2)
        throw HexError();

    const BigNum n = hexNumber(modulusHex);
    const BigNum d = hexNumber(exponentHex);
    if (!n || !d || BN_is_zero(n.get()))
        return {};
    const int block = BN_num_bytes(n.get());
    if (block < 2 || cipher.isEmpty() || cipher.size() % block)
        return {};

    std::unique_ptr<BN_CTX, decltype(&BN_CTX_free)> ctx(BN_CTX_new(), &BN_CTX_free);
    BigNum c(BN_new(), &BN_clear_free);
    BigNum m(BN_new(), &BN_clear_free);
    QByteArray plain;
    QByteArray chunk(block - 1, '\0');
    for (qsizetype at = 0; at < cipher.size(); at += block) {
        BN_bin2bn(reinterpret_cast<const unsigned char*>(cipher.constData() + at), block, c.get());
        if (BN_mod_exp(m.get(), c.get(), d.get(), n.get(), ctx.get()) != 1 ||
            BN_bn2binpad(m.get(), reinterpret_cast<unsigned char*>(chunk.data()), block - 1) < 0)
            return {};
        plain += chunk;
    }
    while (!plain.isEmpty() && plain.endsWith('\0'))
        plain.chop(1);
    return plain;
}

QString ReadConstText(const IniFile& deploy, unsigned index)
{
    if (index > 15)
        return {};
    const QString value = deploy.readString(QStringLiteral("Const"), QString::number(index));
    if (!value.startsWith(QLatin1String("hex:"), Qt::CaseInsensitive))
        return value;
    const QByteArray plain =
        DecipherConstBlocks(value.mid(4).trimmed(), deploy.readString("Keys", "RsaN"),
                            deploy.readString("Keys", "RsaD"));
    return Gbk::decode(plain);
}

QString GetConstText(unsigned index)
{
    if (index > 15)
        return {};
    const IniFile deploy(AppPaths::appPath(QStringLiteral("deploy.ini")));
    return ReadConstText(deploy, index);
}

std::optional<QString> FillPlaceholders(const QString& pattern, const QString& kinds,
                                        const QVariantList& args, bool encodeTexts)
{
    if (args.size() != kinds.size())
        return std::nullopt;
    QString result;
    qsizetype used = 0;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c != '%') {
            result += c;
            continue;
        }
        const QChar conversion = i + 1 < pattern.size() ? pattern[i + 1] : QChar();
        ++i;
        if (conversion == '%') {
            result += '%';
        } else if ((conversion == 's' || conversion == 'd') && used < kinds.size() &&
                   kinds[used] == conversion) {
            const QVariant& arg = args[used++];
            if (conversion == 'd') {
                result += QString::number(arg.toLongLong());
            } else if (encodeTexts) {
                result += QString::fromLatin1(QUrl::toPercentEncoding(arg.toString()));
            } else {
                result += arg.toString();
            }
        } else {
            return std::nullopt;
        }
    }
    if (used != kinds.size())
        return std::nullopt;
    return result;
}

QString FormatConst(unsigned index, const QVariantList& args)
{
    const ConstSignature signature = signatureOf(index);
    const QString pattern = GetConstText(index);
    const auto filled =
        FillPlaceholders(pattern, QString::fromLatin1(signature.kinds), args, signature.address);
    if (!filled) {
        WriteLog(QStringLiteral("deployment constant %1 does not match its arguments").arg(index));
        return {};
    }
    return *filled;
}
