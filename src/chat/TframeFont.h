#pragma once

// The font row of the chat: bold, italic and underline switches, a colour
// button, the font name and the size (8 to 18). Every change rebuilds the
// font description text and tells the owner.

#include "ChatFont.h"

#include <QFrame>

class QComboBox;
class QToolButton;

class TframeFont : public QFrame
{
    Q_OBJECT

public:
    explicit TframeFont(QWidget* parent = nullptr);

    // Shows the font of the text; an empty text changes nothing.
    void SetFontText(const QString& text);
    const ChatFont& GetFont() const { return m_font; }
    QString fontText() const { return FontTextOf(m_font); }

    QToolButton* btnBold;
    QToolButton* btnItalic;
    QToolButton* btnUnderline;
    QToolButton* btnColor;
    QComboBox* cmbFontName; // the installed families the chat's font-name rule accepts
    QComboBox* cmbFontSize;

signals:
    void fontChanged(const ChatFont& font, const QString& text);

private:
    // Only the field of the control that changed is taken from it.
    void styleChanged();
    void nameChanged();
    void sizeChanged();
    void changed();
    void showFont();

    ChatFont m_font;
    bool m_showing = false;
};
