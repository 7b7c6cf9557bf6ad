#pragma once

// A gift catalogue file ("GiftItem/gift.xml", "GiftItem/WorldGift.xml"):
// UTF-8 XML whose document element holds group elements (attribute "id")
// holding gift elements with the attributes "id", "unit", "type", "name",
// "value" and "simple". Element names are not read; elements deeper than
// gifts are ignored. A number that is not decimal reads as 0; a gift whose
// numbers do not fit their fields (16-bit number, group and kind, 32-bit
// price) or whose price is negative is skipped with a day-log line. Names
// keep at most 20 GBK bytes and units one character, cut on a character
// boundary. Read the same way by the client and the room service.

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>

struct GiftEntry
{
    QString key; // the "id" attribute as written: lookups compare a number's decimal text
    int16_t id = 0;
    int16_t groupId = 0;
    QString unit;       // the counting word, empty when none
    QByteArray unitGbk; // the unit trimmed, in GBK: what the engine is handed
    int16_t giftType = 0;
    QString name;
    int32_t value = 0;   // the price in gold; 0 shows none
    bool simple = false; // offered as a quick gift
};

// Gift kinds the program treats apart.
enum GiftKind : int16_t
{
    GiftKindGold = 3,    // the receiver earns gold, not score
    GiftKindMessage = 4, // with group 5: the attach-message dialog's gifts
    GiftKindCheque = 5,
    GiftKindLucky = 6,
    GiftKindGroup = 7,
};

class GiftCatalogue
{
public:
    // Appends the gifts of the file; false (nothing changed) when it is
    // missing, does not parse or has no element.
    bool load(const QString& path);

    const QList<GiftEntry>& entries() const { return m_entries; }
    bool isEmpty() const { return m_entries.isEmpty(); }
    // The position of the first entry keyed by the number's decimal text; -1 for none.
    qsizetype indexOf(int gift) const;
    const GiftEntry* find(int gift) const;
    // The entry's unit trimmed, or "个" for no entry or an empty unit.
    QString FindUnit(int gift) const;
    // True when the gift is listed and no entry is priced higher (ties count).
    bool IsTopPriced(int gift) const;

private:
    QList<GiftEntry> m_entries;
    int32_t m_topValue = 0;
};

// The picture file of a gift beside its catalogue: "%3d.bmp".
QString GiftPictureName(int gift);
