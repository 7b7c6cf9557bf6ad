/*
 * Holds a record as a fixed-size byte array and reads or writes its fields in little-endian order
 * at byte offsets. Every wider field goes through u8 and setU8, and only those two check bounds.
 * So a read past the end gives zero bytes, and a write past the end drops just those bytes. Texts
 * are a length byte followed by a fixed capacity of bytes, converted with Gbk.
 */
#include "WireRecord.h"

#include "Gbk.h"

#include <algorithm>
#include <cstring>

WireRecord::WireRecord(QByteArrayView received, int size) : m_bytes(size, '\0')
{
    // The buffer is already zero-filled, so only the overlap is copied: 3 received bytes into a
    // size of 8 leave bytes 3 to 7 zero.
    const qsizetype length = std::min<qsizetype>(received.size(), size);
    if (length > 0)
        std::memcpy(m_bytes.data(), received.data(), static_cast<size_t>(length));
}

uint8_t WireRecord::u8(int offset) const
{
    return offset >= 0 && offset < m_bytes.size() ? static_cast<uint8_t>(m_bytes[offset]) : 0;
}

uint16_t WireRecord::u16(int offset) const
{
    // Low byte first: bytes 0x34 0x12 read as 0x1234.
    return static_cast<uint16_t>(u8(offset) | (u8(offset + 1) << 8));
}

uint32_t WireRecord::u32(int offset) const
{
    return static_cast<uint32_t>(u16(offset)) | (static_cast<uint32_t>(u16(offset + 2)) << 16);
}

QString WireRecord::text(int offset, int capacity) const
{
    const int length = std::min<int>(u8(offset), capacity);
    if (offset < 0 || offset + 1 + length > m_bytes.size())
        return {};
    QByteArrayView bytes(m_bytes.constData() + offset + 1, length);
    // A text ends at its first zero byte, as a shown text would.
    const qsizetype end = bytes.indexOf('\0');
    return Gbk::decode(end < 0 ? bytes : bytes.first(end));
}

void WireRecord::setU8(int offset, uint8_t value)
{
    if (offset >= 0 && offset < m_bytes.size())
        m_bytes[offset] = static_cast<char>(value);
}

void WireRecord::setU16(int offset, uint16_t value)
{
    setU8(offset, static_cast<uint8_t>(value & 0xFF));
    setU8(offset + 1, static_cast<uint8_t>(value >> 8));
}

void WireRecord::setU32(int offset, uint32_t value)
{
    setU16(offset, static_cast<uint16_t>(value & 0xFFFF));
    setU16(offset + 2, static_cast<uint16_t>(value >> 16));
}

void WireRecord::setText(int offset, int capacity, const QString& value)
{
    const QByteArray bytes = Gbk::cut(Gbk::encode(value), capacity);
    setU8(offset, static_cast<uint8_t>(bytes.size()));
    // The whole capacity is written and padded with zeros, so no byte of an older, longer text
    // stays behind.
    for (int i = 0; i < capacity; ++i)
        setU8(offset + 1 + i, i < bytes.size() ? static_cast<uint8_t>(bytes[i]) : 0);
}
