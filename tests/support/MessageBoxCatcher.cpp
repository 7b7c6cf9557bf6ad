#include "MessageBoxCatcher.h"

#include <QAbstractButton>
#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>

MessageBoxCatcher::MessageBoxCatcher(QString answer) : m_answer(std::move(answer))
{
    m_timer.setInterval(10);
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* input = qobject_cast<QInputDialog*>(modal); input && input->isVisible()) {
            boxes.append({input->windowTitle(), input->labelText()});
            input->reject();
            return;
        }
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (!box || !box->isVisible())
            return;
        boxes.append({box->windowTitle(), box->text()});
        const QList<QAbstractButton*> buttons = box->buttons();
        QAbstractButton* chosen = buttons.isEmpty() ? nullptr : buttons.first();
        for (QAbstractButton* button : buttons) {
            if (button->text() == m_answer)
                chosen = button;
        }
        if (chosen)
            chosen->click();
        else
            box->reject();
    });
    m_timer.start();
}
