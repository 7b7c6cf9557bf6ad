/*
 * Runs one client's session with a room service over a UdpSocket and tells a view sink what
 * happens in the room. EnterRoom builds the entry request once and tries the known servers in
 * turn; connected() sends the request and starts an answer timer, and received() decodes each
 * envelope, or each one in a bundle, and dispatches it to handlers. These handlers update the
 * engine's records of the room, its users and this user before they call the sink. The state runs
 * Idle, Connecting, Entering, InRoom and back to Idle through closeSession, and requests sent
 * through sendInRoom go out only in InRoom. The engine is reference-counted, and entries from the
 * socket, the timer and posted work hold a KeepAlive, because a sink callback may release it.
 */
#include "ClientEngine.h"

#include "CameraChoice.h"
#include "ChatLines.h"
#include "DebugLog.h"
#include "EngineRecords.h"
#include "Gbk.h"
#include "NetUtils.h"
#include "RoomSettingsRules.h"
#include "UdpSocket.h"

#include <QCameraDevice>
#include <QCoreApplication>
#include <QMediaDevices>
#include <QObject>
#include <QTime>
#include <QTimer>

#include <algorithm>
#include <climits>
#include <cstring>
#include <random>

using namespace RoomProtocol;

namespace {

// User-facing texts for the engine's own entry failures and link losses; they are Gbk-encoded
// before they reach the sink.
const QString NoServer = QStringLiteral("没有可用的房间服务器！");
const QString CannotConnect = QStringLiteral("无法连接房间服务器，请稍后再试！");
const QString LinkLost = QStringLiteral("与房间服务器的连接已断开！");
const QString OtherVersion =
    QStringLiteral("房间服务器的版本与客户端不符，请更新客户端后再进入房间！");
const QString NoAnswer = QStringLiteral("房间服务器没有应答，请稍后再试！");

// Rolling tips of this kind and above go to the top of the chat frame.
constexpr int32_t TopTipKind = 1000000;
// Room ranks from which entering lines carry the relay link.
constexpr int RelayRank = 30;

// A null C string from the caller becomes an empty field rather than undefined behaviour.
std::string field(const char* text)
{
    return text ? std::string(text) : std::string();
}

// Texts from the service arrive as Gbk bytes and are decoded before they go into HTML.
QString decoded(const std::string& bytes)
{
    return Gbk::decode(bytesOf(bytes));
}

// Holds a reference for the length of a call that may release the engine.
class KeepAlive
{
public:
    // AddRef on construction and Release on destruction, so the engine cannot be deleted partway
    // through a handler. Any deletion happens only at the end of the scope.
    explicit KeepAlive(IUnknown* object) : m_object(object) { m_object->AddRef(); }
    ~KeepAlive() { m_object->Release(); }
    KeepAlive(const KeepAlive&) = delete;
    KeepAlive& operator=(const KeepAlive&) = delete;

private:
    IUnknown* m_object;
};

} // namespace

// The request id starts at a 64-bit random value, made of two 32-bit draws as high and low halves,
// and goes up by one for each request that carries an id.
ClientEngine::ClientEngine()
    : m_context(new QObject),
      m_nextRequestId(std::random_device{}() * uint64_t(0x100000000) + std::random_device{}())
{
    m_enterTimer = new QTimer(m_context);
    m_enterTimer->setSingleShot(true);
    m_enterTimer->setTimerType(Qt::PreciseTimer);
    m_enterTimer->setInterval(EnterAnswerTimeoutMs);
    // The state is checked again because the session may have moved on after the timer started.
    // KeepAlive covers failEntering's sink call, which may release the engine.
    QObject::connect(m_enterTimer, &QTimer::timeout, m_context, [this] {
        KeepAlive alive(this);
        if (m_state == State::Entering)
            failEntering(NoAnswer);
    });
    m_socket = new UdpSocket();
    // The engine holds a reference to its socket and gives it back in the destructor.
    m_socket->AddRef();
    m_socket->SetSink(&m_socketSink);
}

ClientEngine::~ClientEngine()
{
    // The sink is detached before Close, so no event raised while closing reaches an engine that
    // is being destroyed.
    m_socket->SetSink(nullptr);
    m_socket->Close(0);
    m_socket->Release();
    // Posted work and the timer die with the engine; the context may be the one running.
    m_enterTimer->stop();
    // Queued lambdas capture this, so they are removed before the engine goes. The context is
    // deleted later because the destructor may run inside one of its own posted calls.
    QCoreApplication::removePostedEvents(m_context);
    m_context->deleteLater();
}

int32_t ClientEngine::QueryInterface(const TGuid& iid, void** object)
{
    if (!object)
        return ComResult::Pointer;
    // Both interfaces are answered with the same IClientEngine pointer, and a reference is added
    // for the caller.
    if (iid == IUnknown::IID || iid == IClientEngine::IID) {
        *object = static_cast<IClientEngine*>(this);
        AddRef();
        return ComResult::Ok;
    }
    *object = nullptr;
    return ComResult::NoInterface;
}

int32_t ClientEngine::AddRef()
{
    return ++m_refCount;
}

