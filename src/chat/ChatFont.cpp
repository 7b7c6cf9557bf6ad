/*
 * Reads and writes the six-field font text, and names the settings key of each of the four font
 * slots.
 */
#include "ChatFont.h"

#include "ChatFontName.h"

#include <QStringList>

std::optional<ChatFont> ParseFontText(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    const QStringList fields = text.split(u',');
    const auto field = [&fields](int index) {
        // Missing fields read as empty, so "X,12" gets size 12, colour 0 and no styles; whether
        // the name is kept depends on IsAcceptedFontName.
        return index < fields.size() ? fields[index].trimmed() : QString();
    };
    ChatFont font;
    // A name no room accepts in a line (a hand-edited file) falls back to the default.
    if (IsAcceptedFontName(field(0)))
        font.name = field(0);
    bool ok = false;
    const int size = field(1).toInt(&ok);
    // A size that is not a number, or is zero or negative, becomes 9.
    font.size = ok && size > 0 ? size : 9;
    font.colour = field(2).toUInt();
    font.bold = field(3).toInt() == 1;
    font.italic = field(4).toInt() == 1;
    font.underline = field(5).toInt() == 1;
    return font;
}

QString FontTextOf(const ChatFont& font)
{
    // Sizes of zero or below are written as 9, so the text this writes parses back to a positive
    // size.
    return QStringLiteral("%1,%2,%3,%4,%5,%6")
        .arg(font.name.isEmpty() ? QStringLiteral("宋体") : font.name)
        .arg(font.size > 0 ? font.size : 9)
        .arg(font.colour)
        .arg(font.bold ? 1 : 0)
        .arg(font.italic ? 1 : 0)
        .arg(font.underline ? 1 : 0);
}

QString FontKey(FontSlot slot)
{
    switch (slot) {
    case FontSlot::Chat:
        return QStringLiteral("Chat");
    case FontSlot::Laba:
        return QStringLiteral("Laba");
    case FontSlot::RoomNotice:
        return QStringLiteral("RoomNotice");
    case FontSlot::SystemNotice:
        return QStringLiteral("SystemNotice");
    }
    // This is reached only for a value outside the four enumerators, and the key is then empty.
    return {};
}
