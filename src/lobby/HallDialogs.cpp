#include "HallDialogs.h"

#include "MessageBoxes.h"

#include <QCheckBox>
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
    layout->addWidget(new QLabel(QStringLiteral("您有隐身登录到房间的权限，你是否隐身登录到房间？"), this));
    layout->addWidget(ckSkip);
    layout->addLayout(buttons);
    connect(btnYes, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnNo, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmLoginHint::TfrmLoginHint(const QPixmap& background, QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint), m_owner(owner)
{
    setFixedSize(266, 87);
    auto* picture = new QLabel(this);
    picture->setPixmap(background);
    picture->setGeometry(rect());
    auto* text = new QLabel(QStringLiteral("正在创建房间..."), this);
    text->setAlignment(Qt::AlignCenter);
    text->setGeometry(rect());
    m_timer.setSingleShot(true);
    m_timer.setInterval(TimeoutMs);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        if (!m_room)
            return;
        ShowMessage(m_owner, QStringLiteral("与服务器连接失败！"), QStringLiteral("提示"),
                    QMessageBox::Critical);
        if (m_room)
            m_room->close();
        hide();
    });
}

void TfrmLoginHint::setRoom(QWidget* room)
{
    m_room = room;
    if (room)
        m_timer.start();
}

void TfrmLoginHint::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (m_owner)
        m_owner->setEnabled(true);
    m_timer.stop();
    m_room = nullptr;
}
