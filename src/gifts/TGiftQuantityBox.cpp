/*
 * Sets up an editable combo box whose keys are screened by QuantityKeyPasses on two routes: its
 * own keyPressEvent when the box has the focus, and an event filter on its line edit when the edit
 * does.
 */
#include "TGiftQuantityBox.h"

#include "GiftPanelRules.h"

#include <QKeyEvent>
#include <QLineEdit>

TGiftQuantityBox::TGiftQuantityBox(const QStringList& presets, int visibleRows, QWidget* parent)
    : QComboBox(parent)
{
    setEditable(true);
    // With no completer and the NoInsert policy, typing neither completes from the presets nor
    // adds to them.
    setCompleter(nullptr);
    setInsertPolicy(QComboBox::NoInsert);
    setMaxVisibleItems(visibleRows);
    addItems(presets);
    // An input method would type past the key filter.
    lineEdit()->setAttribute(Qt::WA_InputMethodEnabled, false);
    lineEdit()->installEventFilter(this);
}

void TGiftQuantityBox::keyPressEvent(QKeyEvent* event)
{
    // A refused key is accepted and dropped here, so it does not travel on to the parent.
    if (!QuantityKeyPasses(event->text()))
        return event->accept();
    QComboBox::keyPressEvent(event);
}

bool TGiftQuantityBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lineEdit() && event->type() == QEvent::KeyPress &&
        !QuantityKeyPasses(static_cast<QKeyEvent*>(event)->text()))
        return true;
    return QComboBox::eventFilter(watched, event);
}
