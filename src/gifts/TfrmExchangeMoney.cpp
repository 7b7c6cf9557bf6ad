/*
 * Builds the score-to-gold dialog and keeps the score handed to ShowExchange, which Confirm passes
 * to CheckExchange along with the typed amount.
 */
#include "TfrmExchangeMoney.h"

#include "BoldLabel.h"
#include "ExchangeRules.h"
#include "MessageBoxes.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmExchangeMoney::TfrmExchangeMoney(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmExchangeMoney"));
    setWindowTitle(QStringLiteral("积分兑换"));
    setFixedSize(311, 159);
    // Each closing, by 确定 or 取消, deletes the dialog, so one instance serves one ShowExchange.
    setAttribute(Qt::WA_DeleteOnClose);
    lblScore = new QLabel(this);
    edtAmount = new QLineEdit(this);
    btnOK = new QPushButton(QStringLiteral("确定"), this);
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    auto* amount = new QHBoxLayout;
    amount->addWidget(new QLabel(QStringLiteral("积分："), this));
    amount->addWidget(edtAmount, 1);
    amount->addWidget(lblScore);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(amount);
    layout->addWidget(MakeBoldLabel(QStringLiteral("注意：积分大于1000才能兑换。"), this));
    layout->addWidget(MakeBoldLabel(QStringLiteral("兑换率为200%"), this));
    layout->addStretch(1);
    layout->addLayout(buttons);
    connect(btnOK, &QPushButton::clicked, this, &TfrmExchangeMoney::Confirm);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::close);
}

void TfrmExchangeMoney::ShowExchange(int32_t score)
{
    m_score = score;
    lblScore->setText(QStringLiteral("(%1)").arg(score));
    edtAmount->clear();
    // Blocks until the dialog closes; the amount box was emptied first, so no earlier entry
    // carries over.
    exec();
}

void TfrmExchangeMoney::Confirm()
{
    const ExchangeCheck check = CheckExchange(edtAmount->text(), m_score);
    // A too-small amount shows as information and every other refusal as an error; in both cases
    // the dialog stays open for another try.
    if (check != ExchangeCheck::Ok) {
        ShowMessage(this, ExchangeRefusalText(check), ExchangeRefusalCaption(check),
                    check == ExchangeCheck::TooSmall ? QMessageBox::Information
                                                     : QMessageBox::Critical);
        return;
    }
    // Spaces around the amount are trimmed before it is turned into a number.
    emit OnExchangeConfirmed(edtAmount->text().trimmed().toInt());
    close();
}
