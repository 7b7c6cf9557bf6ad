#pragma once

// The sixteen deployment constants: web addresses and address formats of the
// platform's web services, read from "deploy.ini" in the application
// directory. A constant is plain text, or "hex:" followed by RSA blocks in hex
// (deciphered under the key in [Keys]), and is deciphered anew on every call.

#include <QString>
#include <QVariantList>

#include <optional>
#include <stdexcept>

class IniFile;

class HexError : public std::runtime_error
{
public:
    HexError() : std::runtime_error("Error: not a Hex String") {}
};

// Hexadecimal digits, most significant first, no prefix or sign; the empty
// text gives 0. Any other character raises HexError.
int HexToInt(const QString& text);

// The constant of that index; empty for an index above 15 or a missing entry.
QString GetConstText(unsigned index);

// GetConstText over a given deployment file.
QString ReadConstText(const IniFile& deploy, unsigned index);

// Deciphers "hex:" blocks: each block of the key's size is raised to the
// private exponent and gives that many bytes less one; the concatenation
// loses its trailing zero bytes. Empty when the key is missing or a block
// does not fit. Non-hex digits raise HexError.
QByteArray DecipherConstBlocks(const QString& hex, const QString& modulusHex,
                               const QString& exponentHex);

// Substitutes "%s" (texts) and "%d" (integers) by position and "%%" by "%".
// Fails when the placeholders differ from kinds ("s"/"d" per argument, in
// order) or any other '%' sequence appears. With encodeTexts, texts are
// percent-encoded as UTF-8 (for use inside an address).
std::optional<QString> FillPlaceholders(const QString& pattern, const QString& kinds,
                                        const QVariantList& args, bool encodeTexts);

// The constant of that index filled with args; each index has a fixed
// argument list, and a constant that does not match it gives the empty text
// (and a line in the day log) instead of acting as a format.
QString FormatConst(unsigned index, const QVariantList& args = {});

namespace DeployConst {
enum : unsigned
{
    HomePage = 0,
    HtPage = 2,
    HallStartPage = 3,
    RechargePage = 4,
    RegisterPage = 6,
    LoginBanner = 8,
    WelcomeText = 9,
    NavigationData = 10,
    RoomSearchPage = 11,
    UpdateAddress = 12,
    FindPassword = 13,
    ExchangePage = 14,
    HelpPage = 15,
};
} // namespace DeployConst
