/*
 * Builds the cheque dialog. SetCheque stores the receiver, gift and nickname and resets the
 * fields. Confirm runs CheckCheque over the amount text, the confirmation text and the stored
 * receiver number. Each refusal writes its hint in red and moves the focus to the field that
 * failed; an accepted cheque emits OnChequeConfirmed with the stored values and closes.
 */
#include "TfrmGiveCheque.h"

#include "GiftDialogRules.h"
#include "GiftPanelRules.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmGiveCheque::TfrmGiveCheque(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmGiveCheque"));
    setWindowTitle(QStringLiteral("支票"));
    setFixedSize(254, 243);
    lblReceiver = new QLabel(this);
    edtAmount = new QLineEdit(this);
    // Only the amount box is held to quantity keys; its input method is switched off so composed
    // text cannot get past the key filter.
    edtAmount->setAttribute(Qt::WA_InputMethodEnabled, false);
    edtAmount->installEventFilter(this);
    edtConfirm = new QLineEdit(this);
    lblHint = new QLabel(this);
    lblHint->setStyleSheet(QStringLiteral("color: #FF0000;"));
    btnOK = new QPushButton(QStringLiteral("确认"), this);
    btnCancel = new QPushButton(QStringLiteral("取消"), this);

    auto* amount = new QHBoxLayout;
    amount->addWidget(edtAmount, 1);
    amount->addWidget(new QLabel(QStringLiteral("万"), this));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("接收支票用户："), this));
    layout->addWidget(lblReceiver);
    layout->addWidget(new QLabel(QStringLiteral("请输入支票金额：（50-5000万）"), this));
    layout->addLayout(amount);
    layout->addWidget(new QLabel(QStringLiteral("请输入用户ID确认："), this));
    layout->addWidget(edtConfirm);
    layout->addWidget(lblHint);
    layout->addStretch(1);
    layout->addLayout(buttons);
    connect(btnOK, &QPushButton::clicked, this, &TfrmGiveCheque::Confirm);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::close);
}

void TfrmGiveCheque::SetCheque(int32_t uid, int32_t gift, const QString& nickName)
{
    m_receiver = uid;
    m_gift = gift;
    m_nickName = nickName;
    lblReceiver->setText(ChequeReceiverText(uid, nickName));
    // Each new cheque starts from the minimum amount rather than the last one typed.
    edtAmount->setText(QString::number(ChequeMinAmount));
    edtConfirm->clear();
    lblHint->clear();
}

void TfrmGiveCheque::Confirm()
{
    const ChequeCheck check = CheckCheque(edtAmount->text(), edtConfirm->text(), m_receiver);
    // The hint is rewritten on every press, so an old message never outlives a new check.
    lblHint->setText(ChequeHint(check));
    switch (check) {
    case ChequeCheck::AmountOutOfRange:
        edtAmount->setFocus();
        return;
    case ChequeCheck::WrongConfirmation:
        edtConfirm->setFocus();
        return;
    case ChequeCheck::Ok:
        break;
    }
    // The optional is read without a check, so an Ok result must mean the amount text parsed as a
    // decimal.
    emit OnChequeConfirmed(m_receiver, m_gift, *DecimalOf(edtAmount->text()), m_nickName);
    close();
}

bool TfrmGiveCheque::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == edtAmount && event->type() == QEvent::KeyPress &&
        !QuantityKeyPasses(static_cast<QKeyEvent*>(event)->text()))
        return true;
    return QDialog::eventFilter(watched, event);
}
