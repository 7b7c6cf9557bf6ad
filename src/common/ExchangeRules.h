#pragma once

// Trading score for gold, as the exchange dialog checks it and the room
// service carries it out: at least 1000 points, never more than the score,
// two points per coin ("兑换率为200%").

#include <QString>

#include <cstdint>

constexpr int32_t ExchangeMinimum = 1000;

enum class ExchangeCheck
{
    Ok,
    Negative,   // "兑换的礼品价值不能小于0！", titled "兑换错误"
    AboveScore, // "兑换的积分不能超过现有礼品积分！", titled "兑换错误"
    TooSmall    // "积分大于1000才能兑换！", titled "注意"
};

// The amount box (text that is not a number reads 0) against the score.
ExchangeCheck CheckExchange(const QString& amountText, int32_t score);
QString ExchangeRefusalText(ExchangeCheck check);
QString ExchangeRefusalCaption(ExchangeCheck check);

// The gold an amount of score buys (rounded down) and the score it costs.
int32_t ExchangeGold(int32_t amount);
int32_t ExchangeScoreCost(int32_t amount);
