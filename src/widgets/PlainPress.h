#pragma once

// A press of the left button alone, without Shift, Ctrl or Alt: what picks
// an item in the gift, seal and group-gift lists.

#include <QMouseEvent>

inline bool IsPlainLeftPress(const QMouseEvent& event)
{
    return event.button() == Qt::LeftButton && event.buttons() == Qt::LeftButton &&
           event.modifiers() == Qt::NoModifier;
}
