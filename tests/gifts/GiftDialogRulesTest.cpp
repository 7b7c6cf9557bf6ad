// The gift dialogs' rules: quantities, the cheque's checks, and the group
// gift's filters, total and the requests its send makes.

#include "GiftDialogRules.h"

#include <gtest/gtest.h>

namespace {

TEST(GiftDialogRules, TheQuickGiftQuantityIsOneUnlessAPositiveNumber)
{
    const std::pair<const char*, int32_t> cases[] = {
        {"", 1}, {"0", 1}, {"-5", 1}, {"abc", 1}, {" 38 ", 38}, {"99999999999", 1}, {"520", 520},
    };
    for (const auto& [text, quantity] : cases)
        EXPECT_EQ(SimpleGiftQuantity(QString::fromUtf8(text)), quantity) << text;
}

TEST(GiftDialogRules, TheChequeNeedsAnAmountInRangeAndTheReceiversNumber)
{
    const struct
    {
        const char* amount;
        const char* confirmation;
        ChequeCheck result;
    } cases[] = {
        {"49", "10001", ChequeCheck::AmountOutOfRange},
        {"5001", "10001", ChequeCheck::AmountOutOfRange},
        {"abc", "10001", ChequeCheck::AmountOutOfRange},
        {"", "10001", ChequeCheck::AmountOutOfRange},
        {"50", "10002", ChequeCheck::WrongConfirmation},
        {"50", "", ChequeCheck::WrongConfirmation},
        {"50", "10001", ChequeCheck::Ok},
        {" 5000 ", " 10001", ChequeCheck::Ok},
    };
    for (const auto& c : cases)
        EXPECT_EQ(
            CheckCheque(QString::fromUtf8(c.amount), QString::fromUtf8(c.confirmation), 10001),
            c.result)
            << c.amount << " / " << c.confirmation;
    EXPECT_EQ(ChequeHint(ChequeCheck::AmountOutOfRange),
              QStringLiteral("提示：支票金额只能是50到5000万"));
    EXPECT_EQ(ChequeHint(ChequeCheck::WrongConfirmation), QStringLiteral("提示：请重新输入确认ID"));
    EXPECT_EQ(ChequeReceiverText(10001, QStringLiteral("演示用户")),
              QStringLiteral("(10001)演示用户"));
}

TEST(GiftDialogRules, TheGroupFiltersTickByRank)
{
    const GroupGiftFilters managersAndVips{false, false, true, true};
    const struct
    {
        GroupGiftUser user;
        GroupGiftFilters filters;
        bool ticked;
    } cases[] = {
        {{1, 1, 1010}, managersAndVips, true},
        {{2, 29, 100}, managersAndVips, false},
        {{3, 1, 1080}, managersAndVips, false}, // a guest
        {{4, 30, 100}, managersAndVips, true},
        {{5, 1, 2010}, {false, true, false, false}, true}, // a host
        {{6, 1, 1010}, {false, true, false, false}, false},
        {{7, 0, 0}, {true, false, false, false}, true},
        {{8, 255, 2010}, {}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GroupGiftTicks(c.user, c.filters), c.ticked) << c.user.uid;
}

TEST(GiftDialogRules, TheGroupTotalIsSixtyFourBits)
{
    EXPECT_EQ(GroupGiftTotal(QStringLiteral("10"), 100, 3), 3000);
    EXPECT_EQ(GroupGiftTotal(QStringLiteral("999999"), 88888, 500), int64_t(999999) * 88888 * 500);
    EXPECT_EQ(GroupGiftTotal(QStringLiteral("abc"), 100, 3), 0);
}

TEST(GiftDialogRules, TheGroupSendStopsWhenTheGoldIsUsed)
{
    const QList<int32_t> three{11, 12, 13};
    const struct
    {
        int64_t gold;
        int32_t price;
        const char* quantity;
        QList<int32_t> sent;
    } cases[] = {
        {3000, 100, "10", {11, 12, 13}},
        {2000, 100, "10", {11, 12}}, // gold for two
        {2999, 100, "10", {11, 12}},
        {50, 100, "1", {11}}, // less than one price: the first goes, to be refused
        {100000, 100, "0", {}},
        {100000, 100, "-5", {}},
        {100000, 100, "abc", {}},
        {int64_t(1) << 40, 88888, "999999", {11, 12, 13}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GroupGiftSends(c.gold, c.price, QString::fromUtf8(c.quantity), three), c.sent)
            << c.gold << " " << c.quantity;
    EXPECT_TRUE(GroupGiftSends(1000, 100, QStringLiteral("1"), {}).isEmpty());
}

} // namespace
