#pragma once

// Answers the modal dialogs a test provokes, the one way every test does it.
// A poll of the active modal window hands it to a handler; the poll belongs
// to a context object and ends with it, so a late dialog never reaches a test
// that is over. AnswerModal answers one dialog of a type and fails the test,
// naming what it waited for, when none opens before its deadline.

#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>

// Calls handler with each visible active modal window, every 10 ms, until
// stopped or the context goes.
class ModalWatcher
{
public:
    // handler returns true when it dealt with the window.
    ModalWatcher(QObject* context, std::function<bool(QWidget*)> handler);
    ~ModalWatcher();
    ModalWatcher(const ModalWatcher&) = delete;
    ModalWatcher& operator=(const ModalWatcher&) = delete;

private:
    QPointer<QTimer> m_timer;
};

// Answers the next modal dialog of the named kind within deadlineMs; a test
// failure when none comes by then or before the context goes. The answer
// runs once.
void AnswerModalWidget(QObject* context, const char* kind, std::function<bool(QWidget*)> answer,
                       int deadlineMs);

template <typename Dialog>
void AnswerModal(QObject* context, std::function<void(Dialog*)> answer, int deadlineMs = 10000)
{
    AnswerModalWidget(
        context, Dialog::staticMetaObject.className(),
        [answer = std::move(answer)](QWidget* window) {
            auto* dialog = qobject_cast<Dialog*>(window);
            if (!dialog)
                return false;
            answer(dialog);
            return true;
        },
        deadlineMs);
}