int32_t ClientEngine::Release()
{
    // The count is kept in a local, because after delete this no member may be touched.
    const int32_t count = --m_refCount;
    if (count == 0)
        delete this;
    return count;
}

IClientViewSink* ClientEngine::sink() const
{
    // Null after LeaveRoom or Shutdown, or before SetViewSink. Reading through the variable each
    // time picks up a sink the client has replaced or cleared.
    return m_silenced || !m_sinkVariable ? nullptr : *m_sinkVariable;
}

void ClientEngine::post(std::function<void()> f)
{
    QMetaObject::invokeMethod(
        m_context,
        [this, f = std::move(f)] {
            KeepAlive alive(this);
            f();
        },
        Qt::QueuedConnection);
}

void ClientEngine::SetViewSink(IClientViewSink** sink)
{
    // The engine keeps the address of the client's sink variable, not the sink, so that variable
    // must outlive the engine or be detached with SetViewSink(nullptr).
    m_sinkVariable = sink;
}

void ClientEngine::AddServer(uint32_t address)
{
    m_servers.push_back(address);
}

void ClientEngine::ClearServers()
{
    m_servers.clear();
    m_serverIndex = 0;
}

void ClientEngine::EnterRoom(int32_t room, int32_t uid, const char* roomPassword,
                             const char* passwordDigest, uint16_t port, uint8_t hidden,
                             int32_t entryCount, int32_t)
{
    // After Shutdown, nothing can start a new session.
    if (m_shutdown)
        return;
    // Leaving silences the sink; a new entry turns it back on.
    m_silenced = false;
    m_enter.Clear();
    m_enter.set_version(Version);
    m_enter.set_room(room);
    m_enter.set_user(uid);
    m_enter.set_room_password(field(roomPassword));
    m_enter.set_password_digest(field(passwordDigest));
    m_enter.set_hidden(hidden != 0);
    m_enter.set_entry_count(entryCount);
    // The request says whether this client will show a camera, as judged by CameraChoice from the
    // settings and the number of video inputs found.
    m_enter.set_camera(CameraChoice::FromSettings(static_cast<int>(
                           QMediaDevices::videoInputs().size())) != CameraChoice::Disabled);
    m_port = port;
    m_serverIndex = 0;
    m_users.clear();
    if (m_servers.empty()) {
        m_state = State::Idle;
        // The failure is posted rather than given at once, so the sink hears of it after EnterRoom
        // returns, like any other entry result.
        post([this] {
            if (IClientViewSink* s = sink())
                s->OnEnterFailed(Gbk::encode(NoServer).constData());
        });
        return;
    }
    // The first server is tried; connected() moves on through the list.
    connectCurrentServer();
}

void ClientEngine::connectCurrentServer()
{
    // Precondition: m_servers is not empty and m_serverIndex lies within it. EnterRoom and
    // connected() check both before calling.
    m_state = State::Connecting;
    // Tests enter from several loopback addresses, one per engine: the
    // address in the environment at each connection is the one used.
    m_socket->SetSourceAddress(qEnvironmentVariable("TIVANO_ROOM_SOURCE_ADDRESS").toStdString());
    // A pending attempt or an open session is replaced.
    m_socket->Connect(IpToText(m_servers[m_serverIndex]).toLatin1().constData(), m_port);
}

void ClientEngine::send(const Envelope& message)
{
    const QByteArray bytes = encodeMessage(message);
    m_socket->Send(bytes.constData(), static_cast<int32_t>(bytes.size()));
}

void ClientEngine::sendInRoom(const Envelope& message)
{
    // Requests made outside a room are dropped silently, with no answer to the caller.
    if (m_state == State::InRoom)
        send(message);
}

// This returns the engine to Idle from any state and forgets the users. Since the sink is not
// told, each caller decides which event goes out, if any.
void ClientEngine::closeSession()
{
    m_enterTimer->stop();
    m_socket->Close(0);
    m_state = State::Idle;
    m_users.clear();
}

void ClientEngine::LeaveRoom()
{
    m_silenced = true;
    // Silencing and clearing the queue come first, so nothing of the old room reaches the sink
    // even while the leave is sent.
    QCoreApplication::removePostedEvents(m_context); // nothing of this room reaches a later one
    // A leave message is sent only when the service knows of the session; while still connecting,
    // the socket is just closed.
    if (m_state == State::Entering || m_state == State::InRoom) {
        Envelope leave;
        leave.mutable_leave();
        send(leave);
    }
    closeSession(); // the leave goes out before the disconnection notice
}

void ClientEngine::Shutdown()
{
    // Unlike LeaveRoom, no leave message is sent, and later EnterRoom calls are refused.
    m_shutdown = true;
    m_silenced = true;
    QCoreApplication::removePostedEvents(m_context);
    closeSession();
}

void ClientEngine::SendChat(int32_t toUid, const char* toNick, uint8_t whisper, uint8_t autoReply,
                            const char* html)
{
    Envelope chat;
    ChatRequest* body = chat.mutable_chat();
    body->set_to_user(toUid);
    body->set_to_nick(field(toNick));
    body->set_whisper(whisper != 0);
    body->set_auto_reply(autoReply != 0);
    body->set_text(field(html));
    sendInRoom(chat);
}

