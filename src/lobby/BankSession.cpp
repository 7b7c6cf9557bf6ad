#include "BankSession.h"

#include "Digest.h"
#include "Gbk.h"

using namespace HallProtocol;

int32_t BankRequestAmount(const QString& text)
{
    bool ok = false;
    const int32_t amount = text.trimmed().toInt(&ok, 10);
    return ok ? amount : 0;
}

std::optional<int32_t> BankMoveAmount(const QString& text)
{
    const int32_t amount = BankRequestAmount(text);
    return amount > 0 ? std::optional<int32_t>(amount) : std::nullopt;
}

BankSession::BankSession(IVeltrix* socket, int32_t accountNumber, QString loginDigest,
                         QObject* parent)
    : QObject(parent), m_socket(socket), m_accountNumber(accountNumber),
      m_loginDigest(std::move(loginDigest))
{
    if (m_socket)
        m_socket->SetSink(this);
}

BankSession::~BankSession()
{
    if (m_socket) {
        m_socket->Close(0);
        m_socket->SetSink(nullptr);
    }
}

void BankSession::Connect(const QString& serverAddress, uint16_t port)
{
    if (!m_socket || serverAddress.isEmpty()) {
        emit connectFailed();
        return;
    }
    m_socket->Close(0);
    if (m_socket->Connect(serverAddress.toLatin1().constData(), port) == 0)
        emit connectFailed();
}

void BankSession::Query(const QString& password, const QString& amountText)
{
    const QString digest = m_opened ? Md5Hex(Gbk::encode(password)) : m_loginDigest;
    m_opened = true;
    send(BankOperation::Query, digest, BankRequestAmount(amountText));
}

void BankSession::Move(BankOperation operation, int32_t amount, const QString& password)
{
    send(operation, Md5Hex(Gbk::encode(password)), amount);
}

void BankSession::send(BankOperation operation, const QString& digest, int32_t amount)
{
    if (!m_socket)
        return;
    BankRequestMessage request;
    request.accountNumber = m_accountNumber;
    request.passwordDigest = digest;
    request.operation = static_cast<uint16_t>(operation);
    request.amount = amount;
    const QByteArray bytes = encode(request);
    m_socket->Send(bytes.constData(), static_cast<int32_t>(bytes.size()));
}

int32_t BankSession::OnConnect(int32_t result, int32_t, IVeltrix*)
{
    if (result == 0)
        emit connected();
    else
        emit connectFailed();
    return 0;
}

int32_t BankSession::OnReceive(const void* data, int32_t length, IVeltrix*)
{
    const QByteArrayView message(static_cast<const char*>(data), length);
    if (messageCode(message) != BankReply)
        return 0;
    const BankReplyMessage reply = decodeBankReply(message);
    if (reply.errorText.isEmpty())
        emit balances(reply.carried, reply.bank);
    else
        emit refused(reply.errorText);
    return 0;
}

int32_t BankSession::OnClose(IVeltrix*, int32_t)
{
    return 0;
}
