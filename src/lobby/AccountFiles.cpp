/*
 * Reads and writes the per-account Config.dat files and lastlogin.dat through IniFile. Every
 * account path goes through folderName, so configPath, listAccounts, load and saveAfterLogin all
 * treat an unsafe text as having no file. Passwords are GBK-encoded and enciphered with the key
 * text when saved, then deciphered and GBK-decoded when loaded, so both sides need the same key
 * text, which passwordKeyText reads from deploy.ini.
 */
#include "AccountFiles.h"

#include "AppPaths.h"
#include "Gbk.h"
#include "IniFile.h"
#include "PasswordCipher.h"

#include <QDir>
#include <QFileInfo>

namespace AccountFiles {

namespace {

QString lastLoginPath()
{
    return AppPaths::appPath(QStringLiteral("lastlogin.dat"));
}

} // namespace

std::optional<QString> folderName(const QString& accountText)
{
    // Trimming first means " bob " and "bob" share one folder.
    const QString name = accountText.trimmed();
    // Length is counted in GBK bytes, not characters; e.g. 40 Chinese characters take 80 bytes and
    // exceed the limit of 64.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") ||
        name.contains('/') || name.contains('\\') || Gbk::byteLength(name) > MaxFolderBytes)
        return std::nullopt;
    for (QChar c : name) {
        // Control and format characters, such as a tab or a zero-width mark, are refused anywhere
        // in the name.
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            return std::nullopt;
    }
    return name;
}

QString configPath(const QString& accountText)
{
    const auto name = folderName(accountText);
    if (!name)
        return {};
    return AppPaths::appPath(QStringLiteral("Users/%1/Config.dat").arg(*name));
}

QStringList listAccounts()
{
    const QString users = AppPaths::appPath(QStringLiteral("Users"));
    // The folder is created so the listing works on a first run; entries come unsorted, in the
    // file system's order.
    QDir().mkpath(users);
    QStringList accounts;
    const QStringList entries =
        QDir(users).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QString& entry : entries) {
        const QString config = configPath(entry); // empty for a name that is not safe
        if (config.isEmpty() || !QFileInfo::exists(config))
            continue;
        // An account with no type key reads "0" and is offered; only the exact text "guest" hides
        // it.
        if (IniFile(config).readString("user", "type", "0") == QLatin1String("guest"))
            continue;
        accounts << entry;
    }
    return accounts;
}

QString lastLogin()
{
    return IniFile(lastLoginPath()).readString("lastuser", "userid");
}

void setLastLogin(const QString& accountText)
{
    const QString account = accountText.trimmed();
    // A blank text never replaces the last login.
    if (!account.isEmpty())
        IniFile(lastLoginPath()).writeString("lastuser", "userid", account);
}

std::optional<AccountSettings> load(const QString& accountText, const QByteArray& keyText)
{
    const QString path = configPath(accountText);
    if (path.isEmpty() || !QFileInfo::exists(path))
        return std::nullopt;
    const IniFile ini(path);
    AccountSettings settings;
    // The password is read only when isp is "1" and path is non-empty; otherwise it stays empty
    // and rememberPassword stays false.
    if (ini.readString("user", "isp", "0") == QLatin1String("1")) {
        const QString stored = ini.readString("user", "path");
        if (!stored.isEmpty()) {
            settings.rememberPassword = true;
            settings.password = Gbk::decode(PasswordCipher::decipher(stored, keyText));
        }
    }
    for (size_t i = 0; i < FontSlotCount; ++i)
        settings.fonts[i] = ini.readString("Font", FontKey(FontSlot(i)), DefaultFont);
    return settings;
}

FontTexts defaultFonts()
{
    return {DefaultFont, DefaultFont, DefaultFont, DefaultFont};
}

FontTexts& currentFonts()
{
    // One copy for the whole program, starting from the defaults on first use; callers change it
    // through the returned reference.
    static FontTexts fonts = defaultFonts();
    return fonts;
}

QByteArray passwordKeyText()
{
    return Gbk::encode(IniFile(AppPaths::appPath(QStringLiteral("deploy.ini")))
                           .readString("Keys", "PasswordKey", QStringLiteral("vjx")));
}

void saveAfterLogin(const QString& accountText, bool guest, bool rememberPassword,
                    const QString& password, const QByteArray& keyText)
{
    setLastLogin(accountText);
    const QString path = configPath(accountText);
    if (path.isEmpty())
        return;
    IniFile ini(path);
    // A missing folder means the account is new on this computer: the folder is made and seeded
    // with an empty password and three default fonts under "font".
    if (!QFileInfo::exists(QFileInfo(path).absolutePath())) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        ini.writeString("user", "path", QString());
        for (const char* key : {"roomfont", "labafont", "notifyfont"})
            ini.writeString("font", QString::fromLatin1(key), DefaultFont);
    }
    // If Config.dat still does not exist, nothing more is stored for this login.
    if (!QFileInfo::exists(path))
        return;
    // The guest mark is only ever set here, never cleared.
    if (guest)
        ini.writeString("user", "type", QStringLiteral("guest"));
    if (rememberPassword) {
        // Stored enciphered under "path" with "isp" set to "1", the pair that load checks.
        ini.writeString("user", "path", PasswordCipher::encipher(Gbk::encode(password), keyText));
        ini.writeString("user", "isp", QStringLiteral("1"));
    } else {
        ini.writeString("user", "path", QString());
        ini.writeString("user", "isp", QStringLiteral("0"));
    }
}

} // namespace AccountFiles
