#include "RoomGifts.h"

void RoomGifts::SetBalances(int32_t gold, int32_t score)
{
    m_gold = gold;
    m_score = score;
    emit balancesChanged(gold, score);
}

void RoomGifts::Gift(const GiftEvent& gift, int32_t ownId)
{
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
    m_statistic.AddGift(item, !sent);
    emit statisticChanged();
}

bool RoomGifts::IsTopPriced(int32_t) const
{
    return false;
}

const char* RoomGifts::GetGiftUnit(int32_t) const
{
    return m_defaultUnit.constData();
}
