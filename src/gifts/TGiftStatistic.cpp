/*
 * Keeps two lists of gift lines, received and sent, and every call's flag picks one; AddGift
 * merges lines by gift and peer.
 */
#include "TGiftStatistic.h"

#include <algorithm>

void TGiftStatistic::AddGift(const TGiftStatItem& item, bool received)
{
    QList<TGiftStatItem>& lines = received ? m_received : m_sent;
    const auto line =
        std::find_if(lines.begin(), lines.end(), [&item](const TGiftStatItem& listed) {
            return listed.GiftID == item.GiftID && listed.PeerID == item.PeerID;
        });
    // First sighting of this gift and peer. Example: gift 3 with peer 10 added with counts 2 and
    // then 5 leaves one line of count 7.
    if (line == lines.end()) {
        lines.append(item);
        return;
    }
    line->Count += item.Count;
    line->Cost += item.Cost;
    line->Earned += item.Earned;
}

int TGiftStatistic::ItemCount(bool received) const
{
    return static_cast<int>((received ? m_received : m_sent).size());
}

const TGiftStatItem* TGiftStatistic::GetItem(int index, bool received) const
{
    const QList<TGiftStatItem>& lines = received ? m_received : m_sent;
    return index >= 0 && index < lines.size() ? &lines[index] : nullptr;
}
