/*
 * Checks a nickname in a fixed order and returns the first refusal: empty, lost in GBK, over 30
 * GBK bytes, or containing a control character.
 */
#include "NicknameRules.h"

#include "Gbk.h"

QString NicknameProblem(const QString& nickName)
{
    if (nickName.isEmpty())
        return QStringLiteral("请输入昵称！");
    // A character GBK cannot hold comes back changed from the round trip.
    if (Gbk::decode(Gbk::encode(nickName)) != nickName)
        return QStringLiteral("昵称中含有无法使用的字符！");
    if (Gbk::byteLength(nickName) > 30)
        return QStringLiteral("昵称太长，最多30个字节！");
    for (const QChar c : nickName) {
        if (c.category() == QChar::Other_Control)
            return QStringLiteral("昵称中含有无法使用的字符！");
    }
    return {};
}
