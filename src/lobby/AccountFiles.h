#pragma once

// The client's local account files under the application directory:
// "Users/<account>/Config.dat" per account, "lastlogin.dat", and the
// remembered password and font texts they hold. Account texts become folder
// names only when safe: no separators, no "." or "..", no control
// characters, at most MaxFolderBytes GBK bytes; any other text gets no
// folder, so nothing is read or written for it.

#include "ChatFont.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace AccountFiles {

constexpr int MaxFolderBytes = 64;
inline const QString DefaultFont = QStringLiteral("宋体,9,0,0,0,0");

// The folder name for an account text (trimmed), or nullopt when unsafe.
std::optional<QString> folderName(const QString& accountText);
// "Users/<name>/Config.dat" under the application directory; empty when unsafe.
QString configPath(const QString& accountText);

// The accounts offered at login: folders under "Users/" with a Config.dat
// whose "user"/"type" is not "guest", in directory order. Creates "Users".
QStringList listAccounts();

QString lastLogin();
void setLastLogin(const QString& accountText);

struct AccountSettings
{
    bool rememberPassword = false;
    QString password; // deciphered
    FontTexts fonts;  // by FontSlot
};

// The settings of an account; nullopt when it has no Config.dat.
std::optional<AccountSettings> load(const QString& accountText, const QByteArray& keyText);

// DefaultFont in every slot: the fonts of an account new to this computer.
FontTexts defaultFonts();
// The fonts of the account chosen at login, for the whole program.
FontTexts& currentFonts();

// The key text of remembered passwords: "PasswordKey" of deploy.ini's [Keys], default "vjx".
QByteArray passwordKeyText();

// After a successful login: creates the folder with its first Config.dat
// when missing, marks a guest account, stores or forgets the password.
void saveAfterLogin(const QString& accountText, bool guest, bool rememberPassword,
                    const QString& password, const QByteArray& keyText);

} // namespace AccountFiles
