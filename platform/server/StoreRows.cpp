/*
 * Holds the checks both store engines run inside their own transactions before writing anything.
 * Each function takes balances the caller has already read and only computes, so the caller writes
 * debits, credits and ledger rows only when the answer allows it. Amounts are handled as int64_t
 * so sums past the 32-bit cap can be compared rather than wrap.
 */
#include "StoreRows.h"

#include <algorithm>
#include <limits>

namespace StoreRows {

namespace {
// The cap every stored balance stays within, 2,147,483,647, widened so that a balance plus an
// amount is compared without overflow.
constexpr int64_t Most = std::numeric_limits<int32_t>::max();
}

QString bankBusy()
{
    return QStringLiteral("银行系统繁忙，请稍后再试！");
}

QString bankRefusal(BankOperation operation, int32_t amount, int64_t gold, int64_t inBank)
{
    if (operation == BankOperation::Query)
        return {};
    const bool deposit = operation == BankOperation::Deposit;
    if (amount <= 0)
        return QStringLiteral("操作的金币数量必须大于0！");
    if (deposit && amount > gold)
        return QStringLiteral("您携带的金币不足！");
    if (!deposit && amount > inBank)
        return QStringLiteral("您银行中的金币不足！");
    // The side that gains the amount must stay within the cap: depositing 100 with 2,147,483,600
    // already in the bank would give 2,147,483,700 and is refused.
    if ((deposit ? inBank : gold) + amount > Most)
        return QStringLiteral("金币数量超出上限，操作失败！");
    return {};
}

int64_t bankGoldDelta(BankOperation operation, int32_t amount)
{
    return operation == BankOperation::Deposit ? -static_cast<int64_t>(amount) : amount;
}

TransferPlan planTransfer(const LedgerEntry& entry, const Balances& payer,
                          const std::optional<Balances>& receiver)
{
    TransferPlan plan;
    TransferOutcome& outcome = plan.outcome;
    outcome.gold = static_cast<int32_t>(payer.gold);
    outcome.score = static_cast<int32_t>(payer.score);
    // Short when gold cannot cover the cost, or score cannot cover the larger of scoreCost and
    // scoreAtLeast; negative costs are refused the same way.
    if (entry.cost < 0 || payer.gold < entry.cost || entry.scoreCost < 0 ||
        payer.score < std::max(entry.scoreCost, entry.scoreAtLeast)) {
        outcome.result = TransferResult::Short;
        return plan;
    }
    const bool toSelf = entry.receiver == entry.account;
    if (receiver) {
        outcome.receiverGold = receiver->gold + entry.goldCredit - (toSelf ? entry.cost : 0);
        outcome.receiverScore =
            receiver->score + entry.scoreCredit - (toSelf ? entry.scoreCost : 0);
        if (outcome.receiverGold > Most || outcome.receiverScore > Most) {
            outcome.result = TransferResult::OverCap;
            return plan;
        }
    }
    // A win, as far as the gold carried can take it.
    const int64_t goldAfter = payer.gold - entry.cost + (toSelf ? entry.goldCredit : 0);
    // Gold 2,147,483,000 with cost 0 and a win of 1,000 leaves room for 647, so 647 is credited;
    // the max with 0 keeps a full balance from yielding a negative credit.
    plan.luckyCredit = std::max<int64_t>(0, std::min(entry.luckyWin, Most - goldAfter));
    outcome.result = TransferResult::Done;
    outcome.luckyCredited = plan.luckyCredit;
    outcome.gold = static_cast<int32_t>(payer.gold - entry.cost + plan.luckyCredit);
    outcome.score = static_cast<int32_t>(payer.score - entry.scoreCost);
    if (toSelf) {
        // An exchange pays itself; a gift to oneself the room refuses before.
        outcome.gold += static_cast<int32_t>(entry.goldCredit);
        outcome.score += static_cast<int32_t>(entry.scoreCredit);
    }
    return plan;
}

} // namespace StoreRows
