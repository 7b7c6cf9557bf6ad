#include "GiftReport.h"

#include <cstdlib>

namespace {

QString peer(const TGiftStatItem& item)
{
    return QStringLiteral("%1(%2)").arg(item.PeerNick, QString::number(item.PeerID));
}

const QString Total = QStringLiteral("总计");

} // namespace

GiftReportRows ReceivedGiftRows(const TGiftStatistic& statistic)
{
    GiftReportRows rows;
    qint64 gold = 0;
    qint64 score = 0;
    for (int i = 0; i < statistic.ItemCount(true); ++i) {
        const TGiftStatItem& item = *statistic.GetItem(i, true);
        const bool inGold = item.GiftType == 3 || item.GiftType == 5;
        (inGold ? gold : score) += item.Earned;
        rows << QStringList{item.GiftName, peer(item), QString::number(item.Count),
                            QString::number(inGold ? item.Earned : 0),
                            QString::number(inGold ? 0 : item.Earned)};
    }
    if (gold > 0 || score > 0)
        rows << QStringList{Total, {}, {}, QString::number(gold), QString::number(score)};
    return rows;
}

GiftReportRows SentGiftRows(const TGiftStatistic& statistic)
{
    GiftReportRows rows;
    qint64 cost = 0;
    for (int i = 0; i < statistic.ItemCount(false); ++i) {
        const TGiftStatItem& item = *statistic.GetItem(i, false);
        const qint64 spent = std::llabs(static_cast<long long>(item.Cost));
        cost += spent;
        rows << QStringList{item.GiftName, peer(item), QString::number(item.Count),
                            QString::number(spent)};
    }
    if (cost > 0)
        rows << QStringList{Total, {}, {}, QString::number(cost)};
    return rows;
}