TRoomUserInfo* ClientEngine::GetUserInfo(int32_t uid)
{
    const auto it = m_users.find(uid);
    // Null for a user not in the engine's list; otherwise a pointer to the engine's own record of
    // that user.
    return it == m_users.end() ? nullptr : &it->second.record;
}

// The service judges every microphone request, private modes included.
void ClientEngine::OpenMyMic(int32_t micMode)
{
    Envelope request;
    request.mutable_mic()->set_mode(micMode);
    sendInRoom(request);
}
void ClientEngine::InviteToMic(int32_t micMode, int32_t uid)
{
    Envelope request;
    request.mutable_mic_invite()->set_mode(micMode);
    request.mutable_mic_invite()->set_user(uid);
    sendInRoom(request);
}
void ClientEngine::CloseMyMic()
{
    Envelope request;
    request.mutable_mic_close();
    sendInRoom(request);
}
void ClientEngine::DropUserMic(int32_t uid)
{
    Envelope request;
    request.mutable_mic_drop()->set_user(uid);
    sendInRoom(request);
}
void ClientEngine::SendGift(int32_t receiver, int32_t gift, int32_t quantity, const char* message,
                            int32_t world)
{
    Envelope request;
    GiftRequest* body = request.mutable_gift();
    body->set_to_user(receiver);
    body->set_gift(gift);
    body->set_quantity(quantity);
    body->set_message(field(message));
    body->set_world(world != 0);
    // Each gift, cheque, exchange, seal and loudspeaker request takes the next id, so no two
    // requests of this engine share one.
    body->set_request_id(m_nextRequestId++);
    sendInRoom(request);
}
// The nickname is the dialog's; the service names the receiver itself.
void ClientEngine::SendCheque(int32_t receiver, int32_t gift, int32_t amount, const char*)
{
    Envelope request;
    ChequeRequest* body = request.mutable_cheque();
    body->set_to_user(receiver);
    body->set_gift(gift);
    body->set_amount(amount);
    body->set_request_id(m_nextRequestId++);
    sendInRoom(request);
}
void ClientEngine::UpdateMyInfo(const char* digest, const char* nickName, const char* newDigest,
                                int32_t faceIndex)
{
    Envelope request;
    ProfileRequest* body = request.mutable_profile();
    body->set_digest(field(digest));
    body->set_nick(field(nickName));
    body->set_new_digest(field(newDigest));
    body->set_face(faceIndex);
    sendInRoom(request);
}
void ClientEngine::ExchangeScore(int32_t amount)
{
    Envelope request;
    request.mutable_exchange()->set_amount(amount);
    request.mutable_exchange()->set_request_id(m_nextRequestId++);
    sendInRoom(request);
}
void ClientEngine::RollDice(int32_t value)
{
    Envelope dice;
    dice.mutable_dice()->set_value(value);
    sendInRoom(dice);
}
void ClientEngine::AddFavourite()
{
    Envelope favourite;
    favourite.mutable_favourite();
    sendInRoom(favourite);
}
void ClientEngine::QueryUserDetail(int32_t uid)
{
    Envelope query;
    query.mutable_detail_query()->set_user(uid);
    sendInRoom(query);
}
// The nicknames are the user list's; the service names the user itself.
void ClientEngine::GiveSeal(int32_t uid, int32_t sealKey, const char*)
{
    Envelope request;
    SealRequest* body = request.mutable_seal_stamp();
    body->set_to_user(uid);
    body->set_key(sealKey);
    body->set_request_id(m_nextRequestId++);
    sendInRoom(request);
}
void ClientEngine::ClearSeal(int32_t uid, const char*)
{
    Envelope request;
    request.mutable_seal_clear()->set_to_user(uid);
    request.mutable_seal_clear()->set_request_id(m_nextRequestId++);
    sendInRoom(request);
}
void ClientEngine::QueryUserIP(int32_t uid)
{
    Envelope query;
    query.mutable_address_query()->set_user(uid);
    sendInRoom(query);
}
void ClientEngine::AddTempManager(int32_t uid)
{
    Envelope request;
    request.mutable_temp_manager()->set_user(uid);
    request.mutable_temp_manager()->set_appoint(true);
    sendInRoom(request);
}
void ClientEngine::RemoveTempManager(int32_t uid)
{
    Envelope request;
    request.mutable_temp_manager()->set_user(uid);
    request.mutable_temp_manager()->set_appoint(false);
    sendInRoom(request);
}
void ClientEngine::AddRoomManager(int32_t uid)
{
    Envelope request;
    request.mutable_room_manager()->set_user(uid);
    sendInRoom(request);
}
void ClientEngine::PunishUser(int32_t kind, int32_t uid)
{
    Envelope request;
    request.mutable_punish()->set_kind(kind);
    request.mutable_punish()->set_user(uid);
    sendInRoom(request);
}
void ClientEngine::SendTempNotice(const char* html)
{
    Envelope request;
    request.mutable_temp_notice()->set_text(field(html));
    sendInRoom(request);
}
void ClientEngine::SendSystemNotice(const char* html)
{
    Envelope request;
    request.mutable_system_notice()->set_text(field(html));
    sendInRoom(request);
}
void ClientEngine::SendLoudspeaker(const char* html, int32_t world)
{
    Envelope request;
    LoudspeakerRequest* body = request.mutable_loudspeaker();
    body->set_text(field(html));
    body->set_world(world != 0);
    body->set_request_id(m_nextRequestId++);
    sendInRoom(request);
}
void ClientEngine::SaveRoomSettings(const TRoomSettings* settings, uint8_t settingsChanged,
                                    const TRoomNotices* notices, uint8_t noticesChanged)
{
    // Nothing changed: nothing to send.
    if (!settings || !notices || (!settingsChanged && !noticesChanged))
        return;
    // The records stay as they are until the room's new settings arrive.
    Envelope request;
    SaveSettingsRequest* body = request.mutable_save_settings();
    *body->mutable_settings() = SettingsOf(*settings);
    *body->mutable_notices() = NoticesOf(*notices);
    body->set_settings_changed(settingsChanged != 0);
    body->set_notices_changed(noticesChanged != 0);
    sendInRoom(request);
}
void ClientEngine::ConnectPrivateMic(int32_t uid)
{
    Envelope request;
    request.mutable_private_mic_connect()->set_user(uid);
    sendInRoom(request);
}
void ClientEngine::DisconnectPrivateMic(int32_t uid)
{
    Envelope request;
    request.mutable_private_mic_disconnect()->set_user(uid);
    sendInRoom(request);
}
void ClientEngine::CutMicViewer(int32_t uid)
{
    Envelope request;
    request.mutable_mic_viewer_cut()->set_user(uid);
    sendInRoom(request);
}
void ClientEngine::AnswerMicRequest(int32_t uid, uint8_t agree)
{
    Envelope request;
    request.mutable_mic_answer()->set_user(uid);
    request.mutable_mic_answer()->set_agree(agree != 0);
    sendInRoom(request);
}
void ClientEngine::SetChatBan(int32_t uid, int32_t kind, int32_t durationMs, uint8_t ban)
{
    Envelope request;
    ChatBanRequest* body = request.mutable_chat_ban();
    body->set_user(uid);
    body->set_kind(kind);
    body->set_duration_ms(durationMs);
    body->set_ban(ban != 0);
    sendInRoom(request);
}
void ClientEngine::ShakeUser(int32_t uid)
{
    Envelope shake;
    shake.mutable_shake()->set_to_user(uid);
    sendInRoom(shake);
}

