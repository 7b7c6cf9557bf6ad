#pragma once

// The editable quantity box of the gift windows: its presets drop down, and
// of the keys that type only digits and space reach it (editing and moving
// keys pass). Enter never adds what was typed to the presets.

#include <QComboBox>

class TGiftQuantityBox : public QComboBox
{
    Q_OBJECT

public:
    TGiftQuantityBox(const QStringList& presets, int visibleRows, QWidget* parent = nullptr);

protected:
    // Keys reach the box or its edit, depending on which has the focus.
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};
