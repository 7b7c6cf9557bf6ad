#pragma once

// The font-name boxes of the chat's font row and of the owner's greeting:
// the installed families every room accepts in a line or a style, and a
// saved name shown as it stands.

class QComboBox;
class QString;

// Adds the installed families the chat's font-name rule accepts.
void FillFontNames(QComboBox* box);
// Selects the name. An accepted name that is not installed (an alias such as
// 宋体) is added at the top; a refused one leaves nothing selected.
void ShowFontName(QComboBox* box, const QString& name);
