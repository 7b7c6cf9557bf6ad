// Public microphones: three positions a room's users take in turn, the
// others waiting in line; each holder publishes to a port of the media relay
// and everyone who sees the holder watches from a port of their own. The
// requests of the private ones start here too.

#include "RoomHouse.h"

#include "Gbk.h"
#include "UserRights.h"

#include <QDebug>

using namespace RoomProtocol;

namespace {

// Compared with the sender's rank: below it, a microphone is only taken where the room allows it
// freely, and for private ones a VIP also passes.
constexpr int MicRightRank = 30; // room managers and up take a microphone in any room

const QString NoFreeMic = QStringLiteral("本房间不允许自由上麦，请联系管理员邀请您上麦。");
const QString NoFreePrivateMic = QStringLiteral("本房间不允许自由上私麦，请联系管理员。");
const QString UnknownMicMode = QStringLiteral("没有这种麦。");
const QString InvitedToMic = QStringLiteral("%1(%2)邀请您主持节目。");
const QString InvitedToVipMic = QStringLiteral("%1(%2)邀请您上VIP私麦。");
const QString DroppedFromMic = QStringLiteral("%1(%2)取消了您的主持。");

} // namespace

void RoomHouse::openMic(Session& sender, int mode)
{
    const Room& room = m_rooms.at(sender.room).room;
    // Private modes never use the line; asking again for the mode already held does nothing, and
    // any other private mode goes to openPrivateMic, which ends the current microphone first.
    if (IsPrivateMicMode(mode)) {
        if (sender.state.micMode == mode)
            return;
        if (!room.freePrivateMic && !IsVip(sender.account.userLevel) && sender.rank < MicRightRank)
            return notice(sender.connection, NoFreePrivateMic);
        return openPrivateMic(sender, mode);
    }
    if (mode != PublicMic)
        return notice(sender.connection, UnknownMicMode);
    if (sender.state.micMode == PublicMic || sender.state.micMode == InLine)
        return; // on it, or waiting already
    if (!room.freePublicMic && sender.rank < MicRightRank)
        return notice(sender.connection, NoFreeMic);
    if (!m_media)
        return notice(sender.connection, MicUnavailable);
    // Only a private microphone can be ended here, since a user on a public position or in line
    // has already returned above.
    endMic(sender); // a private one
    RoomState& state = m_rooms.at(sender.room);
    // A free position is taken directly only while nobody waits; otherwise the sender goes to the
    // back and serveMicLine fills free positions from the front. Example: line [A], position 2
    // free: the sender is appended, A gets position 2, and the sender stays in line.
    for (int position = 0; state.micLine.empty() && position < PublicMics; ++position) {
        if (state.micHolders[position] == 0)
            return giveMic(sender, position);
    }
    // Behind those already waiting, who go first should a position be free.
    state.micLine.push_back(sender.account.number);
    setMicMode(sender, InLine);
    serveMicLine(state);
}

void RoomHouse::inviteToMic(Session& sender, const MicInviteRequest& request)
{
    // The VIP private microphone is opened for the target without asking the target, and it ends
    // whatever microphone the target had.
    if (request.mode() == VipPrivateMic) {
        Session* target = permitted(sender, RoomOperation::InviteToVipMic, request.user());
        if (!target)
            return;
        if (!m_media)
            return notice(sender.connection, MicUnavailable);
        notice(target->connection,
               InvitedToVipMic.arg(sender.account.nickName).arg(sender.account.number));
        return openPrivateMic(*target, VipPrivateMic);
    }
    if (request.mode() != PublicMic)
        return notice(sender.connection, UnknownMicMode);
    Session* target = permitted(sender, RoomOperation::InviteToMic, request.user());
    if (!target)
        return;
    if (!m_media)
        return notice(sender.connection, MicUnavailable);
    // Unlike openMic, an invited user skips the line: removed from it if waiting, then given the
    // first free position, or else put at its front.
    endMic(*target); // a private one
    notice(target->connection,
           InvitedToMic.arg(sender.account.nickName).arg(sender.account.number));
    RoomState& state = m_rooms.at(sender.room);
    std::erase(state.micLine, target->account.number);
    for (int position = 0; position < PublicMics; ++position) {
        if (state.micHolders[position] == 0)
            return giveMic(*target, position);
    }
    // At the front, the next freed position goes to the invited user; serveMicLine is not called
    // because no position is free.
    state.micLine.push_front(target->account.number);
    setMicMode(*target, InLine);
}

void RoomHouse::dropMic(Session& sender, int32_t target)
{
    // The target's current mode picks which right is checked, so dropping a private microphone
    // needs its own permission; a target not found here is checked as a public drop.
    const Session* shown = sessionOf(m_rooms.at(sender.room), target);
    const bool onPrivate = shown && IsPrivateMicMode(shown->state.micMode);
    Session* found = permitted(
        sender, onPrivate ? RoomOperation::DropPrivateMic : RoomOperation::DropMic, target);
    if (!found)
        return;
    notice(found->connection,
           DroppedFromMic.arg(sender.account.nickName).arg(sender.account.number));
    endMic(*found);
}

