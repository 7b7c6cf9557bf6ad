/*
 * Drives one room's entry through RoomActions. Create gives a new engine the address of m_sink,
 * SetLoginAndEnter stores the login and calls Connect, and the sink's answers come back through
 * Entered, EnterFailed and Disconnected. A lost link (code 1) queues an engine replacement and
 * starts the reconnect timer, whose ticks call Connect until Entered stops it. A profile save's
 * pending digest is tried once when an entry is refused, and becomes the session's after an entry
 * succeeds. BeginClose leaves the room, and Shutdown ends all events.
 */
#include "RoomConnection.h"

#include "ProcessValues.h"

RoomConnection::RoomConnection(CreateClientEngineFunction engineFactory, QObject* parent)
    : QObject(parent), m_engineHelper(engineFactory)
{
    // Stays 15000 ms until the hall sets its own interval through setReconnectInterval.
    tmrReConnect.setInterval(DefaultReconnectMs);
    connect(&tmrReConnect, &QTimer::timeout, this, [this] {
        emit systemMessage(QStringLiteral("正在重连服务器...."));
        // If RoomActions holds no engine, the tick makes one before entering again.
        if (!m_actions.hasEngine())
            replaceEngine();
        Connect();
    });
}

RoomConnection::~RoomConnection()
{
    Shutdown();
}

void RoomConnection::Shutdown()
{
    tmrReConnect.stop();
    // The engine holds this variable's address, so emptying it before closing the engine leaves it
    // no sink to call.
    m_sink = nullptr;
    m_engineHelper.CloseInstance();
}

void RoomConnection::replaceEngine()
{
    // The engine gets the address of m_sink rather than its value, so the sink registered in
    // Create carries over to every replacement engine.
    if (m_engineHelper.CreateInstance())
        m_engineHelper.engine()->SetViewSink(&m_sink);
}

bool RoomConnection::Create(IClientViewSink* sink)
{
    m_sink = sink;
    if (!m_engineHelper.CreateInstance())
        return false;
    m_engineHelper.engine()->SetViewSink(&m_sink);
    return true;
}

void RoomConnection::AddRoomServer(uint32_t address)
{
    m_servers << QString::number(address);
}

void RoomConnection::SetLoginAndEnter(const TRoomLoginInfo& login)
{
    m_login = login;
    // A digest set through UseSessionDigest is kept; only without one does the first login's
    // digest become the session's.
    if (!m_digest)
        m_digest = std::make_shared<SessionDigest>(login.PasswordDigest);
    Connect();
}

void RoomConnection::Connect()
{
    emit hint(QStringLiteral("正在连接房间服务器..."));
    // Each entry overwrites the login's digest: the pending one during its single retry, otherwise
    // the session's current one.
    if (m_digest)
        m_login.PasswordDigest = m_tryingPending ? m_pendingDigest : m_digest->current();
    m_actions.EnterRoom(m_servers, m_login, ProcessValues::roomEntryCount);
}

void RoomConnection::ConfirmPendingDigest()
{
    if (m_pendingDigest.isEmpty() || !m_digest)
        return;
    m_digest->set(m_pendingDigest);
    m_pendingDigest.clear();
}

void RoomConnection::Entered(const RoomEntered& entry)
{
    // The save went through though its answer was lost with the link.
    if (m_tryingPending) {
        m_tryingPending = false;
        ConfirmPendingDigest();
    }
    emit hint(QStringLiteral("连接成功,正在加载数据..."));
    emit entered(entry);
    tmrReConnect.stop();
    // Counts successful entries; Connect passes the count to EnterRoom.
    ++ProcessValues::roomEntryCount;
}

void RoomConnection::EnterFailed(const QString& reason)
{
    QString shown = reason;
    // Only while a saved profile's digest is waiting and the room is not closing; otherwise the
    // reason goes straight to the report below.
    if (!m_pendingDigest.isEmpty() && !m_closing) {
        // Refused with the session's digest: the pending one, once.
        if (!m_tryingPending) {
            m_tryingPending = true;
            m_firstRefusal = reason;
            // Queued so that the retry starts after the engine has returned from reporting the
            // refusal; closing may begin in between, hence the check.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    if (!m_closing)
                        Connect();
                },
                Qt::QueuedConnection);
            return;
        }
        // The save never went through: the first refusal is the one that counts.
        m_tryingPending = false;
        m_pendingDigest.clear();
        // Example: refused with "A", then refused again with the pending digest as "B": the
        // pending digest is dropped and "A" is reported.
        shown = m_firstRefusal;
    }
    emit hintHidden();
    // While the timer runs the refusal stays silent, and the next tick tries again.
    if (!tmrReConnect.isActive())
        emit enterRefused(shown);
}

void RoomConnection::Disconnected(const QString& text, int32_t code)
{
    if (code == 0) {
        tmrReConnect.stop();
        m_actions.LeaveRoom();
        emit dismissed(text);
    } else if (code == 1) {
        emit systemMessage(text);
        // A fresh engine on the same sink variable, once the old one has
        // returned from this call; the timer enters again.
        QMetaObject::invokeMethod(this, &RoomConnection::replaceEngine, Qt::QueuedConnection);
        tmrReConnect.start();
    }
}

void RoomConnection::RoomNameChanged(int32_t room, const QString& name)
{
    emit roomNameChanged(room, name);
}

bool RoomConnection::BeginClose()
{
    if (m_closing)
        return false;
    m_closing = true;
    tmrReConnect.stop();
    m_actions.LeaveRoom();
    return true;
}