// ---- network events, on the engine's thread ----

int32_t ClientEngine::SocketSink::OnConnect(int32_t result, int32_t, IVeltrix*)
{
    // KeepAlive: the handlers call the sink, which may release the engine while the socket is
    // still inside this call.
    KeepAlive alive(&m_engine);
    m_engine.connected(result);
    return 0;
}

int32_t ClientEngine::SocketSink::OnReceive(const void* data, int32_t length, IVeltrix*)
{
    KeepAlive alive(&m_engine);
    m_engine.received(QByteArrayView(static_cast<const char*>(data), length));
    return 0;
}

int32_t ClientEngine::SocketSink::OnClose(IVeltrix*, int32_t)
{
    KeepAlive alive(&m_engine);
    m_engine.closed();
    return 0;
}

void ClientEngine::connected(int32_t result)
{
    // A connect result that comes after the session moved on, for example after a leave, is
    // ignored.
    if (m_state != State::Connecting)
        return;
    if (result == 0) {
        m_state = State::Entering;
        Envelope enter;
        *enter.mutable_enter() = m_enter;
        // The same entry request built in EnterRoom goes to whichever server answered.
        send(enter);
        // Every entry is answered: by the room, or by this bound.
        m_enterTimer->start();
        return;
    }
    // That server did not answer: the next one, then give up.
    if (++m_serverIndex < m_servers.size())
        return connectCurrentServer();
    m_state = State::Idle;
    if (IClientViewSink* s = sink())
        s->OnEnterFailed(Gbk::encode(CannotConnect).constData());
}

void ClientEngine::closed()
{
    // Closing an already idle session, as closeSession itself does, tells the sink nothing.
    if (m_state == State::Idle)
        return;
    // An entry still waiting for its answer is answered with the loss.
    if (m_state == State::Connecting || m_state == State::Entering)
        return failEntering(LinkLost);
    // Losing the link inside a room is reported as a disconnection with 1 as its second argument;
    // a dismissal passes 0.
    closeSession();
    if (IClientViewSink* s = sink())
        s->OnDisconnected(Gbk::encode(LinkLost).constData(), 1);
}

void ClientEngine::received(QByteArrayView message)
{
    Envelope envelope;
    // Each message that does not decode, or a bundle that holds another bundle, is counted and
    // logged. The rest of the bundle is still handled.
    if (!decodeMessage(message, &envelope))
        return droppedMalformed();
    if (!envelope.has_bundle())
        return dispatch(envelope);
    // A turn's messages in one packet, handled in their order.
    for (const std::string& part : envelope.bundle().messages()) {
        Envelope inner;
        if (!decodeMessage(QByteArrayView(part.data(), static_cast<qsizetype>(part.size())),
                           &inner) ||
            inner.has_bundle())
            droppedMalformed();
        else
            dispatch(inner);
    }
}

