#include "XmlCatalogue.h"

#include "Gbk.h"

#include <QFile>

#include <pugixml.hpp>

namespace {

QString fieldValue(const pugi::xml_node& entry, const XmlField& field)
{
    const pugi::xml_node element = entry.child(field.name);
    for (pugi::xml_node node = element.first_child(); node; node = node.next_sibling()) {
        if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata) {
            const QString value = QString::fromUtf8(node.value()).trimmed();
            return Gbk::cutToBytes(value, field.widthBytes);
        }
    }
    return {};
}

} // namespace

QList<QStringList> ReadXmlEntries(const QByteArray& gbkText, const char* entryName,
                                  const QList<XmlField>& fields)
{
    const QByteArray utf8 = Gbk::decode(gbkText).toUtf8();
    pugi::xml_document document;
    if (!document.load_buffer(utf8.constData(), static_cast<size_t>(utf8.size()),
                              pugi::parse_default, pugi::encoding_utf8))
        return {};
    pugi::xml_node root;
    for (pugi::xml_node node = document.first_child(); node; node = node.next_sibling()) {
        if (node.type() == pugi::node_element) {
            root = node;
            break;
        }
    }
    QList<QStringList> entries;
    for (const pugi::xml_node& entry : root.children(entryName)) {
        QStringList values;
        values.reserve(fields.size());
        for (const XmlField& field : fields)
            values << fieldValue(entry, field);
        entries << values;
    }
    return entries;
}

QList<QStringList> ReadXmlCatalogue(const QString& path, const char* entryName,
                                    const QList<XmlField>& fields)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return ReadXmlEntries(file.readAll(), entryName, fields);
}
