#include "TfrmLaba.h"

#include "BroadcastRules.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

TfrmLaba::TfrmLaba(QWidget* parent)
    : TfrmBroadcast({.objectName = QStringLiteral("frmLaba"),
                     .caption = QStringLiteral("小喇叭"),
                     .label = LoudspeakerPriceLabel(),
                     .maxLength = LoudspeakerMaxBytes,
                     .sendCaption = QStringLiteral("发送喇叭"),
                     .sendName = QStringLiteral("btnOK"),
                     .composingButtons = true,
                     .lengthIcon = QMessageBox::Warning,
                     .lengthCaption = QStringLiteral("提示"),
                     .fontSize = 10},
                    parent)
{
    lblaba = lblHint;
    lblaba->setObjectName(QStringLiteral("lblaba"));
    CheckBoxLaba = new QRadioButton(QStringLiteral("小喇叭"), this);
    CheckBoxLaba->setChecked(true);
    CheckBoxWorldLaba = new QRadioButton(QStringLiteral("世界喇叭"), this);
    CheckBoxWorldLaba->hide();
    connect(CheckBoxLaba, &QRadioButton::clicked, this,
            [this] { lblaba->setText(LoudspeakerPriceLabel()); });
    auto* kinds = new QHBoxLayout;
    kinds->addWidget(CheckBoxLaba);
    kinds->addWidget(CheckBoxWorldLaba);
    kinds->addStretch();
    body()->addLayout(kinds);
}

void TfrmLaba::SetCallback(Callback callback)
{
    setDelivery([this, callback = std::move(callback)](const QString& chatText) {
        callback(chatText, CheckBoxWorldLaba->isChecked());
    });
}

void TfrmLaba::showEvent(QShowEvent* event)
{
    TfrmBroadcast::showEvent(event);
    lblaba->setText(LoudspeakerPriceLabel());
}
