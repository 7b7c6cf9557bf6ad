#pragma once

// The room's side of gifts: the balances the engine reports, the statistics
// of gifts sent and received here, and the engine's questions about the
// gift catalogues. Until a catalogue is loaded the questions are answered as
// an empty catalogue would: no gift is top-priced, every unit is "个".

#include "Gbk.h"
#include "TGiftInfoManager.h"
#include "TGiftStatistic.h"

#include <QByteArray>
#include <QObject>

struct GiftEvent
{
    int32_t sender = 0;
    int32_t receiver = 0;
    QString senderNick;
    QString receiverNick;
    int32_t gift = 0;
    int32_t kind = 0;
    int32_t quantity = 0;
    QString giftName;
    int32_t cost = 0;
    int32_t earned = 0;
};

class RoomGifts : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    void SetBalances(int32_t gold, int32_t score);
    int32_t gold() const { return m_gold; }
    int32_t score() const { return m_score; }

    // A gift the own user sent counts as sent, under the receiver; any other
    // as received, under the sender.
    void Gift(const GiftEvent& gift, int32_t ownId);
    const TGiftStatistic& statistic() const { return m_statistic; }

    // The catalogues the questions are answered from (the data module's).
    void SetCatalogues(const TGiftInfoManager* gifts, const TGiftInfoManager* worldGifts)
    {
        m_gifts = gifts;
        m_worldGifts = worldGifts;
    }
    // Top-priced in either catalogue.
    bool IsTopPriced(int32_t gift) const;
    // The counting word in GBK: the gift catalogue's, else the world gifts',
    // else "个"; valid as long as the catalogues and this object.
    const char* GetGiftUnit(int32_t gift) const;

signals:
    void balancesChanged(int32_t gold, int32_t score);
    void statisticChanged();

private:
    int32_t m_gold = 0;
    int32_t m_score = 0;
    TGiftStatistic m_statistic;
    const TGiftInfoManager* m_gifts = nullptr;
    const TGiftInfoManager* m_worldGifts = nullptr;
    const QByteArray m_defaultUnit = Gbk::encode(QStringLiteral("个"));
};
