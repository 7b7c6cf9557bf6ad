#pragma once

// The hint window shown over user-list rows, gift icons and seal icons: a
// tool-tip window in the application's hint colours, font "宋体" 9 point,
// placed at the pointer moved down by the cursor's bottom margin, as wide as
// the text needs and never wider than the screen. It never takes the focus.

#include <QLabel>

class TItemHintWindow : public QLabel
{
    Q_OBJECT

public:
    explicit TItemHintWindow(QWidget* parent = nullptr);

    // Shows text at the pointer position globalPos (screen coordinates);
    // an empty text hides the window.
    void ShowHint(const QString& text, const QPoint& globalPos);
    void HideHint();

    // The window's rectangle for text at globalPos, kept on that screen.
    QRect HintRect(const QString& text, const QPoint& globalPos) const;
};