void ClientEngine::droppedMalformed()
{
    WriteDebugLine(
        QStringLiteral("Morvane: dropped a malformed message (%1 so far)").arg(++m_malformed));
}

void ClientEngine::dispatch(const Envelope& envelope)
{
    switch (envelope.body_case()) {
    case Envelope::kRefused:
        // A refusal closes the session whatever its state. The reason goes to the sink as the
        // bytes received, without the Gbk encoding given to the engine's own texts.
        closeSession();
        if (IClientViewSink* s = sink())
            s->OnEnterFailed(envelope.refused().reason().c_str());
        break;
    case Envelope::kEntered:
        entered(envelope.entered());
        break;
    case Envelope::kUsers:
        for (const User& user : envelope.users().users()) {
            // The list is walked under the sink's eye: a sink that leaves the room in OnUserEnter
            // stops the walk. userArrived would also ignore the rest once the state is no longer
            // InRoom.
            if (m_silenced)
                break; // the sink left the room during the list
            userArrived(user, false);
        }
        break;
    case Envelope::kUserEntered:
        userArrived(envelope.user_entered().user(), envelope.user_entered().announce());
        break;
    case Envelope::kUserLeft:
        userLeft(envelope.user_left());
        break;
    case Envelope::kLine:
        chatLine(envelope.line());
        break;
    case Envelope::kNotice:
        // Plain text, which may name users: escaped before it becomes HTML.
        systemMessage(decoded(envelope.notice().text()).toHtmlEscaped());
        break;
    case Envelope::kRoomText:
        roomText(envelope.room_text());
        break;
    case Envelope::kShaken:
        // Events like this one are shown only in a room; the same check guards every handler that
        // calls the sink.
        if (m_state == State::InRoom) {
            if (IClientViewSink* s = sink())
                s->OnShake();
        }
        break;
    case Envelope::kDiceLine:
        if (m_state == State::InRoom) {
            const DiceLine& dice = envelope.dice_line();
            showHtml(DiceLineHtml(PartyOf(dice.from()), dice.points()), true, 1);
        }
        break;
    case Envelope::kTypeChanged:
        userTypeChanged(envelope.type_changed());
        break;
    case Envelope::kBanChanged:
        chatBanChanged(envelope.ban_changed());
        break;
    case Envelope::kSealChanged:
        sealChanged(envelope.seal_changed());
        break;
    case Envelope::kUserChanged:
        userChanged(envelope.user_changed());
        break;
    case Envelope::kMicVideo:
        micVideo(envelope.mic_video());
        break;
    case Envelope::kMicClosed:
        if (m_state == State::InRoom) {
            if (IClientViewSink* s = sink())
                s->OnMicClosed(envelope.mic_closed().id(),
                               static_cast<int16_t>(envelope.mic_closed().position()));
        }
        break;
    case Envelope::kMicModeChanged:
        micModeChanged(envelope.mic_mode_changed());
        break;
    case Envelope::kPrivateMicOpened:
    case Envelope::kMicViewer:
    case Envelope::kPrivateMicCut:
    case Envelope::kMicConsentAsked:
    case Envelope::kMicConsentGiven:
        if (m_state == State::InRoom)
            privateMic(envelope);
        break;
    case Envelope::kDetail:
        if (m_state == State::InRoom) {
            const UserDetail& detail = envelope.detail();
            if (IClientViewSink* s = sink())
                s->OnUserDetail(detail.id(), detail.score(), detail.gold(), detail.address());
        }
        break;
    case Envelope::kSettingsChanged:
        settingsChanged(envelope.settings_changed());
        break;
    case Envelope::kLoudspeakerLine:
        if (m_state == State::InRoom) {
            const LoudspeakerLine& line = envelope.loudspeaker_line();
            const QString html = LoudspeakerLineHtml(PartyOf(line.from()), decoded(line.text()),
                                                     QTime::currentTime());
            if (IClientViewSink* s = sink())
                s->OnLoudspeaker(Gbk::encode(html).constData());
        }
        break;
    case Envelope::kNoticeLine:
        noticeLine(envelope.notice_line());
        break;
    case Envelope::kBalance:
        balance(envelope.balance());
        break;
    case Envelope::kGiftLine:
        giftLine(envelope.gift_line());
        break;
    case Envelope::kWorldGiftTip:
        worldGiftTip(envelope.world_gift_tip());
        break;
    case Envelope::kLuckyWin:
        luckyWin(envelope.lucky_win());
        break;
    case Envelope::kDismissed:
        closeSession();
        if (IClientViewSink* s = sink())
            s->OnDisconnected(envelope.dismissed().reason().c_str(), 0);
        break;
    default:
        // A request has no business coming this way.
        WriteDebugLine(QStringLiteral("Morvane: dropped a misdirected message (%1 so far)")
                           .arg(++m_malformed));
        break;
    }
}

void ClientEngine::failEntering(const QString& reason)
{
    // The session closes first, so the sink sees an idle engine when it is told, and a new
    // EnterRoom from inside the callback starts afresh.
    closeSession();
    if (IClientViewSink* s = sink())
        s->OnEnterFailed(Gbk::encode(reason).constData());
}

