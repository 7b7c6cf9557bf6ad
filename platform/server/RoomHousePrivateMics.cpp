// Private microphones: any number of holders, each publishing to a port of
// the media relay; a viewer watches one from a port of its own, opened when
// the viewer connects (for mode 3 only VIPs, for mode 4 once the holder
// agreed) and revoked when the viewer disconnects or is cut, or the
// microphone ends.

#include "RoomHouse.h"

#include "UserRights.h"

#include <QDebug>

using namespace RoomProtocol;

namespace {

// Sent as the position in mic_video and mic_closed for private microphones, outside the public
// positions 0 to PublicMics - 1.
constexpr int PrivatePosition = -1;

const QString VipsOnly = QStringLiteral("该私麦仅允许VIP用户连接。");
const QString ConsentAsked = QStringLiteral("已向对方发出连接私麦的请求，请等待对方同意。");
const QString ConsentRefused = QStringLiteral("%1(%2)拒绝了您的私麦连接请求。");
const QString UnseenAsking = QStringLiteral("隐身状态下不能请求连接需确认的私麦。");

} // namespace

void RoomHouse::openPrivateMic(Session& holder, int mode)
{
    if (!m_media)
        return notice(holder.connection, MicUnavailable);
    // Ends any public position, place in line or earlier private microphone, so a session
    // publishes on one microphone at a time; a refused port below then leaves it with none.
    endMic(holder);
    const MediaPorts::MicKey key = ++m_nextMicKey;
    holder.publishPort = m_media->openPort(key, holder.account.number, true, addressOf(holder));
    if (holder.publishPort == 0)
        return notice(holder.connection, MicUnavailable);
    // privateMic holds the key, and 0 means none, which connectPrivateMic checks before opening a
    // watch port.
    holder.privateMic = key;
    qInfo().noquote() << "room:" << holder.account.number << "opened a private microphone (mode"
                      << mode << ") in" << holder.room << "on port" << holder.publishPort;
    setMicMode(holder, mode);
    // The holder gets its own publish port as video; others who see the holder only get the
    // announcement and must connect to watch.
    Envelope own;
    *own.mutable_mic_video()->mutable_user() = userOf(holder);
    own.mutable_mic_video()->set_position(PrivatePosition);
    own.mutable_mic_video()->set_port(holder.publishPort);
    m_outbox.send(holder.connection, own);
    Envelope opened;
    *opened.mutable_private_mic_opened()->mutable_user() = userOf(holder);
    opened.mutable_private_mic_opened()->set_mode(mode);
    for (const ConnectionId connection : m_rooms.at(holder.room).sessions) {
        if (connection != holder.connection && sees(m_sessions.at(connection), holder))
            m_outbox.send(connection, opened);
    }
}

void RoomHouse::endPrivateMic(Session& holder)
{
    RoomState& state = m_rooms.at(holder.room);
    const int32_t account = holder.account.number;
    m_media->revokeMic(holder.privateMic); // the viewers' ports with the holder's
    holder.privateMic = 0;
    holder.publishPort = 0;
    // Consents and pending requests belong to this microphone, so a new one starts with none.
    holder.micConsents.clear();
    holder.micRequests.clear();
    qInfo().noquote() << "room:" << account << "closed the private microphone in" << holder.room;
    Envelope closed;
    closed.mutable_mic_closed()->set_id(account);
    closed.mutable_mic_closed()->set_position(PrivatePosition);
    // The holder may already be gone from the room's sessions; then nothing is sent to it.
    const bool present =
        std::ranges::find(state.sessions, holder.connection) != state.sessions.end();
    for (const ConnectionId connection : state.sessions) {
        Session& viewer = m_sessions.at(connection);
        // Only viewers with a watch port on this holder are told; erase returns how many entries
        // went.
        if (viewer.privateWatchPorts.erase(account) == 0)
            continue;
        m_outbox.send(connection, closed);
        // The holder hears of each removed viewer only where it sees the viewer, the same test
        // connectPrivateMic used when reporting it.
        if (present && sees(holder, viewer)) {
            Envelope gone;
            *gone.mutable_mic_viewer()->mutable_user() = userOf(viewer);
            gone.mutable_mic_viewer()->set_action(0);
            m_outbox.send(holder.connection, gone);
        }
    }
    if (present)
        m_outbox.send(holder.connection, closed);
    setMicMode(holder, NoMic);
}

