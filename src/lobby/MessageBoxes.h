#pragma once

// The program's fixed-text message boxes, with Chinese buttons.

#include <QMessageBox>
#include <QString>

class QWidget;

void ShowMessage(QWidget* parent, const QString& text, const QString& caption,
                 QMessageBox::Icon icon);

// "是"/"否"; true for "是".
bool AskYesNo(QWidget* parent, const QString& text, const QString& caption,
              QMessageBox::Icon icon = QMessageBox::Question);
