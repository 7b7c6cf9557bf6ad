#pragma once

// The gift dialogs' rules without widgets: quantities read from their boxes,
// the price hint, the cheque's checks, and the group gift's filters, total
// and the requests its send makes.

#include "GiftCatalogue.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

// A box's text as a 32-bit decimal number, blanks around it ignored.
std::optional<int32_t> DecimalOf(const QString& text);

// The presets of the message, world and quick-gift quantity boxes.
QStringList GiftDialogQuantityPresets();
// The group gift's quantity presets.
QStringList GroupGiftQuantityPresets();

// The quick gift's quantity: not a number, or 0 or less, gives 1.
int32_t SimpleGiftQuantity(const QString& boxText);

// "name,价格:N币", also for a price of 0.
QString GiftPriceHint(const GiftEntry& gift);

// The bytes a gift message may take, and its label.
constexpr int GiftMessageMaxBytes = 40;

// "(number)nickname", the cheque's receiver.
QString ChequeReceiverText(int32_t uid, const QString& nickName);

enum class ChequeCheck
{
    Ok,
    AmountOutOfRange, // "提示：支票金额只能是50到5000万"
    WrongConfirmation // "提示：请重新输入确认ID"
};
constexpr int32_t ChequeMinAmount = 50;   // in 万 (10,000 gold)
constexpr int32_t ChequeMaxAmount = 5000; // in 万
constexpr int64_t ChequeUnit = 10000;
// The amount box (in 万) and the confirmation box against the receiver;
// text that is not a number reads 0.
ChequeCheck CheckCheque(const QString& amountText, const QString& confirmationText,
                        int32_t receiver);
QString ChequeHint(ChequeCheck check);

// A user in the group gift's list: what its filters and send read.
struct GroupGiftUser
{
    int32_t uid = 0;
    int16_t userType = 0;
    int16_t userLevel = 0;
};

struct GroupGiftFilters
{
    bool all = false;      // "全选"
    bool hosts = false;    // "主持": level code / 100 is 20
    bool managers = false; // "管理": type code 30 or more
    bool vipAbove = false; // "VIP以上": level code / 100 above 9, guests not
};
bool GroupGiftTicks(const GroupGiftUser& user, const GroupGiftFilters& filters);

// Quantity (0 when not a number) × price × ticked rows, in 64 bits.
int64_t GroupGiftTotal(const QString& quantityText, int32_t price, int ticked);

// The receivers the group send asks for, in list order: none when the
// quantity is not above 0; else the first, then each next one while the
// gold left after the earlier requests covers one more request's cost.
QList<int32_t> GroupGiftSends(int64_t userMoney, int32_t price, const QString& quantityText,
                              const QList<int32_t>& ticked);