void RoomHouse::giveMic(Session& holder, int position)
{
    RoomState& state = m_rooms.at(holder.room);
    // Public and private microphones draw fresh keys from the same counter; a position's key is
    // kept in micKeys so endMic can revoke it.
    const MediaPorts::MicKey key = ++m_nextMicKey;
    state.micHolders[position] = holder.account.number;
    state.micKeys[position] = key;
    holder.publishPort = m_media->openPort(key, holder.account.number, true, addressOf(holder));
    if (holder.publishPort == 0) {
        // Off the line too, if it came from there: the position stays free.
        state.micHolders[position] = 0;
        state.micKeys[position] = 0;
        // Set whether the holder came from openMic, inviteToMic or the line; serveMicLine then
        // tries the next waiter for this position.
        setMicMode(holder, NoMic);
        return notice(holder.connection, MicUnavailable);
    }
    qInfo().noquote() << "room:" << holder.account.number << "took microphone" << position << "in"
                      << holder.room << "on port" << holder.publishPort;
    setMicMode(holder, PublicMic);
    // Each session in the room that sees the holder gets a watch port from tellMic; the holder
    // itself is sent its publish port instead.
    for (const ConnectionId connection : state.sessions) {
        Session& viewer = m_sessions.at(connection);
        if (connection == holder.connection || sees(viewer, holder))
            tellMic(viewer, holder, position);
    }
}

void RoomHouse::serveMicLine(RoomState& state)
{
    for (int position = 0; position < PublicMics; ++position) {
        // A position stays free when the relay has no port for the one given it.
        while (state.micHolders[position] == 0 && !state.micLine.empty()) {
            const int32_t next = state.micLine.front();
            state.micLine.pop_front();
            Session* waiting = sessionOf(state, next);
            if (waiting && waiting->state.micMode == InLine)
                giveMic(*waiting, position);
        }
    }
}

void RoomHouse::tellMic(Session& viewer, const Session& holder, int position)
{
    // The holder is sent its publish port; a viewer gets a port of its own, and a refused one
    // leaves watchPorts at 0 and sends nothing.
    const bool own = viewer.connection == holder.connection;
    const MediaPorts::MicKey key = m_rooms.at(holder.room).micKeys[position];
    if (!own) {
        viewer.watchPorts[position] =
            m_media->openPort(key, viewer.account.number, false, addressOf(viewer));
        if (viewer.watchPorts[position] == 0)
            return; // no picture for this one; nothing to empty later either
    }
    Envelope message;
    MicVideo* video = message.mutable_mic_video();
    *video->mutable_user() = userOf(holder);
    video->set_position(position);
    video->set_port(own ? holder.publishPort : viewer.watchPorts[position]);
    m_outbox.send(viewer.connection, message);
}

void RoomHouse::endMic(Session& session)
{
    if (IsPrivateMicMode(session.state.micMode))
        return endPrivateMic(session);
    RoomState& state = m_rooms.at(session.room);
    const int32_t account = session.account.number;
    // A waiting user only leaves the line; no port was opened for it.
    if (session.state.micMode == InLine) {
        std::erase(state.micLine, account);
        return setMicMode(session, NoMic);
    }
    const auto held = std::find(state.micHolders.begin(), state.micHolders.end(), account);
    // Returns without change if the session holds no public position.
    if (session.state.micMode != PublicMic || held == state.micHolders.end())
        return;
    const int position = static_cast<int>(held - state.micHolders.begin());
    m_media->revokeMic(state.micKeys[position]);
    state.micHolders[position] = 0;
    state.micKeys[position] = 0;
    session.publishPort = 0;
    qInfo().noquote() << "room:" << account << "left microphone" << position << "in"
                      << session.room;
    Envelope closed;
    closed.mutable_mic_closed()->set_id(account);
    closed.mutable_mic_closed()->set_position(position);
    for (const ConnectionId connection : state.sessions) {
        Session& viewer = m_sessions.at(connection);
        // Watch ports of the position are only zeroed here, after revokeMic for its key; the close
        // message goes to the holder and to each viewer that had a port.
        const bool watched = viewer.watchPorts[position] != 0;
        viewer.watchPorts[position] = 0;
        if (connection == session.connection || watched)
            m_outbox.send(connection, closed);
    }
    setMicMode(session, NoMic);
    // The freed position goes to the front of the line.
    serveMicLine(state);
}

void RoomHouse::setMicMode(Session& session, int mode)
{
    // An unchanged mode is not broadcast, so repeated calls send nothing.
    if (session.state.micMode == mode)
        return;
    session.state.micMode = mode;
    Envelope changed;
    changed.mutable_mic_mode_changed()->set_id(session.account.number);
    changed.mutable_mic_mode_changed()->set_mode(mode);
    sendToViewers(session, changed);
}

uint32_t RoomHouse::addressOf(const Session& session) const
{
    const auto address = m_addresses.find(session.connection);
    // 0 when no address is recorded for the connection; openPort receives it as it is.
    return address == m_addresses.end() ? 0 : address->second;
}

void RoomHouse::leaveMics(Session& session)
{
    // Returns at once without a relay, since endMic and the revokes below call it.
    if (!m_media)
        return;
    endMic(session);
    // Every public watch port is revoked and cleared, whatever position it was for.
    for (uint16_t& port : session.watchPorts) {
        if (port != 0)
            m_media->revoke(port);
        port = 0;
    }
    RoomState& state = m_rooms.at(session.room);
    // stopWatching erases the entry it is given, so the loop ends; an entry whose holder is no
    // longer in the room is revoked and erased here instead. Passing false keeps the holders'
    // consents.
    while (!session.privateWatchPorts.empty()) {
        Session* holder = sessionOf(state, session.privateWatchPorts.begin()->first);
        if (!holder) {
            m_media->revoke(session.privateWatchPorts.begin()->second);
            session.privateWatchPorts.erase(session.privateWatchPorts.begin());
            continue;
        }
        stopWatching(session, *holder, false);
    }
    // What the user asked of others lapses; a consent given lasts until the
    // microphone ends or the user is cut.
    for (const ConnectionId connection : state.sessions)
        m_sessions.at(connection).micRequests.erase(session.account.number);
}
