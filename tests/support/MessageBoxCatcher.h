#pragma once

// Answers the message boxes a test provokes: every box that becomes the
// active modal window is recorded and answered with the button whose text
// is given (the first button otherwise). Input boxes are recorded (caption
// and prompt) and cancelled. Built on ModalWatcher: it ends with the catcher.

#include "ModalAnswer.h"

#include <QList>
#include <QObject>
#include <QString>

#include <QMessageBox>

struct CaughtBox
{
    QString caption;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
};

class MessageBoxCatcher
{
public:
    explicit MessageBoxCatcher(QString answer = {});
    QList<CaughtBox> boxes;

private:
    QString m_answer;
    QObject m_context;
    ModalWatcher m_watcher;
};
