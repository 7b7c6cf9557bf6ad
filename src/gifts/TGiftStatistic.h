#pragma once

// The gifts the user sent and received in one room: one line per gift and
// other user, counts and amounts summed.

#include "Records.h"

#include <QList>

class TGiftStatistic
{
public:
    // Adds the amounts to the line of the same gift and peer, or appends a copy.
    void AddGift(const TGiftStatItem& item, bool received);
    int ItemCount(bool received) const;
    // Nothing past the end.
    const TGiftStatItem* GetItem(int index, bool received) const;
    bool isEmpty() const { return m_received.isEmpty() && m_sent.isEmpty(); }

private:
    QList<TGiftStatItem> m_received;
    QList<TGiftStatItem> m_sent;
};
