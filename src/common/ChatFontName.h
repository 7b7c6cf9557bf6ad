#pragma once

// The font family a chat line may name, one rule for the font box that
// offers the families and the room service that checks every line: 1 to 40
// characters, none of them a control character or one that could end the
// style the name stands in (markup, quotes, the declaration separator).

#include <QString>

inline constexpr qsizetype MaxFontNameLength = 40;

bool IsAcceptedFontName(const QString& family);
