#include "ChatFontName.h"

bool IsAcceptedFontName(const QString& family)
{
    if (family.trimmed().isEmpty() || family.size() > MaxFontNameLength)
        return false;
    for (const QChar c : family) {
        if (c.category() == QChar::Other_Control || QStringView(u"<>\"'&;\\").contains(c))
            return false;
    }
    return true;
}
