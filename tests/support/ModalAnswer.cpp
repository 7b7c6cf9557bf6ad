#include "ModalAnswer.h"

#include <QApplication>
#include <QDeadlineTimer>

#include <gtest/gtest.h>

#include <memory>

ModalWatcher::ModalWatcher(QObject* context, std::function<bool(QWidget*)> handler)
    : m_timer(new QTimer(context))
{
    m_timer->setInterval(10);
    QObject::connect(m_timer, &QTimer::timeout, m_timer, [handler = std::move(handler)] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal->isVisible())
            handler(modal);
    });
    m_timer->start();
}

ModalWatcher::~ModalWatcher()
{
    delete m_timer;
}

void AnswerModalWidget(QObject* context, const char* kind, std::function<bool(QWidget*)> answer,
                       int deadlineMs)
{
    auto* timer = new QTimer(context);
    timer->setInterval(10);
    const QDeadlineTimer deadline(deadlineMs);
    QObject::connect(
        timer, &QTimer::timeout, timer,
        [timer, kind = QString::fromLatin1(kind), answer = std::move(answer), deadline] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal && modal->isVisible() && answer(modal)) {
                timer->deleteLater();
                timer->stop();
                return;
            }
            if (deadline.hasExpired()) {
                ADD_FAILURE() << "no " << kind.toStdString() << " opened in time";
                timer->stop();
                timer->deleteLater();
            }
        });
    timer->start();
}
