#pragma once

// What the room service accepts as a chat line from a client: the chat text
// the editor writes, one FONT element whose style holds only a font, a
// colour ("color:" or "color=") and an underline, around a one-line content
// without raw tags (character references and emoticon codes allowed); or a
// coloured-word text, "\ColorWord" and one to three digits. Everything else
// is refused, so no client can put markup, scripts or remote pictures into
// another client's views.

#include <QString>

enum class ChatTextForm
{
    Refused,
    Chat,
    ColourWord
};

ChatTextForm ClassifyChatText(const QString& text);
// The GBK bytes of a chat text's content (entities and emoticon codes as
// written), what the client's editor counts against its limit; -1 when the
// text is no chat text (a coloured word included).
int ChatContentBytes(const QString& text);
