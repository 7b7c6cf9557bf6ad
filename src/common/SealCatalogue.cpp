#include "SealCatalogue.h"

#include "DayLog.h"
#include "IniFile.h"

#include <limits>

void SealCatalogue::load(const QString& path)
{
    clear();
    const IniFile ini(path);
    int count = ini.readInteger(QStringLiteral("Count"), QStringLiteral("Count"), 0);
    if (count > MaxEntries) {
        WriteLog(QStringLiteral("Seal catalogue %1: %2 entries cut to %3")
                     .arg(path)
                     .arg(count)
                     .arg(MaxEntries));
        count = MaxEntries;
    }
    for (int i = 1; i <= count; ++i) {
        const QString section = QString::number(i);
        TSealItem item;
        item.SealID = ini.readInteger(section, QStringLiteral("ID"), 101);
        item.SealType = static_cast<int16_t>(ini.readInteger(section, QStringLiteral("Type"), 1));
        const int64_t key = int64_t(item.SealType) * 1000 + item.SealID;
        if (key < std::numeric_limits<int32_t>::min() ||
            key > std::numeric_limits<int32_t>::max()) {
            WriteLog(QStringLiteral("Seal catalogue %1: entry %2 skipped, its key out of range")
                         .arg(path, section));
            continue;
        }
        item.Key = static_cast<int32_t>(key);
        item.Name =
            Gbk::cutToBytes(ini.readString(section, QStringLiteral("Name")), TSealItem::NameBytes);
        item.Value = ini.readInteger(section, QStringLiteral("Value"), 500);
        item.Time = ini.readInteger(section, QStringLiteral("Time"), 50);
        // A key listed twice keeps its first entry for look-ups, as a text-keyed list would.
        m_byKey.insert(item.Key, m_byKey.value(item.Key, m_items.size()));
        m_items.append(item);
    }
}

void SealCatalogue::clear()
{
    m_items.clear();
    m_byKey.clear();
}

TSealItem* SealCatalogue::find(int key)
{
    const auto it = m_byKey.constFind(key);
    return it == m_byKey.constEnd() ? nullptr : &m_items[*it];
}

const TSealItem* SealCatalogue::find(int key) const
{
    return const_cast<SealCatalogue*>(this)->find(key);
}
