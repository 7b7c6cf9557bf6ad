#pragma once

// The gift panel's rules without widgets: the quantity read from its box,
// a gift's caption on its tab and its hint.

#include "GiftCatalogue.h"

#include <QString>
#include <QStringList>

#include <cstdint>

// The quantity box's presets, in order.
QStringList GiftQuantityPresets();

// The quantity the box's text asks for: the text before its first "(",
// blanks around it ignored, as a decimal number; text that is not a 32-bit
// number gives 1. Zero or less sends nothing.
int32_t GiftQuantity(const QString& boxText);

// Whether a key with this text may reach a quantity or amount box: of the
// keys that type, digits and space only; keys that type nothing (editing,
// moving) pass.
bool QuantityKeyPasses(const QString& keyText);

// The caption of a gift on its tab: the first 6 GBK bytes of its name
// (three Chinese characters), cut on a character boundary.
QString GiftCaption(const GiftEntry& gift);

// "name,价格:N币" for a priced gift, the name alone otherwise; a lucky gift
// adds ",送出有机会获赠最高500倍金币".
QString GiftHint(const GiftEntry& gift);

// The tab captions of groups 1 to 6.
QStringList GiftTabCaptions();
