#pragma once

// The personal bank's own connection to a lobby server: connect, query the
// balances, deposit and withdraw. It is the socket's sink and reports
// outcomes as signals; the bank window only wires its controls to it. The
// session's first query carries the digest of the login password (the same
// password guards the bank, and the box is still empty when the bank opens);
// every later request carries the digest of the password the user typed.

#include "HallProtocol.h"
#include "IVeltrix.h"
#include "UncountedSink.h"

#include <QObject>

#include <optional>

// The amount box's rule: a decimal whole number greater than 0, or nothing.
std::optional<int32_t> BankMoveAmount(const QString& text);
// What a request carries for the amount box: its decimal value, 0 when it is not one.
int32_t BankRequestAmount(const QString& text);

class BankSession : public QObject, public UncountedSink
{
    Q_OBJECT

public:
    // socket may be null (the socket library is missing): connecting then fails.
    BankSession(IVeltrix* socket, int32_t accountNumber, QString loginDigest,
                QObject* parent = nullptr);
    ~BankSession() override;

    // Closes the connection (without an event) and opens a new one.
    void Connect(const QString& serverAddress, uint16_t port);
    // Asks for the balances; the session's first query proves the account
    // with the login password, later ones with password.
    void Query(const QString& password, const QString& amountText);
    // Moves amount coins into the bank (Deposit) or out of it (Withdraw).
    void Move(HallProtocol::BankOperation operation, int32_t amount, const QString& password);

    // IVeltrixSink
    int32_t OnConnect(int32_t result, int32_t reserved, IVeltrix* session) override;
    int32_t OnReceive(const void* data, int32_t length, IVeltrix* session) override;
    int32_t OnClose(IVeltrix* session, int32_t closedByServer) override;

signals:
    void connected();
    void connectFailed();
    void balances(int32_t carried, int32_t bank);
    void refused(const QString& text);

private:
    void send(HallProtocol::BankOperation operation, const QString& digest, int32_t amount);

    IVeltrix* m_socket;
    int32_t m_accountNumber;
    QString m_loginDigest;
    bool m_opened = false; // the opening query was sent
};
