#pragma once

// A length-prefixed GBK text of a fixed capacity, as the engine's records and
// the lobby's wire records lay it out: one length byte, then Capacity bytes.

#include "Gbk.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <cstring>

template <int Capacity> struct TShortString
{
    static_assert(Capacity > 0 && Capacity < 256);

    uint8_t Length;
    char Text[Capacity];

    // The stored bytes; a length above the capacity reads as the capacity.
    QByteArray bytes() const { return QByteArray(Text, std::min<int>(Length, Capacity)); }
    QString text() const { return Gbk::decode(bytes()); }

    // Stores the bytes cut to the capacity on a character boundary; the rest
    // of the field is zeroed.
    void setBytes(QByteArrayView value)
    {
        const QByteArray cut = Gbk::cut(value, Capacity);
        std::memset(Text, 0, Capacity);
        std::memcpy(Text, cut.constData(), static_cast<size_t>(cut.size()));
        Length = static_cast<uint8_t>(cut.size());
    }
    void setText(const QString& value) { setBytes(Gbk::encode(value)); }
};

// A NUL-terminated GBK text in a field of size bytes, as the engine's room
// texts lay it out: at most size - 1 bytes cut on a character boundary, the
// rest of the field zeroed.
inline void SetFixedText(char* field, size_t size, QByteArrayView bytes)
{
    const QByteArray cut = Gbk::cut(bytes, static_cast<int>(size - 1));
    std::memset(field, 0, size);
    std::memcpy(field, cut.constData(), static_cast<size_t>(cut.size()));
}
// The bytes up to the NUL, within the field.
inline QByteArray FixedText(const char* field, size_t size)
{
    return QByteArray(field, static_cast<qsizetype>(strnlen(field, size)));
}
