#include "NavigationModel.h"

#include "Gbk.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

std::optional<int32_t> decimal(const QJsonValue& value)
{
    bool ok = false;
    const int number = value.isDouble() ? value.toInt() : value.toString().trimmed().toInt(&ok);
    if (value.isDouble())
        ok = value.toDouble() == number;
    return ok ? std::optional<int32_t>(number) : std::nullopt;
}

} // namespace

QString NavigationEntry::caption() const
{
    return count < 0 ? QString() : QStringLiteral("当前在线人数:%1").arg(count);
}

std::optional<NavigationData> ParseNavigation(const QByteArray& body)
{
    const QByteArray text = body.trimmed();
    const qsizetype open = text.indexOf('(');
    const qsizetype close = text.lastIndexOf(')');
    if (open < 0 || close <= open || text.left(open).trimmed() != "response")
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(text.mid(open + 1, close - open - 1));
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    NavigationData data;
    const QJsonValue total = object.value(QStringLiteral("total"));
    data.total = total.isDouble() ? QString::number(total.toInt()) : total.toString();
    const QJsonArray areas = object.value(QStringLiteral("area")).toArray();
    for (const QJsonValue& value : areas) {
        const QJsonObject area = value.toObject();
        const auto item = decimal(area.value(QStringLiteral("%itemid%")));
        const auto kind = decimal(area.value(QStringLiteral("%kindid%")));
        const auto image = decimal(area.value(QStringLiteral("%imgid%")));
        const auto count = decimal(area.value(QStringLiteral("%count%")));
        if (!item || !kind || !image || !count)
            continue;
        NavigationEntry entry;
        entry.itemId = *item;
        entry.kind = *kind;
        entry.image = *image;
        entry.count = *count;
        entry.name = Gbk::cutToBytes(area.value(QStringLiteral("%name%")).toString(), 50);
        entry.address = Gbk::cutToBytes(area.value(QStringLiteral("%url%")).toString(), 200);
        data.entries.append(entry);
    }
    return data;
}

void NavigationModel::merge(const QList<NavigationEntry>& received)
{
    for (const NavigationEntry& entry : received) {
        auto shown =
            std::find_if(m_entries.begin(), m_entries.end(),
                         [&](const NavigationEntry& e) { return e.itemId == entry.itemId; });
        if (shown == m_entries.end())
            m_entries.append(entry);
        else
            *shown = entry;
    }
    m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(),
                                   [&](const NavigationEntry& e) {
                                       return std::none_of(received.begin(), received.end(),
                                                           [&](const NavigationEntry& r) {
                                                               return r.itemId == e.itemId;
                                                           });
                                   }),
                    m_entries.end());
}
