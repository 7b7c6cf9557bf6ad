/*
 * Holds the gift checks that the catalogue does not cover: what a gift message may contain, the
 * cheque range, the lucky-gift draw, and the filter that picks the seals on sale from the
 * catalogue.
 */
#include "GiftRules.h"

#include "DayLog.h"
#include "Gbk.h"

#include <algorithm>

QString GiftMessageRefusal(const QString& message, const GiftEntry& gift, bool world)
{
    const QString text = message.trimmed();
    if (text.isEmpty())
        return {};
    // Apart from world gifts, only a group-5 gift of the message kind may carry a message.
    if (!world && !(gift.groupId == 5 && gift.giftType == GiftKindMessage))
        return QStringLiteral("该礼物不能附带赠言。");
    if (std::any_of(text.cbegin(), text.cend(),
                    [](QChar c) { return c.category() == QChar::Other_Control; }))
        return QStringLiteral("赠言含有不允许的字符。");
    // The limit counts GBK bytes, so 20 two-byte characters fill the 40 bytes.
    if (Gbk::byteLength(text) > GiftMessageMaxBytes)
        return QStringLiteral("赠言不能超过20个字！");
    return {};
}

bool ChequeAmountAllowed(int32_t amount)
{
    return amount >= 50 && amount <= 5000;
}

LuckyDraw::LuckyDraw()
{
    std::random_device entropy;
    // Eight entropy words are fed through seed_seq to fill the 64-bit generator's state.
    std::seed_seq seed{entropy(), entropy(), entropy(), entropy(),
                       entropy(), entropy(), entropy(), entropy()};
    m_random.seed(seed);
}

int LuckyDraw::multipleAt(int outcome)
{
    const struct
    {
        int chances;
        int multiple;
    } table[] = {{1, 500}, {5, 100}, {10, 50}, {50, 10}, {100, 5}};
    // The chances are cumulative: 0 wins 500×, 1–5 win 100×, 6–15 win 50×, 16–65 win 10×, 66–165
    // win 5×, and 166 and above win 0.
    for (const auto& line : table) {
        if (outcome < line.chances)
            return line.multiple;
        outcome -= line.chances;
    }
    return 0;
}

int LuckyDraw::draw()
{
    return multipleAt(std::uniform_int_distribution<int>(0, Outcomes - 1)(m_random));
}

QHash<int32_t, TSealItem> SealsOnSale(const SealCatalogue& catalogue, const QString& path)
{
    QHash<int32_t, TSealItem> onSale;
    for (const TSealItem& seal : catalogue.items()) {
        // A key of 0 or less would be told as no seal at all.
        if (seal.Key <= 0 || seal.Value < 0 || seal.Time <= 0) {
            WriteLog(QStringLiteral("Seal catalogue %1: seal %2 skipped, price %3, time %4")
                         .arg(path)
                         .arg(seal.Key)
                         .arg(seal.Value)
                         .arg(seal.Time));
            continue;
        }
        // Only the entry that find returns for its key goes on sale, so a later duplicate key is
        // passed over.
        if (catalogue.find(seal.Key) == &seal)
            onSale.insert(seal.Key, seal);
    }
    return onSale;
}
