#pragma once

// The four font texts a room's chat and composing dialogs use, as the hall
// hands them over. A changed text is kept, written under its key to the
// account's settings file when that file exists, and announced so that the
// hall's copy (and the next rooms) follow.

#include "ChatFont.h"

#include <QObject>

class RoomFonts : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    void SetTexts(const FontTexts& texts) { m_texts = texts; }
    const QString& text(FontSlot slot) const { return m_texts[size_t(slot)]; }
    // settingsFile: the account's settings file; nothing is written when it
    // is empty or missing.
    void Change(FontSlot slot, const QString& text, const QString& settingsFile);

signals:
    void changed(FontSlot slot, const QString& text);

private:
    FontTexts m_texts;
};
