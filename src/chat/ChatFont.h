#pragma once

// The font description text of the chat: six comma-separated fields, face
// name, size in points, colour as a decimal Windows colour value (0x00BBGGRR)
// and bold, italic, underline as "1" or "0". Default "宋体,9,0,0,0,0".

#include <QColor>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>

struct ChatFont
{
    QString name = QStringLiteral("宋体");
    int size = 9;
    uint32_t colour = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;

    QColor qcolor() const
    {
        return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
    }
    static uint32_t windowsColour(const QColor& c)
    {
        return uint32_t(c.red()) | (uint32_t(c.green()) << 8) | (uint32_t(c.blue()) << 16);
    }
};

// Nothing for an empty text; a style counts as set only when it reads as 1.
std::optional<ChatFont> ParseFontText(const QString& text);
// "宋体" for a font without a name, 9 for a size of 0.
QString FontTextOf(const ChatFont& font);

// The four fonts an account keeps: public chat, loudspeaker, temporary
// notice and system notice, under the keys "Chat", "Laba", "RoomNotice" and
// "SystemNotice" of the "Font" section of the account's settings file.
enum class FontSlot
{
    Chat,
    Laba,
    RoomNotice,
    SystemNotice
};
inline constexpr size_t FontSlotCount = 4;
using FontTexts = std::array<QString, FontSlotCount>;
QString FontKey(FontSlot slot);
