/*
 * Answers the lobby's hall protocol on a worker thread of its own. start binds the peer and
 * launches run, which polls every 50 ms, strips the leading packet-id byte from user messages and
 * passes them to reply. reply sends hello, login and bank requests to their handlers and gets back
 * an encoded answer, or an empty one for none. login and bank both look up the account and check
 * the request's password digest against the stored verifier. A completed bank move reports the new
 * carried gold through the balance listener.
 */
#include "LobbyService.h"

#include "HallProtocol.h"
#include "PasswordVerifier.h"
#include "Store.h"

#include <QDebug>

using namespace HallProtocol;
using HallProtocol::BankOperation;

namespace {

const QString UnknownAccount = QStringLiteral("该帐号不存在，请检查您输入的帐号！");
const QString WrongPassword = QStringLiteral("密码错误，请重新输入！");

} // namespace

LobbyService::LobbyService(Store& database, const ServerConfig& config,
                           BalanceListener balanceChanged)
    : m_database(database), m_config(config), m_balanceChanged(std::move(balanceChanged))
{
}

LobbyService::~LobbyService()
{
    stop();
}

bool LobbyService::start(QString* error)
{
    if (!m_peer.Startup(1024, m_config.host.toStdString(), m_config.lobbyPort)) {
        *error = QStringLiteral("cannot bind the lobby to %1:%2")
                     .arg(m_config.host)
                     .arg(m_config.lobbyPort);
        return false;
    }
    m_running = true;
    // m_running is set before the thread starts, so run's loop is entered.
    m_worker = std::thread([this] { run(); });
    return true;
}

void LobbyService::stop()
{
    // The exchange makes stop idempotent, and it does nothing when start failed; the destructor
    // relies on this.
    if (!m_running.exchange(false))
        return;
    // The worker is joined before the peer shuts down, so run never touches a peer that has been
    // shut down.
    m_worker.join();
    m_peer.Shutdown(300);
}

void LobbyService::run()
{
    while (m_running) {
        m_peer.WaitForPacket(std::chrono::milliseconds(50));
        while (auto packet = m_peer.Receive()) {
            // Only user messages get an answer; their first byte is the packet id.
            if (packet->data.empty() || packet->data[0] != net::PacketId::MessageUser)
                continue; // connection events need no answer
            // The view points into the packet's data, so it must not outlive this iteration.
            const QByteArrayView message(reinterpret_cast<const char*>(packet->data.data()) + 1,
                                         static_cast<qsizetype>(packet->data.size()) - 1);
            QByteArray answer = reply(message);
            if (answer.isEmpty())
                continue;
            // The packet id is put back in front, since reply works on the bare message.
            answer.prepend(static_cast<char>(net::PacketId::MessageUser));
            m_peer.Send(answer.constData(), static_cast<size_t>(answer.size()), packet->connection);
        }
    }
}

QByteArray LobbyService::reply(QByteArrayView message)
{
    switch (messageCode(message)) {
    case Hello:
        return encode(VersionNoticeMessage{0, m_config.requiredVersion});
    case LoginRequest:
        return login(message);
    case BankRequest:
        return bank(message);
    default:
        return {}; // unknown or short messages are ignored
    }
}

QByteArray LobbyService::login(QByteArrayView message)
{
    // The plain password field of the request is never read: the digest decides.
    const LoginRequestMessage request = decodeLoginRequest(message);
    // A name login looks the account up by its trimmed name; otherwise the number decides.
    const std::optional<Account> account =
        request.nameLogin ? m_database.accountByName(request.accountName.trimmed())
                          : m_database.account(request.accountNumber);
    LoginReplyMessage reply;
    if (!account) {
        // An unknown account gets no account number in the reply, only the error text.
        reply.errorText = UnknownAccount;
        return encode(reply);
    }
    // The number is filled in before the password check, so a refused login also carries it.
    reply.accountNumber = account->number;
    if (!PasswordVerifier::check(account->verifier, request.passwordDigest)) {
        qInfo().noquote() << "lobby: refused login of" << account->number;
        reply.errorText = WrongPassword;
        return encode(reply);
    }
    qInfo().noquote() << "lobby: login of" << account->number;
    reply.nickName = account->nickName;
    reply.faceIndex = account->faceIndex;
    reply.points = account->score;
    reply.gold = account->gold;
    reply.userType = account->userType;
    reply.userLevel = static_cast<uint16_t>(account->userLevel);
    reply.weekStar = account->weekStar;
    reply.netType = m_config.netType;
    reply.roomServers = m_config.loginRoomServers();
    return encode(reply);
}

QByteArray LobbyService::bank(QByteArrayView message)
{
    const BankRequestMessage request = decodeBankRequest(message);
    BankReplyMessage reply;
    const std::optional<Account> account = m_database.account(request.accountNumber);
    if (!account) {
        reply.errorText = UnknownAccount;
        return encode(reply);
    }
    if (!PasswordVerifier::check(account->verifier, request.passwordDigest)) {
        reply.errorText = WrongPassword;
        return encode(reply);
    }
    // Operation codes above Query's value are refused before the store is touched.
    if (request.operation > static_cast<uint16_t>(BankOperation::Query)) {
        reply.errorText = QStringLiteral("不支持的银行操作！");
        return encode(reply);
    }
    const BankOutcome outcome = m_database.bank(
        account->number, static_cast<BankOperation>(request.operation), request.amount);
    reply.errorText = outcome.error;
    reply.carried = outcome.gold;
    reply.bank = outcome.bank;
    // The gold carried changed: the rooms the account is in hear of it.
    if (outcome.error.isEmpty() &&
        request.operation != static_cast<uint16_t>(BankOperation::Query) && m_balanceChanged)
        m_balanceChanged(account->number, outcome.gold, account->score);
    return encode(reply);
}
