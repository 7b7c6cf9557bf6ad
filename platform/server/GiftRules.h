#pragma once

// The room service's gift rules beside the catalogue: which gifts carry a
// message and what a message may hold, the lucky gifts' draw, and the seals
// on sale.

#include "GiftCatalogue.h"
#include "SealCatalogue.h"

#include <QHash>
#include <QString>

#include <cstdint>
#include <random>

constexpr int GiftMessageMaxBytes = 40;

// Why a message may not go with a gift; the empty text when it may. The
// message is taken trimmed. Message gifts (group 5, kind 4) and world gifts
// carry one.
QString GiftMessageRefusal(const QString& message, const GiftEntry& gift, bool world);

// A cheque's amount in 万: 50 to 5000.
bool ChequeAmountAllowed(int32_t amount);

// Gold that clearing a seal costs the one who clears it.
constexpr int32_t SealClearCost = 10000;

// The seals on sale by key: the catalogue's entries (the first of a key
// listed twice) but those keyed 0 or less, priced below 0 or lasting 0
// minutes or less, each of which a day-log line names with the catalogue's
// path.
QHash<int32_t, TSealItem> SealsOnSale(const SealCatalogue& catalogue, const QString& path);

// One draw per lucky-gift request, a multiple of one gift's price:
//   500 × with 1 chance in 5,000     100 × with 5 in 5,000
//    50 × with 10 in 5,000            10 × with 50 in 5,000
//     5 × with 100 in 5,000           nothing otherwise
// Each line returns 0.1 of a price on average, 0.5 in all: less than any
// request costs (at least one price).
class LuckyDraw
{
public:
    static constexpr int Outcomes = 5000;
    // The multiple that a number in [0, Outcomes) wins.
    static int multipleAt(int outcome);

    // Seeded from the system's entropy: a sequence nobody can work out from
    // the wins seen.
    LuckyDraw();
    explicit LuckyDraw(uint64_t seed) : m_random(seed) {}
    int draw();

private:
    std::mt19937_64 m_random;
};
