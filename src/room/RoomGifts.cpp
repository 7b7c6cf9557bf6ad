/*
 * Stores the balances the engine reports and records the own user's gifts in the statistic,
 * emitting a signal after each change. Catalogue questions are answered from two pointers, and
 * either pointer may be null.
 */
#include "RoomGifts.h"

void RoomGifts::SetBalances(int32_t gold, int32_t score)
{
    m_gold = gold;
    m_score = score;
    emit balancesChanged(gold, score);
}

void RoomGifts::Gift(const GiftEvent& gift, int32_t ownId)
{
    // Only the user's own gifts count, sent or received.
    if (gift.sender != ownId && gift.receiver != ownId)
        return;
    // A gift from oneself to oneself counts as sent, under the own id as the peer.
    const bool sent = gift.sender == ownId;
    TGiftStatItem item;
    item.PeerID = sent ? gift.receiver : gift.sender;
    item.setPeerNick(sent ? gift.receiverNick : gift.senderNick);
    item.GiftID = gift.gift;
    item.GiftType = gift.kind;
    item.setGiftName(gift.giftName);
    item.Count = gift.quantity;
    item.Cost = gift.cost;
    item.Earned = gift.earned;
    // The second argument is true for a received gift.
    m_statistic.AddGift(item, !sent);
    emit statisticChanged();
}

bool RoomGifts::IsTopPriced(int32_t gift) const
{
    return (m_gifts && m_gifts->IsTopPriced(gift)) ||
           (m_worldGifts && m_worldGifts->IsTopPriced(gift));
}

const char* RoomGifts::GetGiftUnit(int32_t gift) const
{
    // The gift catalogue's word, else the world gifts', else "个".
    for (const TGiftInfoManager* catalogue : {m_gifts, m_worldGifts}) {
        const GiftEntry* entry = catalogue ? catalogue->catalogue().find(gift) : nullptr;
        // A unit equal to the default is skipped, so the world catalogue can still supply a
        // different word.
        if (entry && !entry->unitGbk.isEmpty() && entry->unitGbk != m_defaultUnit)
            return entry->unitGbk.constData();
    }
    return m_defaultUnit.constData();
}
