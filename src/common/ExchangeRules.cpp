#include "ExchangeRules.h"

ExchangeCheck CheckExchange(const QString& amountText, int32_t score)
{
    bool ok = false;
    int32_t amount = amountText.trimmed().toInt(&ok, 10);
    if (!ok)
        amount = 0;
    if (amount < 0)
        return ExchangeCheck::Negative;
    if (amount > score)
        return ExchangeCheck::AboveScore;
    return amount >= ExchangeMinimum ? ExchangeCheck::Ok : ExchangeCheck::TooSmall;
}

QString ExchangeRefusalText(ExchangeCheck check)
{
    switch (check) {
    case ExchangeCheck::Negative:
        return QStringLiteral("兑换的礼品价值不能小于0！");
    case ExchangeCheck::AboveScore:
        return QStringLiteral("兑换的积分不能超过现有礼品积分！");
    case ExchangeCheck::TooSmall:
        return QStringLiteral("积分大于1000才能兑换！");
    case ExchangeCheck::Ok:
        break;
    }
    return {};
}

QString ExchangeRefusalCaption(ExchangeCheck check)
{
    return check == ExchangeCheck::TooSmall ? QStringLiteral("注意") : QStringLiteral("兑换错误");
}

int32_t ExchangeGold(int32_t amount)
{
    return amount / 2;
}

int32_t ExchangeScoreCost(int32_t amount)
{
    return ExchangeGold(amount) * 2;
}