void RoomHouse::connectPrivateMic(Session& viewer, int32_t holderAccount)
{
    Session* holder = permitted(viewer, RoomOperation::ConnectPrivateMic, holderAccount);
    if (!holder || viewer.privateWatchPorts.contains(holderAccount))
        return; // refused, or watching already
    if (!m_media || holder->privateMic == 0)
        return notice(viewer.connection, MicUnavailable);
    // A viewer the holder may not see watches unreported; asking needs being seen.
    const bool seen = sees(*holder, viewer);
    const int mode = holder->state.micMode;
    // A VIP private microphone takes only VIP viewers; a consent microphone needs the holder's
    // consent, which lasts across reconnects until the microphone ends or the viewer is cut.
    if (mode == VipPrivateMic && !IsVip(viewer.account.userLevel))
        return notice(viewer.connection, VipsOnly);
    const int32_t account = viewer.account.number;
    if (mode == ConsentPrivateMic && !holder->micConsents.contains(account)) {
        if (!seen)
            return notice(viewer.connection, UnseenAsking);
        // Asked once while the answer is awaited.
        if (!holder->micRequests.insert(account).second)
            return;
        Envelope asked;
        *asked.mutable_mic_consent_asked()->mutable_viewer() = userOf(viewer);
        m_outbox.send(holder->connection, asked);
        return notice(viewer.connection, ConsentAsked);
    }
    // Opened under the holder's key, so the revokeMic in endPrivateMic covers this port too.
    const uint16_t port = m_media->openPort(holder->privateMic, account, false, addressOf(viewer));
    if (port == 0)
        return notice(viewer.connection, MicUnavailable);
    viewer.privateWatchPorts[holderAccount] = port;
    Envelope video;
    *video.mutable_mic_video()->mutable_user() = userOf(*holder);
    video.mutable_mic_video()->set_position(PrivatePosition);
    video.mutable_mic_video()->set_port(port);
    m_outbox.send(viewer.connection, video);
    // The holder is told of the viewer only if it sees the viewer; stopWatching applies the same
    // test when the viewer goes.
    if (!seen)
        return;
    Envelope watching;
    *watching.mutable_mic_viewer()->mutable_user() = userOf(viewer);
    watching.mutable_mic_viewer()->set_action(1);
    m_outbox.send(holder->connection, watching);
}

void RoomHouse::answerMicRequest(Session& holder, const MicAnswer& answer)
{
    // Only an answer the holder was asked for.
    if (holder.micRequests.erase(answer.user()) == 0)
        return;
    // The request is already erased, so a second answer is ignored even when the viewer has left.
    Session* viewer = sessionOf(m_rooms.at(holder.room), answer.user());
    if (!viewer)
        return;
    if (!answer.agree())
        return notice(viewer->connection,
                      ConsentRefused.arg(holder.account.nickName).arg(holder.account.number));
    // Consent alone opens no port; the viewer must connect again, and that call then skips asking.
    holder.micConsents.insert(answer.user());
    Envelope given;
    *given.mutable_mic_consent_given()->mutable_holder() = userOf(holder);
    m_outbox.send(viewer->connection, given);
}

void RoomHouse::cutMicViewer(Session& holder, int32_t viewerAccount)
{
    Session* viewer = sessionOf(m_rooms.at(holder.room), viewerAccount);
    // Nothing happens unless the viewer watches this holder.
    if (viewer && viewer->privateWatchPorts.contains(holder.account.number))
        stopWatching(*viewer, holder, true);
}

void RoomHouse::stopWatching(Session& viewer, Session& holder, bool cut)
{
    const auto watched = viewer.privateWatchPorts.find(holder.account.number);
    if (watched == viewer.privateWatchPorts.end())
        return;
    m_media->revoke(watched->second);
    viewer.privateWatchPorts.erase(watched);
    // True from cutMicViewer, false from leaveMics, so leaving the room keeps a consent given.
    if (cut) {
        // Cut off: the consent goes too.
        holder.micConsents.erase(viewer.account.number);
        Envelope told;
        *told.mutable_private_mic_cut()->mutable_holder() = userOf(holder);
        m_outbox.send(viewer.connection, told);
    }
    if (!sees(holder, viewer))
        return; // never reported
    Envelope gone;
    *gone.mutable_mic_viewer()->mutable_user() = userOf(viewer);
    gone.mutable_mic_viewer()->set_action(0);
    m_outbox.send(holder.connection, gone);
}
