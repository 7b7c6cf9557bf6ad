#pragma once

// A packed little-endian record of fixed size, as the hall protocol lays its
// messages out. Reading past the received bytes gives zeros, as if the
// message had been copied into a zero-filled buffer of the record's size.
// Texts are a length byte and a fixed capacity of GBK bytes, cut to the
// capacity on a character boundary when written.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdint>

class WireRecord
{
public:
    // An all-zero record of the given size.
    explicit WireRecord(int size) : m_bytes(size, '\0') {}
    // The received bytes, read as a record of the given size: short input is
    // zero-filled, bytes beyond the size are ignored.
    WireRecord(QByteArrayView received, int size);

    const QByteArray& bytes() const { return m_bytes; }

    uint8_t u8(int offset) const;
    uint16_t u16(int offset) const;
    uint32_t u32(int offset) const;
    int16_t i16(int offset) const { return static_cast<int16_t>(u16(offset)); }
    int32_t i32(int offset) const { return static_cast<int32_t>(u32(offset)); }
    // A length-prefixed text; a length beyond the capacity reads as the
    // capacity, and the text ends at a zero byte.
    QString text(int offset, int capacity) const;

    void setU8(int offset, uint8_t value);
    void setU16(int offset, uint16_t value);
    void setU32(int offset, uint32_t value);
    void setI16(int offset, int16_t value) { setU16(offset, static_cast<uint16_t>(value)); }
    void setI32(int offset, int32_t value) { setU32(offset, static_cast<uint32_t>(value)); }
    void setText(int offset, int capacity, const QString& value);

private:
    QByteArray m_bytes;
};