void ClientEngine::entered(const RoomEntered& message)
{
    if (m_state != State::Entering)
        return;
    // A room of another protocol version is refused; the state stays Entering until failEntering
    // closes the session.
    if (message.version() != Version)
        return failEntering(OtherVersion);
    // The answer came in time, so the timeout must not fire into the room.
    m_enterTimer->stop();
    m_state = State::InRoom;
    // The records are filled before OnRoomEntered, so the sink can read them from inside the
    // event.
    FillMyRecord(message.me(), message.gold(), message.score(), m_me);
    FillRoomSettings(message.settings(), m_settings);
    FillRoomNotices(message.notices(), m_notices);
    if (IClientViewSink* s = sink()) {
        s->OnRoomEntered(message.settings().name().c_str(), 0, message.room(), message.gold(),
                         message.score(), m_me.UserType, 0);
    }
}

void ClientEngine::userArrived(const User& user, bool announce)
{
    if (m_state != State::InRoom)
        return;
    // A user already listed is replaced by the newer data rather than added twice. The record is
    // kept even when no sink is set.
    RoomUser& entry = m_users[user.id()];
    entry.user = user;
    FillUserRecord(user, entry.record);
    IClientViewSink* s = sink();
    if (!s)
        return;
    s->OnUserEnter(user.id(), user.nick().c_str(), static_cast<int16_t>(user.face()),
                   static_cast<int16_t>(user.type()), static_cast<int16_t>(user.level()),
                   static_cast<int16_t>(user.week_star()), static_cast<int16_t>(user.mic_mode()),
                   user.camera(), user.hidden(), user.chat_banned(), user.seal_key());
    if (announce)
        showHtml(EnterLeaveHtml(PartyOf(user), true, m_me.UserType >= RelayRank), true, 3);
}

// The records change before the event, so the client reads the new values in it.
void ClientEngine::userChanged(const UserChanged& message)
{
    if (m_state != State::InRoom)
        return;
    const auto face = static_cast<int16_t>(message.face());
    // The stored user gets both nick and face; the listed record gets only the nick. This user's
    // own record gets both.
    if (const auto it = m_users.find(message.id()); it != m_users.end()) {
        it->second.user.set_nick(message.nick());
        it->second.user.set_face(message.face());
        it->second.record.NickName.setBytes(bytesOf(message.nick()));
    }
    if (message.id() == m_me.UserID) {
        m_me.NickName.setBytes(bytesOf(message.nick()));
        m_me.FaceIndex = face;
    }
    if (IClientViewSink* s = sink())
        s->OnNickChanged(message.id(), message.nick().c_str(), face);
}

void ClientEngine::userTypeChanged(const UserTypeChanged& message)
{
    if (m_state != State::InRoom)
        return;
    const auto type = static_cast<int16_t>(message.type());
    // An unknown user id still reaches the sink, so the client may track users the engine does not
    // list.
    if (const auto it = m_users.find(message.id()); it != m_users.end()) {
        it->second.user.set_type(message.type());
        it->second.record.UserType = type;
    }
    if (message.id() == m_me.UserID)
        m_me.UserType = type;
    if (IClientViewSink* s = sink())
        s->OnUserTypeChanged(message.id(), type);
}

void ClientEngine::chatBanChanged(const ChatBanChanged& message)
{
    if (m_state != State::InRoom)
        return;
    if (const auto it = m_users.find(message.id()); it != m_users.end())
        it->second.user.set_chat_banned(message.banned());
    if (message.id() == m_me.UserID)
        m_me.ChatBanned = message.banned() ? 1 : 0;
    if (IClientViewSink* s = sink())
        s->OnChatBanChanged(message.id(), 0, message.banned() ? 1 : 0);
}

void ClientEngine::micVideo(const MicVideo& message)
{
    if (m_state != State::InRoom)
        return;
    const User& user = message.user();
    // The relay listens where the room service does.
    const uint32_t server = m_servers.empty() ? 0 : m_servers[m_serverIndex];
    if (IClientViewSink* s = sink())
        s->OnMicVideo(user.id() == m_me.UserID ? 1 : 0, user.id(), user.nick().c_str(),
                      static_cast<int16_t>(user.type()), static_cast<int16_t>(user.level()),
                      static_cast<int16_t>(user.mic_mode()),
                      static_cast<int16_t>(message.position()), server, 0,
                      static_cast<uint16_t>(message.port()));
}

void ClientEngine::micModeChanged(const MicModeChanged& message)
{
    if (m_state != State::InRoom)
        return;
    if (const auto it = m_users.find(message.id()); it != m_users.end())
        it->second.user.set_mic_mode(message.mode());
    if (message.id() == m_me.UserID)
        m_me.MicMode = static_cast<int16_t>(message.mode());
    if (IClientViewSink* s = sink())
        s->OnMicModeChanged(message.id(), 0, 0, 0, static_cast<int16_t>(message.mode()));
}

