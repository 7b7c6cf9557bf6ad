#pragma once

// The one codec between the program's QString and the GBK bytes used on the
// wire, in engine records, in the client's files and across library
// boundaries. Characters GBK cannot hold become '?'; undecodable bytes become
// U+FFFD.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace Gbk {

QByteArray encode(const QString& text);
QString decode(QByteArrayView bytes);

// True for the first byte of a double-byte GBK character.
constexpr bool isLeadByte(unsigned char byte)
{
    return byte >= 0x81 && byte <= 0xFE;
}

// The longest prefix of at most maxBytes bytes that ends on a character boundary.
QByteArray cut(QByteArrayView bytes, int maxBytes);

// The text cut so that its GBK form fits maxBytes bytes, keeping whole characters.
QString cutToBytes(const QString& text, int maxBytes);

// Length of the text in GBK bytes.
int byteLength(const QString& text);

} // namespace Gbk
