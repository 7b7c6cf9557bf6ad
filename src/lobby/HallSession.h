#pragma once

// The hall's one connection to a lobby server: the server list with
// fall-back from one server to the next, hello, version notice, login
// request and login reply, and the room servers the reply brings. It is the
// socket's sink; outcomes are signals the login dialog and the hall window
// act on. Nothing waits without a bound: a login reply that does not come
// within LoginReplyTimeoutMs closes the session with the connection error.

#include "HallProtocol.h"
#include "IVeltrix.h"
#include "LobbyRules.h"
#include "SessionDigest.h"
#include "UncountedSink.h"

#include <QObject>
#include <QTimer>

#include <memory>

class HallSession : public QObject, public UncountedSink
{
    Q_OBJECT

public:
    static constexpr int LoginReplyTimeoutMs = 15000;

    // socket may be null (the socket library is missing): logins then fail
    // with the connection error.
    explicit HallSession(IVeltrix* socket, QObject* parent = nullptr);
    ~HallSession() override;

    // Reads "loginsl.dat" from the application directory; false when the
    // file is there but cannot be read (a missing file lists no servers).
    bool ReadLobbyServers();
    void setLobbyServers(const LobbyServers& servers) { m_servers = servers; }
    const LobbyServers& lobbyServers() const { return m_servers; }

    // Starts logging in with the account and password texts (mode 1 from the dialog).
    void StartLogin(int mode, const QString& accountText, const QString& password);

    int32_t accountNumber() const { return m_accountNumber; }
    uint16_t userType() const { return m_userType; }
    uint16_t userLevel() const { return m_userLevel; }
    bool loggedIn() const { return m_loggedIn; }
    uint32_t lastNoticeValue() const { return m_lastNoticeValue; }
    const QList<RoomServer>& roomServers() const { return m_roomServers; }
    const QString& passwordDigest() const { return m_digest->current(); }
    // The digest every room of this login reads at its entries.
    const std::shared_ptr<SessionDigest>& sessionDigest() const { return m_digest; }

    // The packed version this program compares with the lobby's requirement.
    void setOwnVersion(uint32_t version) { m_ownVersion = version; }

    // IVeltrixSink
    int32_t OnConnect(int32_t result, int32_t reserved, IVeltrix* session) override;
    int32_t OnReceive(const void* data, int32_t length, IVeltrix* session) override;
    int32_t OnClose(IVeltrix* session, int32_t closedByServer) override;

signals:
    // The login reply accepted the login (the dialog then takes the account lock).
    void loginAccepted(const HallProtocol::LoginReplyMessage& reply);
    // The login failed, with the text to show.
    void loginFailed(const QString& text);
    // The lobby requires another version of the program.
    void updateRequired();

private:
    void connectFirst();
    void attemptFailed();
    void sendHello();
    void sendLoginRequest();
    void onVersionNotice(const HallProtocol::VersionNoticeMessage& notice);
    void onLoginReply(const HallProtocol::LoginReplyMessage& reply);
    void fail(const QString& text);

    IVeltrix* m_socket;
    LobbyServers m_servers;
    QTimer m_replyTimer;
    QString m_accountText;
    QString m_password;
    std::shared_ptr<SessionDigest> m_digest = std::make_shared<SessionDigest>();
    uint32_t m_ownVersion = 0;
    int m_loginPending = 0;
    int32_t m_accountNumber = 0;
    uint16_t m_userType = 0;
    uint16_t m_userLevel = 0;
    bool m_loggedIn = false;
    uint32_t m_lastNoticeValue = 0;
    QList<RoomServer> m_roomServers;
};
