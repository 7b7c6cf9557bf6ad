#include "ModalAnswer.h"

#include <QApplication>
#include <QDeadlineTimer>

#include <gtest/gtest.h>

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

namespace {

// One expected dialog: answered once, or reported as missing at its deadline
// or when its context goes, whichever comes first.
class ExpectedDialog : public QObject
{
public:
    ExpectedDialog(QObject* context, QString kind, std::function<bool(QWidget*)> answer,
                   int deadlineMs)
        : QObject(context), m_kind(std::move(kind)), m_answer(std::move(answer)),
          m_deadline(deadlineMs)
    {
        m_timer.setInterval(10);
        connect(&m_timer, &QTimer::timeout, this, &ExpectedDialog::poll);
        m_timer.start();
    }
    ~ExpectedDialog() override { reportIfMissing(); }

private:
    void poll()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal->isVisible()) {
            m_timer.stop(); // the answer may run a loop of its own
            if (m_answer(modal)) {
                m_answered = true;
                deleteLater();
                return;
            }
            m_timer.start();
        }
        if (m_deadline.hasExpired()) {
            m_timer.stop();
            reportIfMissing();
            deleteLater();
        }
    }
    void reportIfMissing()
    {
        if (!m_answered && !m_reported) {
            m_reported = true;
            ADD_FAILURE() << "no " << m_kind.toStdString() << " opened in time";
        }
    }

    QString m_kind;
    std::function<bool(QWidget*)> m_answer;
    QDeadlineTimer m_deadline;
    QTimer m_timer;
    bool m_answered = false;
    bool m_reported = false;
};

} // namespace

void AnswerModalWidget(QObject* context, const char* kind, std::function<bool(QWidget*)> answer,
                       int deadlineMs)
{
    new ExpectedDialog(context, QString::fromLatin1(kind), std::move(answer), deadlineMs);
}
