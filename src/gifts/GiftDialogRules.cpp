#include "GiftDialogRules.h"

#include "Vocabulary.h"

std::optional<int32_t> DecimalOf(const QString& text)
{
    bool ok = false;
    const int32_t number = text.trimmed().toInt(&ok, 10);
    return ok ? std::optional(number) : std::nullopt;
}

QStringList GiftDialogQuantityPresets()
{
    return {QStringLiteral("1"),    QStringLiteral("11"),   QStringLiteral("38"),
            QStringLiteral("99"),   QStringLiteral("438"),  QStringLiteral("520"),
            QStringLiteral("999"),  QStringLiteral("1314"), QStringLiteral("3344"),
            QStringLiteral("5151"), QStringLiteral("6666"), QStringLiteral("8888"),
            QStringLiteral("9999")};
}

QStringList GroupGiftQuantityPresets()
{
    return GiftDialogQuantityPresets() << QStringLiteral("99999") << QStringLiteral("999999");
}

int32_t SimpleGiftQuantity(const QString& boxText)
{
    const std::optional<int32_t> quantity = DecimalOf(boxText);
    return quantity && *quantity > 0 ? *quantity : 1;
}

QString GiftPriceHint(const GiftEntry& gift)
{
    return QStringLiteral("%1,价格:%2币").arg(gift.name, QString::number(gift.value));
}

QString ChequeReceiverText(int32_t uid, const QString& nickName)
{
    return QStringLiteral("(%1)%2").arg(QString::number(uid), nickName);
}

ChequeCheck CheckCheque(const QString& amountText, const QString& confirmationText,
                        int32_t receiver)
{
    const int32_t amount = DecimalOf(amountText).value_or(0);
    if (amount < ChequeMinAmount || amount > ChequeMaxAmount)
        return ChequeCheck::AmountOutOfRange;
    if (DecimalOf(confirmationText).value_or(0) != receiver)
        return ChequeCheck::WrongConfirmation;
    return ChequeCheck::Ok;
}

QString ChequeHint(ChequeCheck check)
{
    switch (check) {
    case ChequeCheck::AmountOutOfRange:
        return QStringLiteral("提示：支票金额只能是50到5000万");
    case ChequeCheck::WrongConfirmation:
        return QStringLiteral("提示：请重新输入确认ID");
    case ChequeCheck::Ok:
        break;
    }
    return {};
}

bool GroupGiftTicks(const GroupGiftUser& user, const GroupGiftFilters& filters)
{
    return filters.all || (filters.hosts && user.userLevel / 100 == 20) ||
           (filters.managers && user.userType >= 30) ||
           (filters.vipAbove && user.userLevel / 100 > 9 && user.userLevel != GuestLevel);
}

int64_t GroupGiftTotal(const QString& quantityText, int32_t price, int ticked)
{
    return int64_t(DecimalOf(quantityText).value_or(0)) * price * ticked;
}

QList<int32_t> GroupGiftSends(int64_t userMoney, int32_t price, const QString& quantityText,
                              const QList<int32_t>& ticked)
{
    const int32_t quantity = DecimalOf(quantityText).value_or(0);
    if (quantity <= 0)
        return {};
    const int64_t cost = int64_t(quantity) * price;
    QList<int32_t> sends;
    int64_t left = userMoney;
    for (const int32_t uid : ticked) {
        if (!sends.isEmpty() && left < cost)
            break;
        sends << uid;
        left -= cost;
    }
    return sends;
}
