#include "TfrmExitMsg.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfrmExitMsg::TfrmExitMsg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("系统提示"));
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    btnChangeAccount = new QPushButton(QStringLiteral("更换帐号"), this);
    btnExit = new QPushButton(QStringLiteral("退出程序"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnChangeAccount);
    buttons->addWidget(btnExit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("您要退出程序，还是换一个帐号登录？"), this));
    layout->addLayout(buttons);
    connect(btnChangeAccount, &QPushButton::clicked, this, [this] { done(ChangeAccount); });
    connect(btnExit, &QPushButton::clicked, this, [this] { done(Exit); });
}
