#include "TfrmNetChoose.h"

#include "NetTypeSetting.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TfrmNetChoose::TfrmNetChoose(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("网络选择"));
    crbTelecom = new QRadioButton(QStringLiteral("电信"), this);
    crbNetcom = new QRadioButton(QStringLiteral("网通"), this);
    auto* group = new QButtonGroup(this);
    group->addButton(crbTelecom);
    group->addButton(crbNetcom);
    crbDefaultChoose = new QCheckBox(QStringLiteral("下次登录为默认选择的网络"), this);
    btnOK = new QPushButton(QStringLiteral("确定"), this);
    btnCancel = new QPushButton(QStringLiteral("取消"), this);

    auto* choices = new QHBoxLayout;
    choices->addWidget(crbTelecom);
    choices->addWidget(crbNetcom);
    choices->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("系统判断您当前的网络类型为：  电信"), this));
    layout->addWidget(new QLabel(QStringLiteral("您还可以手动选择网络类型"), this));
    layout->addLayout(choices);
    layout->addWidget(crbDefaultChoose);
    layout->addLayout(buttons);

    connect(btnOK, &QPushButton::clicked, this, &TfrmNetChoose::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmNetChoose::showEvent(QShowEvent* event)
{
    (ReadNetType() != 0 ? crbNetcom : crbTelecom)->setChecked(true);
    QDialog::showEvent(event);
}

void TfrmNetChoose::btnOKClick()
{
    WriteNetType(crbTelecom->isChecked() ? 0 : 1);
    accept();
}