// What the service tells of private microphones. The lines a link of which
// names the line get the engine's own line number.
void ClientEngine::privateMic(const Envelope& envelope)
{
    switch (envelope.body_case()) {
    case Envelope::kPrivateMicOpened: {
        const PrivateMicOpened& opened = envelope.private_mic_opened();
        // The line number is incremented before use, so each such line gets a number one above the
        // last.
        showHtml(PrivateMicOpenedHtml(PartyOf(opened.user()), opened.mode(), ++s_lineNumber), true,
                 3);
        break;
    }
    case Envelope::kMicViewer: {
        const User& viewer = envelope.mic_viewer().user();
        if (IClientViewSink* s = sink())
            s->OnMicViewer(viewer.id(), viewer.nick().c_str(), static_cast<int16_t>(viewer.level()),
                           static_cast<int16_t>(viewer.type()),
                           static_cast<int16_t>(envelope.mic_viewer().action()));
        break;
    }
    case Envelope::kPrivateMicCut: {
        const User& holder = envelope.private_mic_cut().holder();
        if (IClientViewSink* s = sink())
            s->OnPrivateMicCut(holder.id(), holder.nick().c_str());
        break;
    }
    case Envelope::kMicConsentAsked:
        // These consent texts go out as non-public system messages.
        systemMessage(MicConsentAskedHtml(PartyOf(envelope.mic_consent_asked().viewer())));
        break;
    case Envelope::kMicConsentGiven:
        systemMessage(
            MicConsentGivenHtml(PartyOf(envelope.mic_consent_given().holder()), ++s_lineNumber));
        break;
    default:
        break;
    }
}

void ClientEngine::sealChanged(const SealChanged& message)
{
    if (m_state != State::InRoom)
        return;
    if (const auto it = m_users.find(message.id()); it != m_users.end())
        it->second.user.set_seal_key(message.key());
    if (IClientViewSink* s = sink())
        s->OnSealChanged(message.id(), message.key());
}

void ClientEngine::settingsChanged(const SettingsChanged& message)
{
    if (m_state != State::InRoom)
        return;
    // The old name is saved first so the event fires only when the name really changed. Other
    // settings and notices are updated silently.
    const QByteArray oldName = m_settings.RoomName.bytes();
    FillRoomSettings(message.settings(), m_settings);
    FillRoomNotices(message.notices(), m_notices);
    if (m_settings.RoomName.bytes() == oldName)
        return;
    if (IClientViewSink* s = sink())
        s->OnRoomNameChanged(m_enter.room(), m_settings.RoomName.bytes().constData());
}

// Notices are shown to everyone as the room's own lines: never masked or filtered.
void ClientEngine::noticeLine(const NoticeLine& notice)
{
    if (m_state != State::InRoom)
        return;
    const QString text = decoded(notice.text());
    // System notices are shown with emoticons expanded. Any other kind is shown as a temporary
    // notice from its sender.
    showHtml(notice.kind() == NoticeLine::SYSTEM ? ExpandEmoticons(text)
                                                 : TempNoticeHtml(PartyOf(notice.from()), text),
             true, 0);
}

// What a gift line, a world gift's tip or a win names of a gift.
GiftLineParts ClientEngine::giftParts(const User& from, const User& to, int32_t gift,
                                      int32_t quantity, const std::string& name,
                                      const std::string& message)
{
    GiftLineParts parts;
    parts.sender = PartyOf(from);
    parts.receiver = PartyOf(to);
    parts.gift = gift;
    parts.quantity = quantity;
    // The unit comes from the sink, as Gbk bytes, and is empty when no sink is set.
    if (IClientViewSink* s = sink())
        parts.unit = Gbk::decode(s->GetGiftUnit(gift));
    parts.name = decoded(name);
    parts.message = decoded(message);
    return parts;
}

// The parties take the gift into their statistics first; everybody sees
// the line, the receiver a prompt and, for the top-priced gift, everybody
// an announcement, each unless its mask hides it.
void ClientEngine::giftLine(const GiftLine& line)
{
    // The sink is fetched again before each later use, since any sink call, giftParts included,
    // may leave the room and silence it.
    IClientViewSink* s = sink();
    if (m_state != State::InRoom || !s)
        return;
    GiftLineParts parts = giftParts(line.from(), line.to(), line.gift(), line.quantity(),
                                    line.name(), line.message());
    parts.cheque = line.cheque();
    const int32_t own = m_me.UserID;
    // OnGift goes only to the two parties, and they get it before the line is shown.
    if (line.from().id() == own || line.to().id() == own) {
        // The cost and the earnings are 64-bit here but 32-bit for the sink: a negative value
        // becomes 0, and 3,000,000,000 becomes 2,147,483,647.
        const auto clamped = [](int64_t value) {
            return static_cast<int32_t>(std::clamp<int64_t>(value, 0, INT32_MAX));
        };
        s->OnGift(line.from().id(), line.to().id(), line.from().nick().c_str(),
                  line.to().nick().c_str(), line.gift(), line.kind(), line.quantity(),
                  line.name().c_str(), clamped(line.cost()), clamped(line.earned()));
    }
    showHtml(GiftLineHtml(parts, m_me.UserType >= RelayRank, QTime::currentTime()), true, 4);
    constexpr uint8_t ReceivedGiftMask = 5;
    constexpr uint8_t TopGiftMask = 8;
    if (line.to().id() == own && (s = sink()) && !s->IsMasked(ReceivedGiftMask))
        showHtml(GiftPromptHtml(parts), false, 0);
    // Both the price check and the mask check go through the sink, which is fetched anew before
    // each.
    if ((s = sink()) && s->IsTopPriced(line.gift()) && (s = sink()) && !s->IsMasked(TopGiftMask))
        showHtml(TopGiftHtml(parts), false, 0);
}

