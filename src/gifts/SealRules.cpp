#include "SealRules.h"

QStringList SealTabCaptions()
{
    return {QStringLiteral("鉴定"), QStringLiteral("称赞"), QStringLiteral("整蛊"),
            QStringLiteral("贵族"), QStringLiteral("专家鉴定")};
}

int SealTabOf(int sealType)
{
    return sealType >= 1 && sealType <= 5 ? sealType - 1 : -1;
}

QString SealHint(const TSealItem& seal)
{
    return QStringLiteral("%1(全区),价格:%2金币,时效: %3分钟")
        .arg(seal.Name, QString::number(seal.Value), QString::number(seal.Time));
}
