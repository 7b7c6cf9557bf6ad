#include "IconLegend.h"

#include "Vocabulary.h"

QList<LegendEntry> IconLegendEntries()
{
    const auto rank = [](int picture, const QString& title) { return LegendEntry{picture, title}; };
    return {
        rank(59, GetUserLevelName(1010)),  rank(51, GetUserLevelName(1020)),
        rank(55, GetUserLevelName(1030)),  rank(71, GetUserLevelName(1040)),
        rank(75, GetUserLevelName(1050)),  rank(79, GetUserLevelName(1060)),
        rank(155, GetUserLevelName(1070)), rank(163, GetUserLevelName(1090)),
        rank(167, GetUserLevelName(1095)), rank(171, GetUserLevelName(1096)),
        rank(83, GetUserLevelName(2010)),  rank(87, GetUserLevelName(2011)),
        rank(91, GetUserLevelName(2012)),  rank(95, GetUserLevelName(2013)),
        rank(99, GetUserLevelName(2014)),  rank(103, GetUserLevelName(2015)),
        rank(115, GetUserLevelName(2025)), rank(119, GetUserLevelName(2030)),
        rank(107, QStringLiteral("周星")), rank(127, GetUserTypeName(25)),
        rank(123, GetUserTypeName(49)),    rank(151, GetUserTypeName(50)),
        rank(131, GetUserTypeName(60)),    rank(135, GetUserTypeName(70)),
        rank(159, GetUserTypeName(80)),    rank(143, GetUserTypeName(100)),
        rank(147, GetUserTypeName(200)),   rank(67, GetUserTypeName(235)),
        rank(139, GetUserTypeName(255)),   rank(47, GetUserTypeName(1)),
        {39, QStringLiteral("禁止发言")},  {41, QStringLiteral("有摄像头")},
        {42, GetMicModeName(1)},           {43, GetMicModeName(2)},
        {44, GetMicModeName(3)},           {45, GetMicModeName(4)},
        {46, QStringLiteral("排麦中")},
    };
}
