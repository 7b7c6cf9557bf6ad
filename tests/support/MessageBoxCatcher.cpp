#include "MessageBoxCatcher.h"

#include <QAbstractButton>
#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>

MessageBoxCatcher::MessageBoxCatcher(QString answer)
    : m_answer(std::move(answer)), m_watcher(&m_context, [this](QWidget* modal) {
          if (auto* input = qobject_cast<QInputDialog*>(modal)) {
              boxes.append({input->windowTitle(), input->labelText()});
              input->reject();
              return true;
          }
          auto* box = qobject_cast<QMessageBox*>(modal);
          if (!box)
              return false;
          boxes.append({box->windowTitle(), box->text(), box->icon()});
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
          return true;
      })
{
}
