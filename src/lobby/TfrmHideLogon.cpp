#include "TfrmHideLogon.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfrmHideLogon::TfrmHideLogon(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("提示"));
    ckSkip = new QCheckBox(QStringLiteral("下次不提示，直接隐身进入房间"), this);
    btnYes = new QPushButton(QStringLiteral("是"), this);
    btnNo = new QPushButton(QStringLiteral("否"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnYes);
    buttons->addWidget(btnNo);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(
        new QLabel(QStringLiteral("您有隐身登录到房间的权限，你是否隐身登录到房间？"), this));
    layout->addWidget(ckSkip);
    layout->addLayout(buttons);
    connect(btnYes, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnNo, &QPushButton::clicked, this, &QDialog::reject);
}
