#pragma once

// The seal dialog's rules without widgets: its five tabs by seal type and
// the hint over a seal.

#include "Records.h"

#include <QString>
#include <QStringList>

// "鉴定", "称赞", "整蛊", "贵族", "专家鉴定": the tabs of seal types 1 to 5.
QStringList SealTabCaptions();
// The tab of a seal type; -1 for a type on no tab.
int SealTabOf(int sealType);
// "name(全区),价格:N金币,时效: M分钟".
QString SealHint(const TSealItem& seal);
