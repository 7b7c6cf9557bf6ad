#pragma once

// The rows of the two lists of "我的礼物": what was received (with the gold
// or score earned) and what was sent (with the gold spent), each followed by
// a "总计" row when its sums are above 0.

#include "TGiftStatistic.h"

#include <QList>
#include <QStringList>

using GiftReportRows = QList<QStringList>;

// Name, "sender(number)", count, gold earned, score earned. The earned
// amount is gold for gift kinds 3 and 5 and score for every other kind.
GiftReportRows ReceivedGiftRows(const TGiftStatistic& statistic);
// Name, "receiver(number)", count, gold spent (the cost without its sign).
GiftReportRows SentGiftRows(const TGiftStatistic& statistic);
