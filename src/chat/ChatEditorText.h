#pragma once

// The chat text the editor writes: "<FONT STYLE="<font style>"><content></FONT>",
// the content one line of text with "&", "<" and ">" as entities, line
// breaks and hard spaces as spaces, characters outside GBK as "?", and
// emoticons as "\eNNN" (standard set) or "\ENNN" (VIP set), NNN the picture
// number plus 100. Read straight from the editor's document.

#include <QColor>
#include <QString>

class QTextDocument;

inline const QString DefaultFontStyle = QStringLiteral("font:10pt 宋体; color:#000000");

// The content of the document, trimmed; empty for nothing to send. Pictures
// that are not emoticons are left out.
QString ReadChatContent(const QTextDocument& document);

// "<FONT STYLE="style">content</FONT>"; empty for an empty content.
QString ChatTextOf(const QString& fontStyle, const QString& content);

// "font:[bold ][italic ]<size>pt <name>; color=#rrggbb[; text-decoration:underline]".
QString FontStyleText(bool bold, bool italic, bool underline, const QString& name,
                      const QColor& colour, int pointSize);