// A world gift's tip goes to the loudspeaker view, unless masked.
void ClientEngine::worldGiftTip(const WorldGiftTip& tip)
{
    constexpr uint8_t GiftTipInLoudspeakerMask = 4;
    IClientViewSink* s = sink();
    // A masked tip is dropped before any parts are built.
    if (m_state != State::InRoom || !s || s->IsMasked(GiftTipInLoudspeakerMask))
        return;
    const GiftLineParts parts =
        giftParts(tip.from(), tip.to(), tip.gift(), tip.quantity(), tip.name(), {});
    const QString html = WorldGiftTipHtml(parts, tip.room(), QTime::currentTime());
    // giftParts called the sink, so it is fetched again before the loudspeaker event.
    if ((s = sink()))
        s->OnLoudspeaker(Gbk::encode(html).constData());
}

void ClientEngine::luckyWin(const LuckyWin& win)
{
    constexpr uint8_t LuckyWinMask = 9;
    IClientViewSink* s = sink();
    if (m_state != State::InRoom || !s || s->IsMasked(LuckyWinMask))
        return;
    showHtml(LuckyWinHtml(PartyOf(win.who()), decoded(win.name()), win.multiple(), win.gold()),
             true, 0);
}

// The record holds the new balances before the event.
void ClientEngine::balance(const Balance& message)
{
    if (m_state != State::InRoom)
        return;
    // The balances are stored before the event, so the sink reads the new values from the record.
    m_me.Gold = message.gold();
    m_me.Score = message.score();
    if (IClientViewSink* s = sink())
        s->OnBalance(message.gold(), message.score());
}

void ClientEngine::userLeft(const UserLeft& message)
{
    const auto it = m_users.find(message.id());
    // A leave for a user who is not listed is ignored entirely, with no event and no line.
    if (m_state != State::InRoom || it == m_users.end())
        return;
    // The line is built from the stored user before it is erased, since the leave message carries
    // only the id.
    const QString line = EnterLeaveHtml(PartyOf(it->second.user), false, false);
    m_users.erase(it);
    if (IClientViewSink* s = sink())
        s->OnUserLeave(message.id());
    if (message.announce())
        showHtml(line, true, 3);
}

void ClientEngine::chatLine(const ChatLine& line)
{
    if (m_state != State::InRoom)
        return;
    // A colour word goes to the sink as raw bytes and shows no HTML chat line.
    if (line.colour_word()) {
        if (IClientViewSink* s = sink()) {
            const User& from = line.from();
            const User& to = line.to();
            s->OnColourWord(from.nick().c_str(), to.nick().c_str(), line.text().c_str(), from.id(),
                            to.id(), from.type(), from.level(), to.type(), to.level(),
                            from.seal_key(), to.seal_key());
        }
        return;
    }
    showHtml(IncomingChatHtml(PartyOf(line.from()), PartyOf(line.to()), decoded(line.text()),
                              line.whisper(), QTime::currentTime()),
             !line.whisper(), line.whisper() ? 2 : 1);
    // The auto-reply request comes after the line is shown, so the line is on screen before any
    // reply.
    if (line.ask_auto_reply()) {
        if (IClientViewSink* s = sink())
            s->OnAutoReplyRequest(line.from().id(), line.from().nick().c_str(), 0);
    }
}

void ClientEngine::roomText(const RoomText& text)
{
    IClientViewSink* s = sink();
    if (!s || m_state != State::InRoom)
        return;
    switch (text.kind()) {
    case RoomText::NOTE:
        s->OnRoomNote(text.text().c_str());
        break;
    case RoomText::TIP_CHAT:
        s->OnRollingTip(text.text().c_str(), 0);
        break;
    case RoomText::TIP_TOP:
        s->OnRollingTip(text.text().c_str(), TopTipKind);
        break;
    case RoomText::WELCOME: {
        // The owner's greeting, with the style the owner chose after the last "{style}".
        const WelcomeParts welcome = SplitWelcome(decoded(text.text()));
        showHtml(welcome.style.isEmpty() ? welcome.body
                                         : QStringLiteral("<FONT STYLE=\"%1\">%2</FONT>")
                                               .arg(welcome.style.toHtmlEscaped(), welcome.body),
                 false, 0);
        break;
    }
    default:
        break;
    }
}

void ClientEngine::systemMessage(const QString& text)
{
    showHtml(SystemMessageHtml(text), false, 0);
}

void ClientEngine::showHtml(const QString& html, bool isPublic, int32_t kind)
{
    // All HTML shown goes out Gbk-encoded, and isPublic becomes 1 or 0 for the sink.
    if (IClientViewSink* s = sink())
        s->OnShowMessage(Gbk::encode(html).constData(), isPublic ? 1 : 0, kind);
}
