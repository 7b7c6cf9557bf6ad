#pragma once

#include <QString>

// "<" and ">" neutralised, and only what stands before the first CR LF kept:
// a user-typed text made safe to put into an HTML line.
QString HtmlFirstLine(const QString& text);

// The text unchanged when its GBK form is shorter than maxLength bytes;
// otherwise whole characters up to maxLength - 3 bytes (a double-byte
// character that starts below that mark is kept whole) followed by "...".
QString ShortenText(const QString& text, int maxLength);
