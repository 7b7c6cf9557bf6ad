#pragma once

// One room's link to its engine: binds the engine with the room's sink,
// keeps the room servers and the login, enters, reconnects after a lost
// link and leaves once. Everything the window shows about it goes out as
// signals; the rules of entering, failing, losing the link and closing live
// here.

#include "RoomActions.h"
#include "SessionDigest.h"
#include "TClientEngineHelper.h"

#include <QObject>
#include <QStringList>
#include <QTimer>

#include <memory>

struct RoomEntered
{
    QString roomName;
    int32_t room = 0;
    int32_t gold = 0;
    int32_t score = 0;
    int16_t userType = 0;
};

class RoomConnection : public QObject
{
    Q_OBJECT

public:
    static constexpr int DefaultReconnectMs = 15000;
    static constexpr int ReconnectMsPerServer = 8000;

    // The engine comes from the engine library unless a factory is given.
    explicit RoomConnection(CreateClientEngineFunction engineFactory = nullptr,
                            QObject* parent = nullptr);
    ~RoomConnection() override;

    // Creates the engine and registers the sink (whose address stays the
    // engine's sink variable for the room's life). False when the engine
    // library or its factory is missing.
    bool Create(IClientViewSink* sink);

    void AddRoomServer(uint32_t address);
    const QStringList& servers() const { return m_servers; }
    // The reconnection interval the hall gives: servers × 8000 ms.
    void setReconnectInterval(int ms) { tmrReConnect.setInterval(ms); }
    int reconnectInterval() const { return tmrReConnect.interval(); }
    bool reconnecting() const { return tmrReConnect.isActive(); }

    // The account's digest, read at every entry; without one the login's
    // own digest is kept here.
    void UseSessionDigest(std::shared_ptr<SessionDigest> digest) { m_digest = std::move(digest); }
    // The digest entries use: the session's, else the login's.
    QString sessionDigest() const
    {
        return m_digest ? m_digest->current() : m_login.PasswordDigest;
    }
    void SetLoginAndEnter(const TRoomLoginInfo& login);
    const TRoomLoginInfo& login() const { return m_login; }
    void Connect();

    // A profile save sent: its new password's digest (empty: none) waits
    // for the service's answer (the own nickname changed), then becomes the
    // session's. An entry refused before that answer tries it once.
    void KeepPendingDigest(const QString& digest) { m_pendingDigest = digest; }
    bool hasPendingDigest() const { return !m_pendingDigest.isEmpty(); }
    void ConfirmPendingDigest();

    // The engine's answers, as the room's sink passes them on.
    void Entered(const RoomEntered& entry);
    // Outside a reconnection the failure is reported (enterRefused); while
    // reconnecting it is not, and the timer goes on.
    void EnterFailed(const QString& reason);
    // Code 0: leaves the room and reports it (dismissed); code 1: the text as
    // a system message, a new engine (right after this call) and the
    // reconnection timer, whose ticks make an engine when there is none;
    // other codes: nothing.
    void Disconnected(const QString& text, int32_t code);
    void RoomNameChanged(int32_t room, const QString& name);

    // The first call starts closing and leaves the room when an engine is
    // held; every later call is refused (false).
    bool BeginClose();
    bool closing() const { return m_closing; }
    // No more events: the sink variable is emptied and the engine shut down.
    void Shutdown();

    RoomActions& actions() { return m_actions; }

signals:
    // The room-creation hint's text.
    void hint(const QString& text);
    void hintHidden();
    // A line for the private view, as a system message.
    void systemMessage(const QString& text);
    void entered(const RoomEntered& entry);
    void enterRefused(const QString& reason);
    void dismissed(const QString& text);
    void roomNameChanged(int32_t room, const QString& name);

private:
    void replaceEngine();

    TClientEngineHelper m_engineHelper;
    IClientViewSink* m_sink = nullptr; // the engine's sink variable
    RoomActions m_actions{m_engineHelper.engine()};
    QStringList m_servers;
    TRoomLoginInfo m_login;
    std::shared_ptr<SessionDigest> m_digest;
    QString m_pendingDigest;
    bool m_tryingPending = false;
    QString m_firstRefusal; // the reason given before the pending digest was tried
    QTimer tmrReConnect;
    bool m_closing = false;
};
