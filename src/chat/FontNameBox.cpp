/*
 * Fills font-name boxes with the installed, non-private families that IsAcceptedFontName allows,
 * and selects a saved name.
 */
#include "FontNameBox.h"

#include "ChatFontName.h"

#include <QComboBox>
#include <QFontDatabase>

void FillFontNames(QComboBox* box)
{
    for (const QString& family : QFontDatabase::families()) {
        if (!QFontDatabase::isPrivateFamily(family) && IsAcceptedFontName(family))
            box->addItem(family);
    }
}

void ShowFontName(QComboBox* box, const QString& name)
{
    // MatchFixedString ignores letter case. A refused name that is not found keeps index -1, which
    // clears the selection.
    int index = box->findText(name, Qt::MatchFixedString);
    if (index < 0 && IsAcceptedFontName(name)) {
        box->insertItem(0, name);
        index = 0;
    }
    box->setCurrentIndex(index);
}
