#include "TfrmHall.h"

#include "ImageList.h"
#include "LobbyRules.h"
#include "ProgramVersion.h"
#include "Vocabulary.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

TfrmHall::TfrmHall(const ImageList& faces, QWidget* parent) : QWidget(parent), m_faces(faces)
{
    setWindowTitle(QStringLiteral("大厅"));
    resize(997, 632);

    m_veltrix.CreateInstance();
    m_session = std::make_unique<HallSession>(m_veltrix.socket());
    m_session->setOwnVersion(OwnVersion(ProgramVersionText()));
    m_session->ReadLobbyServers();
    connect(m_session.get(), &HallSession::loginAccepted, this, &TfrmHall::showAccount);

    auto* pnlTop = new QFrame(this);
    pnlTop->setObjectName(QStringLiteral("pnlTop"));
    pnlTop->setProperty("skin", QStringLiteral("panel"));
    pnlTop->setFixedHeight(64);
    imgHead = new QLabel(pnlTop);
    imgHead->setFixedSize(48, 48);
    imgHead->setScaledContents(true);
    imgHead->setFrameShape(QFrame::StyledPanel);
    lbName = new QLabel(pnlTop);
    lbGoldScore = new QLabel(QStringLiteral("0"), pnlTop);
    lbGiftScore = new QLabel(QStringLiteral("0"), pnlTop);
    lbLevel = new QLabel(pnlTop);
    auto* fields = new QGridLayout;
    fields->setHorizontalSpacing(6);
    fields->setVerticalSpacing(2);
    fields->addWidget(new QLabel(QStringLiteral("欢迎您："), pnlTop), 0, 0);
    fields->addWidget(lbName, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("等  级："), pnlTop), 0, 2);
    fields->addWidget(lbLevel, 0, 3);
    fields->addWidget(new QLabel(QStringLiteral("金  币："), pnlTop), 1, 0);
    fields->addWidget(lbGoldScore, 1, 1);
    fields->addWidget(new QLabel(QStringLiteral("积  分："), pnlTop), 1, 2);
    fields->addWidget(lbGiftScore, 1, 3);
    fields->setColumnStretch(4, 1);
    auto* top = new QHBoxLayout(pnlTop);
    top->setContentsMargins(8, 8, 8, 8);
    top->addWidget(imgHead);
    top->addLayout(fields, 1);

    auto* welcome = new QLabel(QStringLiteral("欢迎来到 Tivano 视频聊天大厅"), this);
    welcome->setAlignment(Qt::AlignCenter);
    welcome->setStyleSheet(QStringLiteral("font-size: 16pt; color: #5b7391;"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(pnlTop);
    layout->addWidget(welcome, 1);
}

TfrmHall::~TfrmHall()
{
    ReleaseAccountLock();
    m_session.reset(); // closes the socket before the library's session goes
    m_veltrix.CloseInstance();
}

void TfrmHall::StartLogin(int mode, const QString& accountText, const QString& password)
{
    m_session->StartLogin(mode, accountText, password);
}

bool TfrmHall::AcquireAccountLock(const QString& accountText) { return m_lock.Acquire(accountText); }

void TfrmHall::ReleaseAccountLock() { m_lock.Release(); }

void TfrmHall::attach(TfrmLogin& login)
{
    connect(m_session.get(), &HallSession::loginAccepted, &login, [&login] { login.LoginResult(0); });
    connect(m_session.get(), &HallSession::loginFailed, &login, &TfrmLogin::ShowLoginError);
    connect(m_session.get(), &HallSession::updateRequired, &login, [this, &login] {
        login.AskForUpdate();
        close();
    });
}

void TfrmHall::showAccount(const HallProtocol::LoginReplyMessage& reply)
{
    setWindowTitle(QStringLiteral("大厅(%1)").arg(reply.nickName));
    imgHead->setPixmap(m_faces.pixmap(reply.faceIndex));
    lbGoldScore->setText(QString::number(reply.gold));
    lbGiftScore->setText(QString::number(reply.points));
    lbName->setText(QStringLiteral("%1(%2)").arg(reply.nickName).arg(reply.accountNumber));
    lbLevel->setText(GetUserTitle(reply.userType, reply.userLevel, reply.weekStar));
}
