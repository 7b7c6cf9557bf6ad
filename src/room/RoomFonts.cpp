/*
 * Keeps the slot's new text, writes it to the Font section only when the settings file exists, and
 * emits changed; an unchanged text does nothing.
 */
#include "RoomFonts.h"

#include "IniFile.h"

#include <QFileInfo>

void RoomFonts::Change(FontSlot slot, const QString& text, const QString& settingsFile)
{
    QString& held = m_texts[size_t(slot)];
    if (text == held)
        return;
    held = text;
    if (!settingsFile.isEmpty() && QFileInfo::exists(settingsFile))
        IniFile(settingsFile).writeString(QStringLiteral("Font"), FontKey(slot), text);
    emit changed(slot, text);
}
