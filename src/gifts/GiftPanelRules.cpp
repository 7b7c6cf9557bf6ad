#include "GiftPanelRules.h"

#include "Gbk.h"

QStringList GiftQuantityPresets()
{
    return {QStringLiteral("1"),
            QStringLiteral("11"),
            QStringLiteral("38"),
            QStringLiteral("99"),
            QStringLiteral("438"),
            QStringLiteral("520(我爱你)"),
            QStringLiteral("666(丘比特之箭)"),
            QStringLiteral("888(笑脸)"),
            QStringLiteral("920(就爱你)"),
            QStringLiteral("999(比翼双飞)"),
            QStringLiteral("1314(一生一世)"),
            QStringLiteral("3344"),
            QStringLiteral("5151"),
            QStringLiteral("6666"),
            QStringLiteral("8888"),
            QStringLiteral("9999"),
            QStringLiteral("99999"),
            QStringLiteral("999999")};
}

int32_t GiftQuantity(const QString& boxText)
{
    const qsizetype bracket = boxText.indexOf(u'(');
    const QString number = (bracket < 0 ? boxText : boxText.left(bracket)).trimmed();
    bool ok = false;
    const int32_t quantity = number.toInt(&ok, 10);
    return ok ? quantity : 1;
}

bool QuantityKeyPasses(const QString& keyText)
{
    const bool types = !keyText.isEmpty() && keyText[0].isPrint();
    return !types || keyText == QLatin1String(" ") ||
           (keyText.size() == 1 && keyText[0] >= u'0' && keyText[0] <= u'9');
}

QString GiftCaption(const GiftEntry& gift)
{
    return Gbk::cutToBytes(gift.name, 6);
}

QString GiftHint(const GiftEntry& gift)
{
    QString hint =
        gift.value != 0 ? QStringLiteral("%1,价格:%2币").arg(gift.name).arg(gift.value) : gift.name;
    if (gift.giftType == GiftKindLucky)
        hint += QStringLiteral(",送出有机会获赠最高500倍金币");
    return hint;
}

QStringList GiftTabCaptions()
{
    return {QStringLiteral("浪漫"), QStringLiteral("祝福"), QStringLiteral("趣味"),
            QStringLiteral("货币"), QStringLiteral("豪华"), QStringLiteral("幸运")};
}
