#include "HallSession.h"

#include "AppPaths.h"
#include "Digest.h"
#include "Gbk.h"
#include "NetUtils.h"
#include "ProcessValues.h"

#include <QDateTime>

using namespace HallProtocol;

namespace {
const QString NoServers = QStringLiteral("无法获取到登录服务器IP，请检查网络状况！");
const QString TimedOut = QStringLiteral("与服务器连接超时！请检查网络状况！");
} // namespace

HallSession::HallSession(IVeltrix* socket, QObject* parent) : QObject(parent), m_socket(socket)
{
    m_replyTimer.setSingleShot(true);
    m_replyTimer.setInterval(LoginReplyTimeoutMs);
    connect(&m_replyTimer, &QTimer::timeout, this, [this] {
        if (m_socket)
            m_socket->Close(0);
        fail(TimedOut);
    });
    if (m_socket)
        m_socket->SetSink(this);
}

HallSession::~HallSession()
{
    if (m_socket) {
        m_socket->Close(0);
        m_socket->SetSink(nullptr);
    }
}

bool HallSession::ReadLobbyServers()
{
    bool readable = true;
    m_servers = ::ReadLobbyServers(AppPaths::appPath(QStringLiteral("loginsl.dat")), &readable);
    return readable;
}

void HallSession::StartLogin(int mode, const QString& accountText, const QString& password)
{
    m_loginPending = mode;
    m_accountText = accountText;
    m_password = password;
    m_digest->set(Md5Hex(Gbk::encode(password)));
    if (m_servers.addresses.isEmpty())
        ReadLobbyServers();
    if (m_servers.addresses.isEmpty()) {
        fail(NoServers);
        return;
    }
    connectFirst();
}

void HallSession::connectFirst()
{
    m_replyTimer.stop();
    // A socket library that is missing or does not start fails the attempt
    // at once, as a server that does not answer would.
    if (!m_socket ||
        m_socket->Connect(m_servers.addresses.first().toLatin1().constData(), m_servers.port) == 0)
        attemptFailed();
}

int32_t HallSession::OnConnect(int32_t result, int32_t, IVeltrix*)
{
    if (result == 0) {
        sendHello();
        // The exchange that follows must end within the bound.
        m_replyTimer.start();
        return 0;
    }
    attemptFailed();
    return 0;
}

void HallSession::attemptFailed()
{
    // This server failed: it is not tried again unless the list runs empty.
    m_servers.addresses.removeFirst();
    if (!m_servers.addresses.isEmpty())
        connectFirst();
    else
        fail(TimedOut);
}

void HallSession::sendHello()
{
    HelloMessage hello;
    hello.serverAddress = ResolveHost(m_servers.addresses.first());
    hello.lobbyPort = m_servers.port;
    hello.accountNumber = HelloAccountNumber(m_accountText);
    const QByteArray bytes = encode(hello);
    m_socket->Send(bytes.constData(), static_cast<int32_t>(bytes.size()));
}

void HallSession::sendLoginRequest()
{
    LoginRequestMessage request;
    SetLoginAccount(request, m_accountText);
    request.tickCount = static_cast<uint32_t>(QDateTime::currentMSecsSinceEpoch());
    request.passwordDigest = m_digest->current();
    request.password = m_password;
    request.macAddress = GetMacAddress();
    const QByteArray bytes = encode(request);
    m_socket->Send(bytes.constData(), static_cast<int32_t>(bytes.size()));
}

int32_t HallSession::OnReceive(const void* data, int32_t length, IVeltrix*)
{
    const QByteArrayView message(static_cast<const char*>(data), length);
    switch (messageCode(message)) {
    case VersionNotice:
        onVersionNotice(decodeVersionNotice(message));
        break;
    case LoginReply:
        onLoginReply(decodeLoginReply(message));
        break;
    default:
        break;
    }
    return 0;
}

int32_t HallSession::OnClose(IVeltrix*, int32_t)
{
    // A lost lobby connection is not reported; a login still waiting for its
    // reply ends with the connection error.
    if (m_replyTimer.isActive()) {
        m_replyTimer.stop();
        fail(TimedOut);
    }
    return 0;
}

void HallSession::onVersionNotice(const VersionNoticeMessage& notice)
{
    m_lastNoticeValue = notice.noticeValue;
    if (m_loginPending == 0)
        return;
    if (notice.requiredVersion == m_ownVersion) {
        sendLoginRequest();
        return;
    }
    m_replyTimer.stop();
    emit updateRequired();
}

void HallSession::onLoginReply(const LoginReplyMessage& reply)
{
    m_replyTimer.stop();
    m_lastNoticeValue = 0;
    if (!reply.errorText.isEmpty()) {
        emit loginFailed(reply.errorText);
        return;
    }
    m_accountNumber = reply.accountNumber;
    m_userType = reply.userType;
    m_userLevel = reply.userLevel;
    m_loggedIn = true;
    ProcessValues::loginNetType = static_cast<int16_t>(reply.netType);
    AddRoomServers(m_roomServers, reply.roomServers, reply.netType);
    emit loginAccepted(reply);
}

void HallSession::fail(const QString& text)
{
    m_replyTimer.stop();
    emit loginFailed(text);
}
