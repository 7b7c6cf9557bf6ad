#include "TfrmPersonBank.h"

#include "Digest.h"
#include "Gbk.h"
#include "HallProtocol.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace HallProtocol;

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

    if (m_veltrix.CreateInstance())
        m_veltrix.socket()->SetSink(this);
}

TfrmPersonBank::~TfrmPersonBank() { closeSession(); }

void TfrmPersonBank::closeSession()
{
    if (IVeltrix* socket = m_veltrix.socket()) {
        socket->Close(0);
        socket->SetSink(nullptr);
    }
    m_veltrix.CloseInstance();
}

void TfrmPersonBank::closeEvent(QCloseEvent* event)
{
    // No event may reach the window once it goes.
    closeSession();
    QDialog::closeEvent(event);
}

void TfrmPersonBank::Setup(int32_t accountNumber, const QString& serverAddress, uint16_t port)
{
    m_accountNumber = accountNumber;
    m_serverAddress = serverAddress;
    m_port = port;
}

void TfrmPersonBank::setInputsEnabled(bool enabled)
{
    edtModifyScore->setEnabled(enabled);
    edtPassword->setEnabled(enabled);
}

void TfrmPersonBank::btnRefreshClick()
{
    setInputsEnabled(false);
    IVeltrix* socket = m_veltrix.socket();
    if (!socket || m_serverAddress.isEmpty()) {
        lblTip5->setText(QStringLiteral("与服务器连接超时！请检查网络状况！"));
        return;
    }
    socket->Close(0);
    socket->Connect(m_serverAddress.toLatin1().constData(), m_port);
}

int32_t TfrmPersonBank::OnConnect(int32_t result, int32_t, IVeltrix*)
{
    if (result != 0) {
        lblTip5->setText(QStringLiteral("与服务器连接超时！请检查网络状况！"));
        return 0;
    }
    lblTip5->setText(QStringLiteral("恭喜你，与服务器连接成功"));
    SendBankRequest(static_cast<uint16_t>(BankOperation::Query));
    setInputsEnabled(true);
    return 0;
}

void TfrmPersonBank::btnConfirmClick()
{
    bool ok = false;
    const int amount = edtModifyScore->text().trimmed().toInt(&ok);
    if (!ok || amount <= 0) {
        lblTip5->setText(QStringLiteral("您输入的金币数量不正确，请重新输入！"));
        edtModifyScore->clear();
        return;
    }
    SendBankRequest(static_cast<uint16_t>(cbbOperationType->currentIndex()));
}

void TfrmPersonBank::SendBankRequest(uint16_t operation)
{
    IVeltrix* socket = m_veltrix.socket();
    if (!socket)
        return;
    BankRequestMessage request;
    request.accountNumber = m_accountNumber;
    request.passwordDigest = Md5Hex(Gbk::encode(edtPassword->text()));
    request.operation = operation;
    bool ok = false;
    const int amount = edtModifyScore->text().trimmed().toInt(&ok);
    request.amount = ok ? amount : 0;
    const QByteArray bytes = encode(request);
    socket->Send(bytes.constData(), static_cast<int32_t>(bytes.size()));
}

int32_t TfrmPersonBank::OnReceive(const void* data, int32_t length, IVeltrix*)
{
    const QByteArrayView message(static_cast<const char*>(data), length);
    if (messageCode(message) != BankReply)
        return 0;
    const BankReplyMessage reply = decodeBankReply(message);
    if (!reply.errorText.isEmpty()) {
        lblTip5->setText(reply.errorText);
        return 0;
    }
    lblCarryScore->setText(QString::number(reply.carried));
    lblBankScore->setText(QString::number(reply.bank));
    lblTip5->setText(QStringLiteral("您请求的操作已经成功完成！"));
    return 0;
}

int32_t TfrmPersonBank::OnClose(IVeltrix*, int32_t) { return 0; }
