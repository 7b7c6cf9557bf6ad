#include "SealCatalogue.h"

#include "IniFile.h"

void SealCatalogue::load(const QString& path)
{
    clear();
    const IniFile ini(path);
    const int count = ini.readInteger(QStringLiteral("Count"), QStringLiteral("Count"), 0);
    for (int i = 1; i <= count; ++i) {
        const QString section = QString::number(i);
        TSealItem item;
        item.SealID = ini.readInteger(section, QStringLiteral("ID"), 101);
        item.SealType = static_cast<int16_t>(ini.readInteger(section, QStringLiteral("Type"), 1));
        item.Name =
            Gbk::cutToBytes(ini.readString(section, QStringLiteral("Name")), TSealItem::NameBytes);
        item.Value = ini.readInteger(section, QStringLiteral("Value"), 500);
        item.Time = ini.readInteger(section, QStringLiteral("Time"), 50);
        item.Key = item.SealType * 1000 + item.SealID;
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
