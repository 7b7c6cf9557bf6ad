#pragma once

// The reading rule of the chat catalogues ("faceconfig.xml", "word.xml"):
// the file is GBK, decoded once and parsed as UTF-8 whatever its declaration
// says. Only the first top-level element is read; entries are its direct
// children of one name, and a field is the entry's first direct child of the
// field's name, whose value is its first text or CDATA node, trimmed. A
// missing field reads as empty; attributes are not read. Each value is cut
// to its field's width in GBK bytes, keeping whole characters.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

struct XmlField
{
    const char* name;
    int widthBytes;
};

// One string list per entry, the values in the order of fields. Bytes that
// are not well-formed XML give no entries.
QList<QStringList> ReadXmlEntries(const QByteArray& gbkText, const char* entryName,
                                  const QList<XmlField>& fields);

// ReadXmlEntries over a file; a missing file gives no entries.
QList<QStringList> ReadXmlCatalogue(const QString& path, const char* entryName,
                                    const QList<XmlField>& fields);
