#pragma once

// The coloured-word catalogue "word.xml": items of number ("index"),
// caption ("Name") and HTML banner ("html") in file order, read once. Every
// "images/" of a banner, in any letter case, points at the catalogue's own
// folder. Coloured words travel as "\ColorWord" and the number.

#include <QList>
#include <QString>

#include <optional>

struct TColorWordItem
{
    QString index; // the number as written, the key received words are found by
    QString name;  // the menu caption
    QString html;
};

class TColorWordManager
{
public:
    // Widths in GBK bytes: an "html" value is kept to 2999 bytes.
    static constexpr int HtmlBytes = 2999;

    // Reads folder + "word.xml" on the first call only.
    void Load(const QString& folder);
    bool loaded() const { return m_loaded; }

    const QList<TColorWordItem>& items() const { return m_items; }
    // The banner of the item whose index reads as number; none for a
    // negative number or one the catalogue lacks.
    std::optional<QString> html(int number) const;

private:
    QList<TColorWordItem> m_items;
    bool m_loaded = false;
};

// "\ColorWord" followed by the number.
QString ColorWordText(int number);

// The number of a coloured word: the two characters after "\ColorWord" read
// as a decimal number; -1 when the marker is absent or they are not a number.
int ColorWordNumber(const QString& text);
