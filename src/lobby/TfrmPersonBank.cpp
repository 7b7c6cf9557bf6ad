#include "TfrmPersonBank.h"

#include "BankSession.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmPersonBank::TfrmPersonBank(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("个人银行"));
    setAttribute(Qt::WA_DeleteOnClose);
    lblCarryScore = new QLabel(QStringLiteral("0"), this);
    lblBankScore = new QLabel(QStringLiteral("0"), this);
    cbbOperationType = new QComboBox(this);
    cbbOperationType->addItems({QStringLiteral("存入金币"), QStringLiteral("取出金币")});
    edtModifyScore = new QLineEdit(this);
    edtPassword = new QLineEdit(this);
    edtPassword->setEchoMode(QLineEdit::Password);
    lblTip5 = new QLabel(QStringLiteral("正在连接服务器..."), this);
    btnRefresh = new QPushButton(QStringLiteral("刷新资料"), this);
    btnConfirm = new QPushButton(QStringLiteral("确认存入"), this);
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    for (QPushButton* button : {btnRefresh, btnConfirm, btnCancel})
        button->setAutoDefault(false);

    auto* form = new QGridLayout;
    form->addWidget(new QLabel(QStringLiteral("携带金币："), this), 0, 0);
    form->addWidget(lblCarryScore, 0, 1);
    form->addWidget(new QLabel(QStringLiteral("银行金币："), this), 1, 0);
    form->addWidget(lblBankScore, 1, 1);
    form->addWidget(new QLabel(QStringLiteral("操作："), this), 2, 0);
    form->addWidget(cbbOperationType, 2, 1);
    form->addWidget(new QLabel(QStringLiteral("金币数量："), this), 3, 0);
    form->addWidget(edtModifyScore, 3, 1);
    form->addWidget(new QLabel(QStringLiteral("登录密码："), this), 4, 0);
    form->addWidget(edtPassword, 4, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnRefresh);
    buttons->addStretch();
    buttons->addWidget(btnConfirm);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(lblTip5);
    layout->addLayout(buttons);
    setMinimumWidth(320);

    connect(btnRefresh, &QPushButton::clicked, this, &TfrmPersonBank::btnRefreshClick);
    connect(btnConfirm, &QPushButton::clicked, this, &TfrmPersonBank::btnConfirmClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::close);
    connect(cbbOperationType, &QComboBox::currentIndexChanged, this, [this](int index) {
        btnConfirm->setText(index == 0 ? QStringLiteral("确定存入") : QStringLiteral("确定取出"));
    });

    m_veltrix.CreateInstance();
}

TfrmPersonBank::~TfrmPersonBank()
{
    closeSession();
}

void TfrmPersonBank::closeSession()
{
    // The session goes before the library's socket, so no event reaches the window.
    m_session.reset();
    m_veltrix.CloseInstance();
}

void TfrmPersonBank::closeEvent(QCloseEvent* event)
{
    closeSession();
    QDialog::closeEvent(event);
}

void TfrmPersonBank::Setup(int32_t accountNumber, const QString& serverAddress, uint16_t port,
                           const QString& loginDigest)
{
    m_serverAddress = serverAddress;
    m_port = port;
    m_session = std::make_unique<BankSession>(m_veltrix.socket(), accountNumber, loginDigest);
    connect(m_session.get(), &BankSession::connected, this, [this] {
        lblTip5->setText(QStringLiteral("恭喜你，与服务器连接成功"));
        m_session->Query(edtPassword->text(), edtModifyScore->text());
        setInputsEnabled(true);
    });
    connect(m_session.get(), &BankSession::connectFailed, this,
            [this] { lblTip5->setText(QStringLiteral("与服务器连接超时！请检查网络状况！")); });
    connect(m_session.get(), &BankSession::balances, this, [this](int32_t carried, int32_t bank) {
        lblCarryScore->setText(QString::number(carried));
        lblBankScore->setText(QString::number(bank));
        lblTip5->setText(QStringLiteral("您请求的操作已经成功完成！"));
    });
    connect(m_session.get(), &BankSession::refused, lblTip5, &QLabel::setText);
}

void TfrmPersonBank::setInputsEnabled(bool enabled)
{
    edtModifyScore->setEnabled(enabled);
    edtPassword->setEnabled(enabled);
}

void TfrmPersonBank::btnRefreshClick()
{
    setInputsEnabled(false);
    if (m_session)
        m_session->Connect(m_serverAddress, m_port);
}

void TfrmPersonBank::btnConfirmClick()
{
    const std::optional<int32_t> amount = BankMoveAmount(edtModifyScore->text());
    if (!amount) {
        lblTip5->setText(QStringLiteral("您输入的金币数量不正确，请重新输入！"));
        edtModifyScore->clear();
        return;
    }
    if (m_session) {
        m_session->Move(cbbOperationType->currentIndex() == 0
                            ? HallProtocol::BankOperation::Deposit
                            : HallProtocol::BankOperation::Withdraw,
                        *amount, edtPassword->text());
    }
}
