#pragma once

// A label in the bold of its parent's font: the column headings of the
// program's small dialogs.

#include <QLabel>

inline QLabel* MakeBoldLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}
