#include "GiftCatalogue.h"

#include "DayLog.h"
#include "Gbk.h"

#include <QFile>
#include <QRegularExpression>

#include <pugixml.hpp>

#include <limits>
#include <optional>

namespace {

constexpr int NameBytes = 20;
constexpr int UnitBytes = 2;

// A decimal attribute: 0 when it is missing or not a number, nothing when
// the number does not fit [low, high].
std::optional<int64_t> number(const pugi::xml_node& element, const char* name, int64_t low,
                              int64_t high)
{
    const QString text = QString::fromUtf8(element.attribute(name).value());
    bool ok = false;
    const qlonglong value = text.toLongLong(&ok);
    if (!ok) {
        // Digits past even 64 bits are a number too wide, not "no number".
        static const QRegularExpression digits(QStringLiteral("^[+-]?[0-9]+$"));
        return digits.match(text).hasMatch() ? std::nullopt : std::optional<int64_t>(0);
    }
    if (value < low || value > high)
        return std::nullopt;
    return value;
}

QString text(const pugi::xml_node& element, const char* name, int maxBytes)
{
    return Gbk::cutToBytes(QString::fromUtf8(element.attribute(name).value()), maxBytes);
}

constexpr int64_t Int16Low = std::numeric_limits<int16_t>::min();
constexpr int64_t Int16High = std::numeric_limits<int16_t>::max();

} // namespace

bool GiftCatalogue::load(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    pugi::xml_document document;
    if (!document.load_buffer(bytes.constData(), static_cast<size_t>(bytes.size()),
                              pugi::parse_default, pugi::encoding_utf8))
        return false;
    const pugi::xml_node root = document.document_element();
    if (!root)
        return false;
    for (const pugi::xml_node& group : root.children()) {
        if (group.type() != pugi::node_element)
            continue;
        const std::optional<int64_t> groupId = number(group, "id", Int16Low, Int16High);
        for (const pugi::xml_node& gift : group.children()) {
            if (gift.type() != pugi::node_element)
                continue;
            const std::optional<int64_t> id = number(gift, "id", Int16Low, Int16High);
            const std::optional<int64_t> kind = number(gift, "type", Int16Low, Int16High);
            const std::optional<int64_t> value =
                number(gift, "value", 0, std::numeric_limits<int32_t>::max());
            if (!groupId || !id || !kind || !value) {
                WriteLog(QStringLiteral("Gift catalogue %1: gift \"%2\" skipped, a number out of "
                                        "range")
                             .arg(path, QString::fromUtf8(gift.attribute("id").value())));
                continue;
            }
            GiftEntry entry;
            entry.key = QString::fromUtf8(gift.attribute("id").value());
            entry.id = static_cast<int16_t>(*id);
            entry.groupId = static_cast<int16_t>(*groupId);
            entry.unit = text(gift, "unit", UnitBytes);
            entry.unitGbk = Gbk::encode(entry.unit.trimmed());
            entry.giftType = static_cast<int16_t>(*kind);
            entry.name = text(gift, "name", NameBytes);
            entry.value = static_cast<int32_t>(*value);
            entry.simple = qstrcmp(gift.attribute("simple").value(), "1") == 0;
            m_topValue = m_entries.isEmpty() ? entry.value : std::max(m_topValue, entry.value);
            m_entries.append(std::move(entry));
        }
    }
    return true;
}

qsizetype GiftCatalogue::indexOf(int gift) const
{
    // By the number's decimal text, as the entries are keyed.
    const QString key = QString::number(gift);
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].key == key)
            return i;
    }
    return -1;
}

const GiftEntry* GiftCatalogue::find(int gift) const
{
    const qsizetype index = indexOf(gift);
    return index < 0 ? nullptr : &m_entries[index];
}

QString GiftCatalogue::FindUnit(int gift) const
{
    const GiftEntry* entry = find(gift);
    const QString unit = entry ? entry->unit.trimmed() : QString();
    return unit.isEmpty() ? QStringLiteral("个") : unit;
}

bool GiftCatalogue::IsTopPriced(int gift) const
{
    const GiftEntry* entry = find(gift);
    return entry && entry->value >= m_topValue;
}

QString GiftPictureName(int gift)
{
    return QStringLiteral("%1.bmp").arg(gift, 3, 10, QLatin1Char(' '));
}
