#include "TfrmWbRegist.h"

#include "ConstUtils.h"
#include "WebPanes.h"

#include <QCloseEvent>
#include <QPointer>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The inner text of the first element found for each of the names, by id
// and then by name; the later name wins when both are found.
const char* const ReadTexts = R"js(
(function (names) {
  var found = '';
  names.forEach(function (n) {
    var e = document.getElementById(n) || document.getElementsByName(n)[0];
    if (e) found = e.innerText;
  });
  return found;
}))js";

} // namespace

TfrmWbRegist::TfrmWbRegist(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("用户注册"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(562, 449);
    wbRgst = CreateWebPane(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (wbRgst)
        layout->addWidget(wbRgst->widget());
    // Esc while the page has the keyboard: the page keeps the key to itself,
    // so the window takes it first.
    auto* escape = new QShortcut(QKeySequence::Cancel, this);
    connect(escape, &QShortcut::activated, this, &TfrmWbRegist::reject);
}

QString TfrmWbRegist::address() const
{
    return FormatConst(DeployConst::RegisterPage, {m_mode, m_promotion});
}

int TfrmWbRegist::showRegistration()
{
    if (!wbRgst) {
        m_reading = true;
        finishWith(QString(), QString());
        return QDialog::Rejected;
    }
    wbRgst->load(QUrl(address()));
    return exec();
}

void TfrmWbRegist::StartGuest()
{
    m_guestTimer = new QTimer(this);
    m_guestTimer->setSingleShot(true);
    m_guestTimer->setTimerType(Qt::PreciseTimer);
    connect(m_guestTimer, &QTimer::timeout, this, &TfrmWbRegist::guestFailed);
    if (!wbRgst)
        return guestFailed();
    wbRgst->onLoadFinished(this, [this](bool ok) {
        if (m_reading)
            return;
        m_guestTimer->stop();
        if (!ok)
            return guestFailed();
        wbRgst->stop();
        close();
    });
    m_guestTimer->start(GuestTimeoutMs);
    wbRgst->load(QUrl(address()));
}

void TfrmWbRegist::guestFailed()
{
    // Nothing to read: the callback gets empty texts.
    m_reading = true;
    if (wbRgst)
        wbRgst->stop();
    emit pageFailed();
    finishWith(QString(), QString());
}

void TfrmWbRegist::reject()
{
    if (m_done)
        QDialog::reject();
    else if (!m_reading)
        finish();
}

void TfrmWbRegist::closeEvent(QCloseEvent* event)
{
    if (m_done) {
        QDialog::closeEvent(event);
        return;
    }
    // Read the page first; the window closes once both texts are in. While
    // they are read, further ways of closing wait for that.
    event->ignore();
    if (!m_reading)
        finish();
}

void TfrmWbRegist::finish()
{
    m_reading = true;
    if (!wbRgst)
        return finishWith(QString(), QString());
    // The script always answers a text; no value means the page is going
    // with the window, and nothing is left to hand over.
    const QPointer<TfrmWbRegist> self(this);
    wbRgst->runJavaScript(QString::fromLatin1(ReadTexts) + "(['Label1', 'Account'])",
                          [self](const QVariant& account) {
                              if (!self || !account.isValid())
                                  return;
                              self->wbRgst->runJavaScript(
                                  QString::fromLatin1(ReadTexts) + "(['Label2', 'LogonPassword'])",
                                  [self, account](const QVariant& password) {
                                      if (self && password.isValid())
                                          self->finishWith(account.toString().trimmed(),
                                                           password.toString().trimmed());
                                  });
                          });
}

void TfrmWbRegist::finishWith(const QString& account, const QString& password)
{
    m_done = true;
    const Callback callback = m_callback;
    close();
    if (callback)
        callback(account, password);
}
