#include "TColorWordManager.h"

#include "AppPaths.h"
#include "XmlCatalogue.h"

namespace {

const QString Marker = QStringLiteral("\\ColorWord");

} // namespace

void TColorWordManager::Load(const QString& folder)
{
    if (m_loaded)
        return;
    m_loaded = true;
    const QString pictures = folder.toHtmlEscaped();
    // The banner is cut before its pictures are pointed at the folder, so
    // the longer paths never cost it its end.
    for (const QStringList& item :
         ReadXmlCatalogue(AppPaths::resolve(folder, QStringLiteral("word.xml")), "item",
                          {{"index", 2}, {"Name", 10}, {"html", HtmlBytes}})) {
        QString html = item[2];
        html.replace(QStringLiteral("images/"), pictures, Qt::CaseInsensitive);
        m_items.append({item[0], item[1], html});
    }
}

std::optional<QString> TColorWordManager::html(int number) const
{
    if (number < 0)
        return std::nullopt;
    const QString key = QString::number(number);
    for (const TColorWordItem& item : m_items) {
        if (item.index == key)
            return item.html;
    }
    return std::nullopt;
}

QString ColorWordText(int number)
{
    return Marker + QString::number(number);
}

int ColorWordNumber(const QString& text)
{
    const qsizetype at = text.indexOf(Marker);
    if (at < 0)
        return -1;
    bool ok = false;
    const int number = text.mid(at + Marker.size(), 2).toInt(&ok);
    return ok ? number : -1;
}
