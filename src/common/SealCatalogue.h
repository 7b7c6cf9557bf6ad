#pragma once

// The seal catalogue from "Seal/seal.ini": section "Count" key "Count" gives
// the number of entries; sections "1".."n" hold ID (101), Type (1), Name
// (empty, cut to 20 bytes), Value (500) and Time (50). Entries are looked up
// by Key = Type * 1000 + ID and kept in file order. A count above MaxEntries
// is cut to it, and an entry whose key does not fit 32 bits is left out,
// each with a day-log line.

#include "Records.h"

#include <QHash>
#include <QList>
#include <QString>

class SealCatalogue
{
public:
    static constexpr int MaxEntries = 10000;

    // Replaces the entries with those of the file; a missing file gives none.
    void load(const QString& path);
    void clear();

    bool isEmpty() const { return m_items.isEmpty(); }
    qsizetype count() const { return m_items.size(); }
    const QList<TSealItem>& items() const { return m_items; }

    TSealItem* find(int key);
    const TSealItem* find(int key) const;

private:
    QList<TSealItem> m_items;
    QHash<int, qsizetype> m_byKey;
};
