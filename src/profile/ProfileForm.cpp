/*
 * Checks the profile boxes in a fixed order and returns either a refusal or the values to save;
 * the password boxes are checked only when the password is to change.
 */
#include "ProfileForm.h"

#include "Digest.h"
#include "Gbk.h"

#include <QRegularExpression>

namespace {

QString passwordDigest(const QString& password)
{
    return Md5Hex(Gbk::encode(password));
}

ProfileOutcome passwordError(const QString& text)
{
    // Password refusals set emptyPasswords, so the form clears all three boxes.
    return {text, QStringLiteral("密码修改错误"), true, {}, {}};
}

} // namespace

ProfileOutcome CheckProfile(const ProfileInput& input)
{
    static const QRegularExpression lineBreak(QStringLiteral("[\\r\\n]"));
    // Keeps only the first line, trimmed: "  Bob " followed by a line break and "x" gives "Bob".
    const QString nickName = input.nickName.trimmed().section(lineBreak, 0, 0).trimmed();
    if (nickName.isEmpty())
        return {QStringLiteral("昵称不能为空"), QStringLiteral("错误"), false, {}, {}};
    if (!input.changePassword)
        return {{}, {}, false, nickName, {}};
    if (passwordDigest(input.oldPassword) != input.storedDigest)
        return passwordError(QStringLiteral("您输入的旧密码不正确，请重新输入"));
    if (input.newPassword != input.confirmation)
        return passwordError(QStringLiteral("您两次输入的密码不一致，请重新输入。"));
    if (input.newPassword.trimmed().isEmpty())
        return passwordError(QStringLiteral("新密码不能为空，请重新输入。"));
    return {{}, {}, false, nickName, passwordDigest(input.newPassword)};
}
