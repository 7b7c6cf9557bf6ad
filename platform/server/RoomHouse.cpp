/*
 * Hosts the chat rooms of a server: for each connection it keeps the session of the user admitted
 * to a room, and for each occupied room it keeps the room's settings, its managers and the
 * connections present. Every decoded client message is turned into checks, store updates and
 * messages sent through the outbox. receive is the single entry for client traffic: enter and
 * leave are handled for any connection, and every other request only for a connection that holds a
 * session. Visibility runs through sees, so hidden users are left out of lists, arrivals,
 * departures and most lines for viewers whose rank may not see them. Money moves only through the
 * store's transfer, and the new balances are then pushed to each session of the account and
 * published as platform events. tick has to be called periodically to end chat bans and seals and
 * to forget closed connections.
 */
#include "RoomHouse.h"

#include "AppPaths.h"
#include "BroadcastRules.h"
#include "ChatTextRules.h"
#include "ExchangeRules.h"
#include "Gbk.h"
#include "NetUtils.h"
#include "PasswordVerifier.h"
#include "RoomSettingsRules.h"
#include "UserRights.h"

#include <QDateTime>
#include <QDebug>
#include <QSet>

using namespace RoomProtocol;

namespace {

// Texts shown to users are kept as QString and encoded by gbk only when a message is built.
const QString OldVersion = QStringLiteral("客户端版本过旧，请更新后再进入房间！");
const QString NotVerified = QStringLiteral("用户验证失败，请重新登录！");
const QString NoSuchRoom = QStringLiteral("该房间不存在！");
const QString NotServedHere = QStringLiteral("该房间不在这台服务器上，请从大厅重新进入！");
const QString WrongRoomPassword = QStringLiteral("房间密码错误！");
const QString RoomClosed = QStringLiteral("该房间已关闭！");
const QString Replaced = QStringLiteral("您的帐号已在别处进入本房间，本次连接已断开。");
const QString RefusedText = QStringLiteral("消息含有不允许的内容，未能发送。");
const QString TooFast = QStringLiteral("您发言太快了，请稍后再说。");
const QString NoPrivateChat = QStringLiteral("本房间不允许私聊！");
const QString NoPublicChat = QStringLiteral("本房间不允许公聊！");
const QString NoColourWords = QStringLiteral("本房间屏蔽了彩字功能。");
const QString TargetAbsent = QStringLiteral("对方不在房间中。");
const QString ChatBanned = QStringLiteral("您在本房间被禁止发言，请联系房主或巡管申请解禁。");
const QString NoShakeRight = QStringLiteral("您没有发送窗口抖动的权限。");
const QString ShakeTooOften = QStringLiteral("您发送窗口抖动过于频繁，请稍候再发。");
const QString NoDice = QStringLiteral("本房间不允许掷骰子。");
const QString DiceForVips = QStringLiteral("注册用户暂时无法使用此功能，请升级成VIP用户！");
const QString FavouriteKept = QStringLiteral("已将本房间加入您的收藏。");
const QString Blacklisted = QStringLiteral("您已被列入本房间黑名单，不能进入！");
const QString AddressBanned = QStringLiteral("您的IP已被本房间封禁，不能进入！");
const QString Kicked = QStringLiteral("您被管理员踢出了房间。");
// Filled by queryAddress: %1 is the nickname, %2 the account number and %3 the address as text.
const QString AddressOf = QStringLiteral("%1(%2)的IP地址是：%3");
const QString NoSettingsRight = QStringLiteral("您没有修改该项设置的权限。");
const QString NoRoomName = QStringLiteral("房间名不能为空！");
const QString TextTooLong = QStringLiteral("您输入的字数超过最大字符限制！");
const QString NoticeRefused = QStringLiteral("公告含有不允许的内容，请修改后再保存。");
const QString SettingsRefused = QStringLiteral("房间设置有误，未能保存。");
const QString SettingsSaved = QStringLiteral("房间设置已保存。");
const QString StoreBusy = QStringLiteral("系统繁忙，请稍后再试！");
const QString NotSentThisWay = QStringLiteral("该礼物不能这样赠送。");
const QString NotACheque = QStringLiteral("该礼物不是支票。");
const QString ChequeAmountRefused = QStringLiteral("支票金额只能是50到5000万！");
const QString VipNotice = QStringLiteral("注册用户暂时无法使用此功能，请升级成VIP用户！");
const QString GoldFull = QStringLiteral("您的金币已达上限，不能再兑换。");
// Filled by exchange: %1 is the score taken and %2 the gold credited, both read from the ledger
// entry.
const QString ExchangeDone = QStringLiteral("兑换成功：您用%1积分兑换了%2金币。");
const QString NoSuchGift = QStringLiteral("该礼物不存在。");
const QString NoQuantity = QStringLiteral("礼物数量必须大于0！");
const QString GiftToOneself = QStringLiteral("不能给自己赠送礼物！");
const QString GoldShort = QStringLiteral("您的金币不足，请先充值！");
const QString ReceiverFull = QStringLiteral("对方的金币或积分已达上限，不能再接受礼物。");
const QString SealTaken = QStringLiteral("对方已有印章，不能再盖。");
const QString NoSealToClear = QStringLiteral("对方没有印章。");
// Shortest gap between two window shakes from one sender, measured on the steady clock that
// receive is given.
constexpr auto ShakeInterval = std::chrono::seconds(10);
// setChatBan accepts only this request kind; any other kind is refused as lacking the right.
constexpr int RoomChatBanKind = 2;

// Ranks that RoomRank gives inside a room. settingsFor reveals the room password only from
// ViceOwnerRank up, and an account whose own userType is at least SiteRankFrom keeps that type as
// its rank.
constexpr int MasterRank = 50;
constexpr int ViceOwnerRank = 49;
constexpr int ManagerRank = 30;
constexpr int TemporaryManagerRank = 29;
constexpr int SiteRankFrom = 60;

// Encodes a text to GBK bytes and wraps them as a protocol string field, the form every text field
// sent by this house takes.
std::string gbk(const QString& text)
{
    return fieldOf(Gbk::encode(text));
}

// Builds the message that tells a client its current gold and score, sent by balanceChanged and
// for repeated transfer requests.
Envelope balanceMessage(int32_t gold, int32_t score)
{
    Envelope message;
    message.mutable_balance()->set_gold(gold);
    message.mutable_balance()->set_score(score);
    return message;
}

} // namespace

// The checks run in order of precedence and the first match wins. Example: an account of userType
// 60 that is also the room's master gets 60, not 50; a vice owner who is also in the managers list
// gets 49. Zero entries in masterId and viceOwners are skipped, so unset slots match no account.
// If nothing matches, the account's own userType is returned.
int RoomRank(const Account& account, const Room& room, const QList<int32_t>& managers,
             bool temporaryManager)
{
    if (account.userType >= SiteRankFrom)
        return account.userType;
    if (room.masterId != 0 && account.number == room.masterId)
        return MasterRank;
    for (const int32_t vice : room.viceOwners) {
        if (vice != 0 && vice == account.number)
            return ViceOwnerRank;
    }
    if (managers.contains(account.number))
        return ManagerRank;
    if (temporaryManager)
        return TemporaryManagerRank;
    return account.userType;
}

// An empty wallClock falls back to Qt's current milliseconds since the epoch. The wall clock dates
// ledger entries, chat ban ends and seal lookups, while the steady Clock passed to receive times
// floods and shakes.
RoomHouse::RoomHouse(Store& database, RoomOutbox& outbox, WallClock wallClock)
    : m_database(database), m_outbox(outbox), m_wallClock(wallClock ? std::move(wallClock) : [] {
          return static_cast<int64_t>(QDateTime::currentMSecsSinceEpoch());
      })
{
}

// Records the peer address so that entry can check address bans and managers can query or ban it.
// The entry stays until disconnected or forget erases it.
void RoomHouse::connected(ConnectionId connection, uint32_t address)
{
    m_addresses[connection] = address;
}

// Decodes one client message and dispatches it. Enter and leave are handled before any session
// lookup; every other kind needs a session for the connection and is silently dropped otherwise.
void RoomHouse::receive(ConnectionId connection, QByteArrayView message, Clock::time_point now)
{
    // A connection the house ended may still have messages on their way:
    // none of them may bring it back.
    if (m_closed.contains(connection))
        return;
    Envelope envelope;
    if (!decodeMessage(message, &envelope)) {
        // Malformed messages are only counted and logged; the connection stays open.
        ++m_malformed;
        qInfo().noquote() << "room: dropped a malformed message from connection" << connection
                          << "(" << m_malformed << "so far)";
        return;
    }
    switch (envelope.body_case()) {
    case Envelope::kEnter:
        return enter(connection, envelope.enter());
    case Envelope::kLeave:
        return leave(connection);
    default:
        break;
    }
    // Everything else is what a user does in the room the user is in.
    const auto it = m_sessions.find(connection);
    if (it == m_sessions.end())
        return;
    Session& sender = it->second;
    switch (envelope.body_case()) {
    case Envelope::kChat:
        return chat(sender, envelope.chat(), now);
    case Envelope::kShake:
        return shake(sender, envelope.shake().to_user(), now);
    case Envelope::kDice:
        return dice(sender, now);
    case Envelope::kFavourite:
        return favourite(sender);
    case Envelope::kPunish:
        return punish(sender, envelope.punish());
    case Envelope::kChatBan:
        return setChatBan(sender, envelope.chat_ban());
    case Envelope::kTempManager:
        return setTemporaryManager(sender, envelope.temp_manager().user(),
                                   envelope.temp_manager().appoint());
    case Envelope::kRoomManager:
        return addRoomManager(sender, envelope.room_manager().user());
    case Envelope::kAddressQuery:
        return queryAddress(sender, envelope.address_query().user());
    case Envelope::kDetailQuery:
        return queryDetail(sender, envelope.detail_query().user());
    case Envelope::kSaveSettings:
        return saveSettings(sender, envelope.save_settings());
    case Envelope::kLoudspeaker:
        return loudspeaker(sender, envelope.loudspeaker(), now);
    case Envelope::kGift:
        return gift(sender, envelope.gift(), now);
    case Envelope::kCheque:
        return cheque(sender, envelope.cheque());
    case Envelope::kExchange:
        return exchange(sender, envelope.exchange());
    case Envelope::kMic:
        return openMic(sender, envelope.mic().mode());
    case Envelope::kMicClose:
        return endMic(sender);
    case Envelope::kMicInvite:
        return inviteToMic(sender, envelope.mic_invite());
    case Envelope::kMicDrop:
        return dropMic(sender, envelope.mic_drop().user());
    case Envelope::kPrivateMicConnect:
        return connectPrivateMic(sender, envelope.private_mic_connect().user());
    case Envelope::kPrivateMicDisconnect:
        // The disconnect applies only when the named user is in the sender's own room; a user not
        // found there is ignored without notice.
        if (Session* holder =
                sessionOf(m_rooms.at(sender.room), envelope.private_mic_disconnect().user()))
            stopWatching(sender, *holder, false);
        return;
    case Envelope::kMicViewerCut:
        return cutMicViewer(sender, envelope.mic_viewer_cut().user());
    case Envelope::kMicAnswer:
        return answerMicRequest(sender, envelope.mic_answer());
    case Envelope::kSealStamp:
        return stampSeal(sender, envelope.seal_stamp());
    case Envelope::kSealClear:
        return clearSeal(sender, envelope.seal_clear());
    case Envelope::kProfile:
        return saveProfile(sender, envelope.profile());
    case Envelope::kTempNotice:
        return tempNotice(sender, Gbk::decode(bytesOf(envelope.temp_notice().text())));
    case Envelope::kSystemNotice:
        return systemNotice(sender, Gbk::decode(bytesOf(envelope.system_notice().text())));
    default:
        return; // messages of the other direction are ignored
    }
}

// A plain departure: the user leaves the room as in a leave request, then the address is dropped.
// Unlike dismiss, the connection is not put in m_closed, since it is already gone.
void RoomHouse::disconnected(ConnectionId connection)
{
    leave(connection);
    m_addresses.erase(connection);
}

// Returns a copy taken under m_countsMutex, the same lock updateCount writes under, so the caller
// gets one consistent snapshot of the visible counts.
QHash<int32_t, int> RoomHouse::onlineCounts() const
{
    std::lock_guard lock(m_countsMutex);
    return m_counts;
}

// Sends a refusal with its reason. In this file only enter uses it, for each way an entry can
// fail; the connection is left open.
void RoomHouse::refuse(ConnectionId connection, const QString& reason)
{
    Envelope envelope;
    envelope.mutable_refused()->set_reason(gbk(reason));
    m_outbox.send(connection, envelope);
}

// Sends a non-fatal text to one connection; the sender's session, if any, is unchanged.
void RoomHouse::notice(ConnectionId connection, const QString& text)
{
    Envelope envelope;
    envelope.mutable_notice()->set_text(gbk(text));
    m_outbox.send(connection, envelope);
}

// Admits a connection to a room in stages: version, account and password, served room, room
// password, closed room, blacklist and address ban. Any failure replies with a refusal and leaves
// no session. On success the session is stored, the user gets the room, the people present and the
// microphones, and the others hear of the arrival.
void RoomHouse::enter(ConnectionId connection, const EnterRequest& request)
{
    leave(connection); // a second entry on one connection starts afresh
    // Checked before the store is asked, so an outdated client costs no account read.
    if (request.version() != Version)
        return refuse(connection, OldVersion);
    const std::optional<Account> account = m_database.account(request.user());
    // The digest arrives as bytes and is read as Latin-1 text before it is compared with the
    // stored verifier. An unknown account and a wrong password get the same reply.
    if (!account || !PasswordVerifier::check(account->verifier, QString::fromLatin1(bytesOf(
                                                                    request.password_digest())))) {
        qInfo().noquote() << "room: refused entry of" << request.user() << "to" << request.room();
        return refuse(connection, NotVerified);
    }
    // An occupied room is held here; an empty one is read afresh and held
    // only once someone is admitted.
    auto roomIt = m_rooms.find(request.room());
    // An occupied room that this server no longer serves is refused at once. For a room not yet
    // held, the same check runs after the room has been read, at 258.
    if (roomIt != m_rooms.end() && m_servedRooms && !m_servedRooms->contains(request.room()))
        return refuse(connection, NotServedHere);
    // A room read afresh lives in loaded and is moved into m_rooms only after every check has
    // passed, so a refused entry leaves no room state behind.
    RoomState loaded;
    if (roomIt == m_rooms.end()) {
        std::optional<Room> room = m_database.room(request.room());
        if (!room)
            return refuse(connection, NoSuchRoom);
        if (m_servedRooms && !m_servedRooms->contains(room->number))
            return refuse(connection, NotServedHere);
        loaded.room = *room;
        loaded.managers = m_database.roomManagers(room->number);
    }
    // Later checks read whichever state applies: the held room if occupied, otherwise the freshly
    // read one.
    const RoomState& candidate = roomIt != m_rooms.end() ? roomIt->second : loaded;
    // The rank is first judged without a temporary manager appointment; if this entry replaces an
    // earlier session, the rank is recomputed with that session's appointment at 318.
    const int rank = RoomRank(*account, candidate.room, candidate.managers, false);
    // Accounts for which SkipsRoomPassword holds pass without a password. Otherwise the
    // GBK-decoded password must equal the stored one exactly, with no trimming.
    if (candidate.room.hasPassword && !SkipsRoomPassword(account->userType, account->userLevel) &&
        Gbk::decode(bytesOf(request.room_password())) != candidate.room.password)
        return refuse(connection, WrongRoomPassword);
    // The room's master by number: a master of a site rank has that rank
    // here, and an account of the master's type is no master elsewhere.
    const bool exempt =
        IsSiteStaff(account->userType) ||
        (candidate.room.masterId != 0 && account->number == candidate.room.masterId);
    // Site staff and the room's master by number pass a closed room, the blacklist and an address
    // ban alike.
    if (candidate.room.roomClosed && !exempt)
        return refuse(connection, RoomClosed);
    if (!exempt && m_database.isBlacklisted(request.room(), account->number))
        return refuse(connection, Blacklisted);
    // With no recorded address for the connection, the address ban is not checked.
    const auto address = m_addresses.find(connection);
    if (!exempt && address != m_addresses.end() &&
        m_database.isAddressBanned(request.room(), address->second))
        return refuse(connection, AddressBanned);
    // Only here, with all checks passed, does a freshly read room become held; the map key is the
    // room's own number.
    if (roomIt == m_rooms.end())
        roomIt = m_rooms.emplace(loaded.room.number, std::move(loaded)).first;
    RoomState& state = roomIt->second;
    const Room& room = state.room;

    Session session;
    session.connection = connection;
    session.room = room.number;
    session.account = *account;
    session.rank = rank;
    // The right to hide is the account's, as the hall judges it, whatever the room makes of it.
    session.hidden = request.hidden() && MayEnterHidden(account->userType, account->userLevel);
    session.state.camera = request.camera();
    // A stored ban that has not ended makes the session banned. m_nextBanEndMs holds the earliest
    // pending ban end, with 0 meaning none, and tick acts on it. Example: pending 5000 and a new
    // end of 3000 gives 3000; with a pending value of 0 the new end is taken as it is.
    if (const std::optional<int64_t> banEnd = m_database.chatBanEnd(room.number, account->number)) {
        if (*banEnd > m_wallClock()) {
            session.state.chatBanned = true;
            session.chatBanEndMs = *banEnd;
            m_nextBanEndMs = m_nextBanEndMs == 0 ? *banEnd : std::min(m_nextBanEndMs, *banEnd);
        } else {
            m_database.liftChatBan(room.number, account->number); // it ended while away
        }
    }

    // A seal still live at the current wall time gives the session its key; otherwise sealKey
    // keeps its default.
    if (const std::optional<StampedSeal> seal = m_database.liveSeal(account->number, m_wallClock()))
        session.state.sealKey = seal->key;

    // A second entry of one account takes the place of the first, unseen by the others.
    bool replaced = false;
    // The same account already in this room is replaced. Its microphones are released, its state
    // carries over, and the old connection is told, closed, erased and forgotten, so that messages
    // still on their way from it are dropped by receive.
    if (Session* previous = sessionOf(state, account->number)) {
        const ConnectionId old = previous->connection;
        // The new session starts off the microphones: its engine never had the first one's.
        leaveMics(*previous);
        // The user stays what the room made of the user: microphone, ban,
        // seal, temporary manager.
        session.state = previous->state;
        // Of the two ban ends the later one is kept, so a ban the old session received while the
        // store entry was read is not shortened.
        session.chatBanEndMs = std::max(session.chatBanEndMs, previous->chatBanEndMs);
        session.temporaryManager = previous->temporaryManager;
        session.rank = RoomRank(*account, room, state.managers, session.temporaryManager);
        Envelope dismissed;
        dismissed.mutable_dismissed()->set_reason(gbk(Replaced));
        m_outbox.send(old, dismissed);
        m_outbox.close(old);
        m_sessions.erase(old);
        forget(old);
        // The new connection takes the old one's place in the room list, so the order of users in
        // the room is kept.
        std::replace(state.sessions.begin(), state.sessions.end(), old, connection);
        replaced = true;
    } else {
        state.sessions.push_back(connection);
    }
    // From here on the session is reached through m_sessions; session itself was moved away.
    Session& me = m_sessions.emplace(connection, std::move(session)).first->second;
    qInfo().noquote() << "room:" << account->number << "entered" << room.number
                      << (me.hidden ? "hidden" : "");

    // The entering user gets the room number, the user's own entry, balances, the settings as the
    // user's rank may see them, and the welcome and notices.
    Envelope entered;
    RoomEntered* body = entered.mutable_entered();
    body->set_version(Version);
    body->set_room(room.number);
    *body->mutable_me() = userOf(me);
    body->set_gold(account->gold);
    body->set_score(account->score);
    *body->mutable_settings() = settingsFor(room, me.rank);
    body->mutable_notices()->set_welcome(gbk(room.welcome));
    for (const QString& text : room.notices)
        body->mutable_notices()->add_notices(gbk(text));
    m_outbox.send(connection, entered);

    // The list holds the entering user and everyone that user may see; hidden users beyond the
    // user's rank are left out.
    std::vector<User> present;
    for (const ConnectionId other : state.sessions) {
        const Session& user = m_sessions.at(other);
        if (other == connection || sees(me, user))
            present.push_back(userOf(user));
    }
    // The list goes out as the envelopes splitUserList returns, in their order.
    for (const Envelope& part : splitUserList(present))
        m_outbox.send(connection, part);
    sendRoomTexts(me, state);
    // Each public microphone held by someone else whom the user may see is reported. An empty
    // position yields no holder from sessionOf, because m_sessions has no session for it.
    for (int position = 0; position < PublicMics; ++position) {
        const Session* holder = sessionOf(state, state.micHolders[position]);
        if (holder && holder != &me && sees(me, *holder))
            tellMic(me, *holder, position);
    }

    // A replacing entry is announced to no one: the others already see this user, and the old
    // connection's departure was never broadcast.
    if (!replaced) {
        Envelope arrival;
        *arrival.mutable_user_entered()->mutable_user() = userOf(me);
        arrival.mutable_user_entered()->set_announce(room.showEnterLeave);
        for (const ConnectionId other : state.sessions) {
            if (other != connection && sees(m_sessions.at(other), me))
                m_outbox.send(other, arrival);
        }
    }
    updateCount(room.number);
}

// Sends the three notice strips, indexes 0 to 2 as NOTE, TIP_CHAT and TIP_TOP, skipping empty
// ones. The welcome is sent only when the master is present and is someone other than the user
// receiving it, and only if it is not blank.
void RoomHouse::sendRoomTexts(const Session& session, const RoomState& state)
{
    const Room& room = state.room;
    const RoomText::Kind kinds[] = {RoomText::NOTE, RoomText::TIP_CHAT, RoomText::TIP_TOP};
    for (int i = 0; i < 3; ++i) {
        if (room.notices[i].isEmpty())
            continue;
        Envelope text;
        text.mutable_room_text()->set_kind(kinds[i]);
        text.mutable_room_text()->set_text(gbk(room.notices[i]));
        m_outbox.send(session.connection, text);
    }
    const bool ownerPresent = room.masterId != 0 && room.masterId != session.account.number &&
                              sessionOf(state, room.masterId) != nullptr;
    if (ownerPresent && !room.welcome.trimmed().isEmpty()) {
        Envelope welcome;
        welcome.mutable_room_text()->set_kind(RoomText::WELCOME);
        welcome.mutable_room_text()->set_text(gbk(room.welcome));
        m_outbox.send(session.connection, welcome);
    }
}

// Removes the connection's session from its room; nothing happens if it has none. The room list is
// updated and the microphones released before the session is erased, and the departure is then
// sent only to those who could see the user.
void RoomHouse::leave(ConnectionId connection)
{
    const auto it = m_sessions.find(connection);
    if (it == m_sessions.end())
        return;
    RoomState& state = m_rooms.at(it->second.room);
    // Erased first, so the departure loop below does not reach the leaver itself.
    std::erase(state.sessions, connection);
    leaveMics(it->second);
    // Moved out before the erase, because the departure and the log still need the account and the
    // room.
    const Session session = std::move(it->second);
    m_sessions.erase(it);
    qInfo().noquote() << "room:" << session.account.number << "left" << session.room;
    Envelope departure;
    departure.mutable_user_left()->set_id(session.account.number);
    departure.mutable_user_left()->set_announce(state.room.showEnterLeave);
    for (const ConnectionId other : state.sessions) {
        if (sees(m_sessions.at(other), session))
            m_outbox.send(other, departure);
    }
    const int32_t room = session.room;
    // The last one out drops the room state; updateCount then finds no room and removes its count.
    if (state.sessions.empty())
        m_rooms.erase(room); // the next entry reads the room afresh
    updateCount(room);
}

// Runs the checks of a chat line in order: refused content, chat ban, flood, the room's chat
// switches, and then the target. Only a line that passes them all is counted against the flood
// limit and delivered.
void RoomHouse::chat(Session& sender, const ChatRequest& request, Clock::time_point now)
{
    const QString text = Gbk::decode(bytesOf(request.text()));
    const ChatTextForm form = ClassifyChatText(text);
    if (form == ChatTextForm::Refused)
        return notice(sender.connection, RefusedText);

    // The ban holds whatever a client does about it.
    if (sender.state.chatBanned)
        return notice(sender.connection, ChatBanned);
    // Timestamps older than FloodWindow are dropped. With FloodLines still inside the window, the
    // line is refused until the oldest one ages out. The current line is recorded only at 455, so
    // a line refused later does not count.
    auto& recent = sender.recentLines;
    while (!recent.empty() && now - recent.front() >= FloodWindow)
        recent.pop_front();
    if (static_cast<int>(recent.size()) >= FloodLines)
        return notice(sender.connection, TooFast);

    RoomState& state = m_rooms.at(sender.room);
    const Room& room = state.room;
    // Only plain chat can be a whisper; a colour-word line marked as a whisper is handled as a
    // public line.
    const bool whisper = request.whisper() && form == ChatTextForm::Chat;
    // A sender of rank 255 passes the room's private, public and colour-word switches.
    const bool exempt = sender.rank == 255;
    if (whisper && !room.allowPrivateChat && !exempt)
        return notice(sender.connection, NoPrivateChat);
    if (!whisper && !room.allowPublicChat && !exempt)
        return notice(sender.connection, NoPublicChat);
    if (form == ChatTextForm::ColourWord && !room.allowColourWords && !exempt)
        return notice(sender.connection, NoColourWords);

    // A named target must be in the room, must be someone else, and must be visible to the sender.
    // A whisper with no target is refused the same way.
    Session* target = nullptr;
    if (request.to_user() != 0) {
        target = sessionOf(state, request.to_user());
        if (!target || target == &sender || !sees(sender, *target))
            return notice(sender.connection, TargetAbsent);
    } else if (whisper) {
        return notice(sender.connection, TargetAbsent);
    }
    recent.push_back(now);

    Envelope line;
    ChatLine* body = line.mutable_line();
    *body->mutable_from() = userOf(sender);
    if (target)
        *body->mutable_to() = userOf(*target);
    body->set_whisper(whisper);
    body->set_colour_word(form == ChatTextForm::ColourWord);
    // A whisper asks the receiver for an automatic reply unless the request is itself one, which
    // keeps two auto-replies from answering each other.
    body->set_ask_auto_reply(whisper && !request.auto_reply());
    // The text bytes are forwarded exactly as received rather than re-encoded.
    body->set_text(request.text());
    // A whisper goes only to its target. A public line goes to every other session in the room,
    // with no visibility check on the sender; the sender gets no copy from the house.
    if (whisper) {
        m_outbox.send(target->connection, line);
        return;
    }
    for (const ConnectionId other : state.sessions) {
        if (other != sender.connection)
            m_outbox.send(other, line);
    }
}

// The flood check of chat, but the line is recorded as soon as it passes. It shares recentLines
// with chat, so dice, loudspeakers and free gifts count against the same limit as chat lines.
bool RoomHouse::withinFloodLimit(Session& sender, Clock::time_point now)
{
    auto& recent = sender.recentLines;
    while (!recent.empty() && now - recent.front() >= FloodWindow)
        recent.pop_front();
    if (static_cast<int>(recent.size()) >= FloodLines) {
        notice(sender.connection, TooFast);
        return false;
    }
    recent.push_back(now);
    return true;
}

// A sender of rank 9 or below has no right to shake. The target must be present, must be someone
// else, and must be visible. Example: a shake at 0 s passes, one at 7 s is refused, and one at 10
// s passes again, because the gap reaches ShakeInterval. The first shake has no lastShake and
// passes.
void RoomHouse::shake(Session& sender, int32_t target, Clock::time_point now)
{
    if (sender.room == 0)
        return;
    if (sender.rank <= 9)
        return notice(sender.connection, NoShakeRight);
    Session* shaken = sessionOf(m_rooms.at(sender.room), target);
    if (!shaken || shaken == &sender || !sees(sender, *shaken))
        return notice(sender.connection, TargetAbsent);
    if (sender.lastShake && now - *sender.lastShake < ShakeInterval)
        return notice(sender.connection, ShakeTooOften);
    // Set only on a shake that passed, so refused attempts do not push the next allowed time back.
    sender.lastShake = now;
    Envelope message;
    *message.mutable_shaken()->mutable_from() = userOf(sender);
    m_outbox.send(shaken->connection, message);
}

// Rolls a die for the sender when the room allows dice, unless the sender's rank is 255, and only
// for VIP levels. The roll counts as a line against floods.
void RoomHouse::dice(Session& sender, Clock::time_point now)
{
    if (sender.room == 0)
        return;
    RoomState& state = m_rooms.at(sender.room);
    if (!state.room.allowDice && sender.rank != 255)
        return notice(sender.connection, NoDice);
    if (!IsVip(sender.account.userLevel))
        return notice(sender.connection, DiceForVips);
    if (!withinFloodLimit(sender, now))
        return;
    // The points are the service's: no client decides what another sees.
    Envelope line;
    *line.mutable_dice_line()->mutable_from() = userOf(sender);
    // Each roll is drawn uniformly from 1 to 6 by the house's own engine m_dice.
    line.mutable_dice_line()->set_points(std::uniform_int_distribution<int>(1, 6)(m_dice));
    // The roller and everyone who may see the roller get the same line.
    for (const ConnectionId other : state.sessions) {
        if (other == sender.connection || sees(m_sessions.at(other), sender))
            m_outbox.send(other, line);
    }
}

// Broadcasts a paid line to the whole room. Level, ban and world checks come first, then content
// and length, then the flood limit, and only then the charge, so a refused line costs nothing.
void RoomHouse::loudspeaker(Session& sender, const LoudspeakerRequest& request,
                            Clock::time_point now)
{
    if (sender.room == 0)
        return;
    const auto refuseWith = [&](BroadcastRefusal refusal) {
        notice(sender.connection, BroadcastRefusalText(refusal));
    };
    if (CheckLoudspeaker(sender.account.userLevel) != BroadcastRefusal::None)
        return refuseWith(CheckLoudspeaker(sender.account.userLevel));
    if (sender.state.chatBanned)
        return refuseWith(BroadcastRefusal::Banned);
    // World loudspeakers are refused outright.
    if (request.world())
        return refuseWith(BroadcastRefusal::WorldClosed);
    const QString text = Gbk::decode(bytesOf(request.text()));
    // A negative byte count marks refused content; otherwise the count is compared with
    // LoudspeakerMaxBytes.
    const int bytes = ChatContentBytes(text);
    if (bytes < 0)
        return notice(sender.connection, RefusedText);
    if (bytes > LoudspeakerMaxBytes)
        return refuseWith(BroadcastRefusal::TooLong);
    if (!withinFloodLimit(sender, now))
        return;

    // The entry carries the client's request id, so the store can answer a repeat with Repeated
    // instead of charging twice.
    LedgerEntry entry;
    entry.kind = LedgerKind::Loudspeaker;
    entry.account = sender.account.number;
    entry.requestId = request.request_id();
    entry.room = sender.room;
    entry.cost = LoudspeakerPrice;
    entry.atMs = m_wallClock();
    const TransferOutcome charge = m_database.transfer(entry);
    // Short is answered here with the loudspeaker's own refusal text, ahead of the general
    // GoldShort notice in refusedTransfer.
    if (charge.result == TransferResult::Short)
        return refuseWith(BroadcastRefusal::ShortOfGold);
    // A repeated request is answered with the balance, not shown or charged again.
    if (refusedTransfer(sender, charge))
        return;
    moneyMoved(sender.account.number, charge.gold, charge.score);
    Envelope line;
    *line.mutable_loudspeaker_line()->mutable_from() = userOf(sender);
    line.mutable_loudspeaker_line()->set_text(request.text());
    // Sent to every session in the room, with no visibility check on the sender.
    sendToRoom(sender.room, line);
}

// Reads the seal list and the two gift catalogues from the installation directory. Each catalogue
// is reset before loading, so nothing of an earlier load survives, and a failed load is only
// logged.
void RoomHouse::LoadCatalogues(const QString& installDir)
{
    const QString seals = AppPaths::resolve(installDir, QStringLiteral("Seal/seal.ini"));
    SealCatalogue sealCatalogue;
    sealCatalogue.load(seals);
    m_seals = SealsOnSale(sealCatalogue, seals);
    if (m_seals.isEmpty())
        qWarning().noquote() << "room: no seals on sale under" << installDir;
    // Names in an installation are matched without regard to case, as the client does.
    m_gifts = GiftCatalogue();
    if (!m_gifts.load(AppPaths::resolve(installDir, QStringLiteral("GiftItem/gift.xml"))))
        qWarning().noquote() << "room: no gift catalogue under" << installDir;
    m_worldGifts = GiftCatalogue();
    if (!m_worldGifts.load(AppPaths::resolve(installDir, QStringLiteral("GiftItem/WorldGift.xml"))))
        qWarning().noquote() << "room: no world gift catalogue under" << installDir;
}

// Finds a user in the sender's room whom the sender may see; otherwise notifies the sender and
// returns null.
RoomHouse::Session* RoomHouse::seenTarget(Session& sender, int32_t target)
{
    Session* found = sessionOf(m_rooms.at(sender.room), target);
    if (!found || !sees(sender, *found)) {
        notice(sender.connection, TargetAbsent);
        return nullptr;
    }
    return found;
}

// As seenTarget, but sending to one's own account is refused first with its own notice.
RoomHouse::Session* RoomHouse::giftReceiver(Session& sender, int32_t receiver)
{
    if (receiver == sender.account.number) {
        notice(sender.connection, GiftToOneself);
        return nullptr;
    }
    return seenTarget(sender, receiver);
}

// Turns a store outcome into the reply for the sender and returns true for every result but Done.
// A repeated request gets the balances the store reports, so a client that resent it learns the
// current amounts.
bool RoomHouse::refusedTransfer(const Session& sender, const TransferOutcome& outcome)
{
    switch (outcome.result) {
    case TransferResult::Failed:
        notice(sender.connection, StoreBusy);
        return true;
    case TransferResult::Short:
        notice(sender.connection, GoldShort);
        return true;
    case TransferResult::OverCap:
        notice(sender.connection, ReceiverFull);
        return true;
    case TransferResult::SealTaken:
        notice(sender.connection, SealTaken);
        return true;
    case TransferResult::NoSeal:
        notice(sender.connection, NoSealToClear);
        return true;
    case TransferResult::Repeated:
        m_outbox.send(sender.connection, balanceMessage(outcome.gold, outcome.score));
        return true;
    case TransferResult::Done:
        break;
    }
    return false;
}

// Sends a gift from the sender to another user in the room. It checks the catalogue entry, the
// message, the quantity and the receiver, charges and credits through a single store transfer, and
// then tells the room, and for world gifts every room.
void RoomHouse::gift(Session& sender, const GiftRequest& request, Clock::time_point now)
{
    if (sender.room == 0)
        return;
    const bool world = request.world();
    // World gifts are looked up only in the world catalogue and other gifts only in the ordinary
    // one, so the same id can name different gifts.
    const GiftEntry* gift = (world ? m_worldGifts : m_gifts).find(request.gift());
    if (!gift)
        return notice(sender.connection, NoSuchGift);
    // Cheques and group gifts go through their own dialogs.
    if (gift->giftType == GiftKindCheque || gift->giftType == GiftKindGroup)
        return notice(sender.connection, NotSentThisWay);
    const QString message = Gbk::decode(bytesOf(request.message())).trimmed();
    // An empty refusal from GiftMessageRefusal means the message is accepted.
    if (const QString refusal = GiftMessageRefusal(message, *gift, world); !refusal.isEmpty())
        return notice(sender.connection, refusal);
    if (request.quantity() <= 0)
        return notice(sender.connection, NoQuantity);
    Session* receiver = giftReceiver(sender, request.to_user());
    if (!receiver)
        return;
    // Computed in 64 bits so that large orders do not overflow. Example: quantity 100000 of a gift
    // worth 50000 costs 5000000000.
    const int64_t cost = int64_t(request.quantity()) * gift->value;
    // A free gift costs nothing but counts as a line against floods.
    if (cost == 0 && !withinFloodLimit(sender, now))
        return;

    LedgerEntry entry;
    // A world gift is WorldGift whether or not it carries a message; otherwise the message decides
    // between Gift and MessageGift.
    entry.kind = world               ? LedgerKind::WorldGift
                 : message.isEmpty() ? LedgerKind::Gift
                                     : LedgerKind::MessageGift;
    entry.account = sender.account.number;
    entry.requestId = request.request_id();
    entry.receiver = receiver->account.number;
    entry.room = sender.room;
    entry.gift = gift->id;
    entry.giftKind = gift->giftType;
    entry.quantity = request.quantity();
    entry.cost = cost;
    // The receiver earns exactly the cost: gold for gold gifts, score otherwise.
    const bool earnsGold = gift->giftType == GiftKindGold || gift->giftType == GiftKindCheque;
    (earnsGold ? entry.goldCredit : entry.scoreCredit) = cost;
    // Only lucky gifts outside the world catalogue draw a multiple; otherwise it is 0. The win
    // asked for is multiple times the gift value. Example: multiple 10 of a gift worth 100 asks
    // for 1000; the amount actually credited comes back as luckyCredited.
    const int multiple = gift->giftType == GiftKindLucky && !world ? m_luckyDraw.draw() : 0;
    entry.luckyWin = int64_t(multiple) * gift->value;
    entry.atMs = m_wallClock();
    const TransferOutcome outcome = m_database.transfer(entry);
    if (refusedTransfer(sender, outcome))
        return;

    Envelope line = giftLine(sender, *receiver, *gift, gift->giftType, request.quantity(), cost);
    GiftLine* body = line.mutable_gift_line();
    body->set_message(gbk(message));
    body->set_world(world);
    // Balances and the room line follow the committed transfer; a refused one returned above.
    tellGift(sender, *receiver, outcome, line);
    if (world) {
        // Every room of the service hears of a world gift, from whoever may
        // see both parties; the message stays in the room's own line.
        Envelope tip;
        WorldGiftTip* told = tip.mutable_world_gift_tip();
        *told->mutable_from() = body->from();
        *told->mutable_to() = body->to();
        told->set_gift(gift->id);
        told->set_quantity(request.quantity());
        told->set_name(body->name());
        told->set_room(sender.room);
        // Every session in any room of this house that may see both parties gets the tip,
        // including the ones in the sender's room.
        for (const auto& [connection, session] : m_sessions) {
            if (session.room != 0 && sees(session, sender) && sees(session, *receiver))
                m_outbox.send(connection, tip);
        }
        // Each party's hidden flag and rank go with the event, so that worldGiftElsewhere can
        // apply the same visibility rule where the event arrives.
        publish(PlatformEvents::WorldGift{
            encodeMessage(tip), {sender.hidden, sender.rank}, {receiver->hidden, receiver->rank}});
    }
    // Announced only when the store reports a credited win, and to those who may see the winner.
    if (outcome.luckyCredited > 0) {
        Envelope win;
        LuckyWin* won = win.mutable_lucky_win();
        *won->mutable_who() = userOf(sender);
        won->set_gift(gift->id);
        won->set_name(body->name());
        won->set_multiple(multiple);
        won->set_gold(outcome.luckyCredited);
        sendToViewers(sender, win);
    }
}

// Sends a cheque gift: the amount, checked by ChequeAmountAllowed, moves as gold from the sender
// to the receiver in a single transfer.
void RoomHouse::cheque(Session& sender, const ChequeRequest& request)
{
    if (sender.room == 0)
        return;
    const GiftEntry* gift = m_gifts.find(request.gift());
    if (!gift || gift->giftType != GiftKindCheque)
        return notice(sender.connection, NotACheque);
    if (!ChequeAmountAllowed(request.amount()))
        return notice(sender.connection, ChequeAmountRefused);
    Session* receiver = giftReceiver(sender, request.to_user());
    if (!receiver)
        return;

    // Exactly the amount moves; the cheque's own price is not charged.
    const int64_t gold = int64_t(request.amount()) * 10000;
    LedgerEntry entry;
    entry.kind = LedgerKind::Cheque;
    entry.account = sender.account.number;
    entry.requestId = request.request_id();
    entry.receiver = receiver->account.number;
    entry.room = sender.room;
    entry.gift = gift->id;
    entry.giftKind = GiftKindCheque;
    entry.quantity = 1;
    entry.cost = gold;
    entry.goldCredit = gold;
    entry.atMs = m_wallClock();
    const TransferOutcome outcome = m_database.transfer(entry);
    if (refusedTransfer(sender, outcome))
        return;

    Envelope line = giftLine(sender, *receiver, *gift, GiftKindCheque, 1, gold);
    line.mutable_gift_line()->set_cheque(request.amount());
    tellGift(sender, *receiver, outcome, line);
}

// Turns score into gold for a VIP sender. The store takes the score and credits the gold in a
// single transfer and reports whether the account had too little score or too much gold.
void RoomHouse::exchange(Session& sender, const ExchangeRequest& request)
{
    if (sender.room == 0)
        return;
    if (!IsVip(sender.account.userLevel))
        return notice(sender.connection, VipNotice);
    const int32_t amount = request.amount();
    if (amount < ExchangeMinimum)
        return notice(sender.connection, ExchangeRefusalText(ExchangeCheck::TooSmall));
    LedgerEntry entry;
    entry.kind = LedgerKind::Exchange;
    entry.account = sender.account.number;
    entry.requestId = request.request_id();
    entry.receiver = sender.account.number;
    entry.room = sender.room;
    // The store gets the score to take, the score the account must hold at least, and the gold to
    // credit; all three derive from the requested amount.
    entry.scoreCost = ExchangeScoreCost(amount);
    entry.scoreAtLeast = amount;
    entry.goldCredit = ExchangeGold(amount);
    entry.atMs = m_wallClock();
    const TransferOutcome outcome = m_database.transfer(entry);
    // Short and OverCap get the exchange's own texts before refusedTransfer maps the remaining
    // results.
    if (outcome.result == TransferResult::Short)
        return notice(sender.connection, ExchangeRefusalText(ExchangeCheck::AboveScore));
    if (outcome.result == TransferResult::OverCap)
        return notice(sender.connection, GoldFull);
    if (refusedTransfer(sender, outcome))
        return;
    moneyMoved(sender.account.number, outcome.gold, outcome.score);
    // The confirmation quotes the entry's planned figures, not a figure returned by the store.
    notice(sender.connection, ExchangeDone.arg(entry.scoreCost).arg(entry.goldCredit));
}

// Builds the room line of a gift with both parties as the room shows them; the earned field equals
// the cost.
Envelope RoomHouse::giftLine(const Session& sender, const Session& receiver, const GiftEntry& gift,
                             int kind, int32_t quantity, int64_t cost) const
{
    Envelope line;
    GiftLine* body = line.mutable_gift_line();
    *body->mutable_from() = userOf(sender);
    *body->mutable_to() = userOf(receiver);
    body->set_gift(gift.id);
    body->set_kind(kind);
    body->set_quantity(quantity);
    body->set_name(gbk(gift.name));
    body->set_cost(cost);
    body->set_earned(cost); // the receiver earns exactly the cost
    return line;
}

// Pushes the committed balances of both parties and then sends the line. The sender, the receiver,
// and anyone who may see both get it.
void RoomHouse::tellGift(Session& sender, Session& receiver, const TransferOutcome& outcome,
                         const Envelope& line)
{
    // Told only after the commit.
    moneyMoved(sender.account.number, outcome.gold, outcome.score);
    // The receiver's balances arrive as wider values and are narrowed to the 32-bit balance
    // message.
    moneyMoved(receiver.account.number, static_cast<int32_t>(outcome.receiverGold),
               static_cast<int32_t>(outcome.receiverScore));
    // The line names both parties: a hidden one stays hidden from who cannot see it.
    for (const ConnectionId other : m_rooms.at(sender.room).sessions) {
        const Session& viewer = m_sessions.at(other);
        if (other == sender.connection || other == receiver.connection ||
            (sees(viewer, sender) && sees(viewer, receiver)))
            m_outbox.send(other, line);
    }
}

// A temporary notice needs the rank and room allowance checked by CheckTempNotice; its length is
// measured on the whole text.
void RoomHouse::tempNotice(Session& sender, const QString& text)
{
    if (sender.room == 0)
        return;
    const BroadcastRefusal refusal =
        CheckTempNotice(sender.rank, m_rooms.at(sender.room).room.allowTempNotice);
    if (refusal != BroadcastRefusal::None)
        return notice(sender.connection, BroadcastRefusalText(refusal));
    sendNoticeLine(sender, NoticeLine::TEMPORARY, text, text, TempNoticeMaxBytes);
}

// A system notice must begin with the header. The length limit is measured without the header, but
// the whole text, header included, is broadcast.
void RoomHouse::systemNotice(Session& sender, const QString& text)
{
    if (sender.room == 0)
        return;
    const BroadcastRefusal refusal = CheckSystemNotice(sender.rank);
    if (refusal != BroadcastRefusal::None)
        return notice(sender.connection, BroadcastRefusalText(refusal));
    const QString header = SystemNoticeHeader();
    if (!text.startsWith(header))
        return notice(sender.connection, RefusedText);
    sendNoticeLine(sender, NoticeLine::SYSTEM, text, text.mid(header.size()), SystemNoticeMaxBytes);
}

// The shared tail of both notices: ban, content and length checks, then one line to every session
// in the room.
void RoomHouse::sendNoticeLine(const Session& sender, NoticeLine::Kind kind, const QString& text,
                               const QString& chatText, int maxBytes)
{
    if (sender.state.chatBanned)
        return notice(sender.connection, BroadcastRefusalText(BroadcastRefusal::Banned));
    const int bytes = ChatContentBytes(chatText);
    if (bytes < 0)
        return notice(sender.connection, RefusedText);
    if (bytes > maxBytes)
        return notice(sender.connection, BroadcastRefusalText(BroadcastRefusal::TooLong));
    Envelope line;
    NoticeLine* body = line.mutable_notice_line();
    body->set_kind(kind);
    *body->mutable_from() = userOf(sender);
    // The decoded text is encoded again rather than forwarded as raw bytes.
    body->set_text(gbk(text));
    sendToRoom(sender.room, line);
}

// Updates the cached balances of every session of the account in this house and tells each of
// those connections.
void RoomHouse::balanceChanged(int32_t account, int32_t gold, int32_t score)
{
    const Envelope balance = balanceMessage(gold, score);
    for (auto& [connection, session] : m_sessions) {
        if (session.account.number != account)
            continue;
        session.account.gold = gold;
        session.account.score = score;
        m_outbox.send(connection, balance);
    }
}

// Replaces the set of rooms this server serves and dismisses every session in a room outside it.
void RoomHouse::setServedRooms(const QSet<int32_t>& rooms)
{
    m_servedRooms = rooms;
    // Whoever is in a room served here no more goes, to enter it again
    // where it is served now.
    std::vector<ConnectionId> leaving;
    for (const auto& [connection, session] : m_sessions) {
        if (session.room != 0 && !rooms.contains(session.room))
            leaving.push_back(connection);
    }
    for (const ConnectionId connection : leaving)
        dismiss(connection, NotServedHere);
}

// Local update first, then the platform event, so sessions here already hold the new balance when
// it is published.
void RoomHouse::moneyMoved(int32_t account, int32_t gold, int32_t score)
{
    balanceChanged(account, gold, score);
    publish(PlatformEvents::Balance{account, gold, score});
}

// The hook is optional; without one, events are dropped.
void RoomHouse::publish(const PlatformEvents::Event& event)
{
    if (m_publish)
        m_publish(event);
}

// A linear scan over all sessions, used to skip store reads for accounts not present here.
bool RoomHouse::hasSessions(int32_t account) const
{
    return std::any_of(m_sessions.begin(), m_sessions.end(), [account](const auto& entry) {
        return entry.second.account.number == account;
    });
}

// Re-reads the account only if it has a session here and pushes the stored balances; an account
// missing from the store changes nothing.
void RoomHouse::accountChangedElsewhere(int32_t account)
{
    if (!hasSessions(account))
        return;
    if (const std::optional<Account> stored = m_database.account(account))
        balanceChanged(account, stored->gold, stored->score);
}

// As accountChangedElsewhere, for nickname, face and verifier, applied through applyProfile.
void RoomHouse::profileChangedElsewhere(int32_t account)
{
    if (!hasSessions(account))
        return;
    if (const std::optional<Account> stored = m_database.account(account))
        applyProfile(account, stored->nickName, stored->faceIndex, stored->verifier);
}

// Delivers a world gift tip received from elsewhere. Non-tip envelopes are ignored, and every
// session in a room that may see both parties gets it.
void RoomHouse::worldGiftElsewhere(const Envelope& tip, const PlatformEvents::Party& from,
                                   const PlatformEvents::Party& to)
{
    if (!tip.has_world_gift_tip())
        return;
    // The rule of sees, applied to the parties' recorded flag and rank, since the parties have no
    // session here.
    const auto seen = [](const Session& viewer, const PlatformEvents::Party& party) {
        return !party.hidden || MaySeeHiddenUser(viewer.rank, viewer.account.userLevel, party.rank);
    };
    for (const auto& [connection, session] : m_sessions) {
        if (session.room != 0 && seen(session, from) && seen(session, to))
            m_outbox.send(connection, tip);
    }
}

// Re-reads balances and live seals for each account present, once per account even with several
// sessions. An account with no live seal gets key 0.
void RoomHouse::reloadFromStore()
{
    QSet<int32_t> accounts;
    for (const auto& [connection, session] : m_sessions)
        accounts.insert(session.account.number);
    const int64_t now = m_wallClock();
    for (const int32_t number : accounts) {
        if (const std::optional<Account> stored = m_database.account(number))
            balanceChanged(number, stored->gold, stored->score);
        const std::optional<StampedSeal> seal = m_database.liveSeal(number, now);
        changeSeal(number, seal ? seal->key : 0);
    }
    m_nextSealEndMs.reset(); // a lost stamp's end is no longer the next
}

// Sends to every connection in the room, with no visibility filter; the room must be held.
void RoomHouse::sendToRoom(int32_t room, const Envelope& message)
{
    for (const ConnectionId connection : m_rooms.at(room).sessions)
        m_outbox.send(connection, message);
}

// The sender is told only when the store reports the room as added.
void RoomHouse::favourite(const Session& sender)
{
    if (sender.room == 0)
        return;
    if (m_database.addFavourite(sender.account.number, sender.room))
        notice(sender.connection, FavouriteKept);
}

// Decides a management operation on a target in the sender's room and returns the target when
// allowed. The sender's room rank stands in for its user type, and a target the sender cannot see
// is treated as absent, so hidden users cannot be acted on by those who do not see them. Refusals
// are logged and notified, and null is returned.
RoomHouse::Session* RoomHouse::permitted(const Session& sender, RoomOperation operation,
                                         int32_t target)
{
    RoomState& state = m_rooms.at(sender.room);
    Session* found = sessionOf(state, target);
    OperationParties parties;
    parties.sender.userType = sender.rank;
    parties.sender.userLevel = sender.account.userLevel;
    parties.sender.userId = sender.account.number;
    parties.sender.masterId = state.room.masterId;
    std::copy(std::begin(state.room.viceOwners), std::end(state.room.viceOwners),
              parties.sender.viceOwners.begin());
    parties.target.userId = target;
    parties.present = found && sees(sender, *found);
    if (parties.present) {
        parties.target.userType = found->rank;
        parties.target.micMode = found->state.micMode;
        parties.target.chatBanned = found->state.chatBanned;
        // Only whether the target bears a seal is passed: 0 with a seal, -1 without.
        parties.target.sealImage = found->state.sealKey > 0 ? 0 : -1;
        parties.targetLevel = found->account.userLevel;
    }
    const OperationRefusal refusal = CheckRoomOperation(operation, parties);
    if (refusal == OperationRefusal::None)
        return found;
    qInfo().noquote() << "room:" << sender.account.number << "refused operation"
                      << static_cast<int>(operation) << "on" << target;
    notice(sender.connection, OperationRefusalText(refusal));
    return nullptr;
}

// Maps the punishment kind to an operation, and an unknown kind is refused as lacking the right.
// It records a blacklist or address ban and then dismisses the target, except for Blacklist alone,
// which leaves the target in the room.
void RoomHouse::punish(Session& sender, const PunishRequest& request)
{
    RoomOperation operation;
    if (!PunishmentOperation(request.kind(), &operation))
        return notice(sender.connection, OperationRefusalText(OperationRefusal::NoRight));
    Session* target = permitted(sender, operation, request.user());
    if (!target)
        return;
    // Copied before dismiss, which erases the target's session and address.
    const int32_t room = sender.room;
    const int32_t account = target->account.number;
    const ConnectionId connection = target->connection;
    qInfo().noquote() << "room:" << sender.account.number << "punished" << account << "in" << room
                      << "with kind" << request.kind();
    if (operation == RoomOperation::KickAndBlacklist || operation == RoomOperation::Blacklist)
        m_database.addToBlacklist(room, account);
    // The address comes from the target's connection; with none recorded, the kick still happens
    // but nothing is banned.
    if (operation == RoomOperation::KickAndBanAddress) {
        if (const auto address = m_addresses.find(connection); address != m_addresses.end())
            m_database.banAddress(room, address->second);
    }
    if (operation != RoomOperation::Blacklist)
        dismiss(connection, Kicked);
}

// Sets or lifts a room chat ban. Lifting needs no duration, while a ban's duration must lie within
// ChatBanMinMs to ChatBanMaxMs inclusive. The store is updated before the session.
void RoomHouse::setChatBan(Session& sender, const ChatBanRequest& request)
{
    const bool validBan = request.kind() == RoomChatBanKind &&
                          (!request.ban() || (request.duration_ms() >= ChatBanMinMs &&
                                              request.duration_ms() <= ChatBanMaxMs));
    if (!validBan)
        return notice(sender.connection, OperationRefusalText(OperationRefusal::NoRight));
    Session* target = permitted(sender, RoomOperation::SetChatBan, request.user());
    if (!target)
        return;
    if (request.ban()) {
        // Example: a wall time of 1000000 and a duration of 60000 give an end of 1060000.
        const int64_t end = m_wallClock() + request.duration_ms();
        m_database.setChatBan(target->room, target->account.number, end);
        changeChatBan(*target, true, end);
    } else {
        m_database.liftChatBan(target->room, target->account.number);
        changeChatBan(*target, false, 0);
    }
}

// Sets the flag and end and folds a new end into m_nextBanEndMs. Viewers are told only when the
// flag actually flips, so renewing a ban moves its end silently.
void RoomHouse::changeChatBan(Session& session, bool banned, int64_t endMs)
{
    const bool changed = session.state.chatBanned != banned;
    session.state.chatBanned = banned;
    session.chatBanEndMs = endMs;
    if (banned)
        m_nextBanEndMs = m_nextBanEndMs == 0 ? endMs : std::min(m_nextBanEndMs, endMs);
    if (!changed)
        return;
    Envelope message;
    message.mutable_ban_changed()->set_id(session.account.number);
    message.mutable_ban_changed()->set_banned(banned);
    sendToViewers(session, message);
}

// Forgets closed connections after ClosedConnectionMemory and ends seals. When the earliest
// pending ban end has passed, it lifts every ban that is due and rebuilds the earliest end from
// those still running.
void RoomHouse::tick()
{
    // Whatever a closed connection had on its way has long arrived by then.
    const Clock::time_point steadyNow = Clock::now();
    std::erase_if(m_closed, [steadyNow](const auto& closed) {
        return steadyNow - closed.second > ClosedConnectionMemory;
    });
    const int64_t now = m_wallClock();
    endSeals(now);
    // With nothing pending, or the earliest end still ahead, no session is scanned.
    if (m_nextBanEndMs == 0 || now < m_nextBanEndMs)
        return;
    m_nextBanEndMs = 0;
    for (auto& [connection, session] : m_sessions) {
        // Sessions with a ban but no end are left alone by the expiry scan.
        if (!session.state.chatBanned || session.chatBanEndMs == 0)
            continue;
        if (session.chatBanEndMs <= now) {
            m_database.liftChatBan(session.room, session.account.number);
            changeChatBan(session, false, 0);
        } else {
            m_nextBanEndMs = m_nextBanEndMs == 0 ? session.chatBanEndMs
                                                 : std::min(m_nextBanEndMs, session.chatBanEndMs);
        }
    }
}

// Appoints or removes a temporary manager; the flag lives only in the session, and rerank
// announces any rank change.
void RoomHouse::setTemporaryManager(Session& sender, int32_t target, bool appoint)
{
    Session* found = permitted(
        sender, appoint ? RoomOperation::AddTempManager : RoomOperation::RemoveTempManager, target);
    if (!found)
        return;
    found->temporaryManager = appoint;
    rerank(*found);
}

// Stored first; the held list gains the number only if it is absent, so a repeated appointment
// adds no duplicate.
void RoomHouse::addRoomManager(Session& sender, int32_t target)
{
    Session* found = permitted(sender, RoomOperation::AddRoomManager, target);
    if (!found)
        return;
    RoomState& state = m_rooms.at(sender.room);
    if (!m_database.addRoomManager(state.room.number, found->account.number))
        return notice(sender.connection, OperationRefusalText(OperationRefusal::NoRight));
    if (!state.managers.contains(found->account.number))
        state.managers.append(found->account.number);
    rerank(*found);
}

// Recomputes the room rank from the current managers, owners and appointment and tells the user's
// viewers only when it changed.
void RoomHouse::rerank(Session& session)
{
    const RoomState& state = m_rooms.at(session.room);
    const int rank =
        RoomRank(session.account, state.room, state.managers, session.temporaryManager);
    if (rank == session.rank)
        return;
    session.rank = rank;
    Envelope message;
    message.mutable_type_changed()->set_id(session.account.number);
    message.mutable_type_changed()->set_type(rank);
    sendToViewers(session, message);
}

// Reports the target's address to the sender as a notice; 0 is shown when none is recorded.
void RoomHouse::queryAddress(Session& sender, int32_t target)
{
    const Session* found = permitted(sender, RoomOperation::QueryAddress, target);
    if (!found)
        return;
    const auto address = m_addresses.find(found->connection);
    notice(sender.connection,
           AddressOf.arg(found->account.nickName, QString::number(found->account.number),
                         IpToText(address != m_addresses.end() ? address->second : 0)));
}

// Sends the target's balances read from the store now, falling back to the session's copies when
// the store has no account.
void RoomHouse::queryDetail(Session& sender, int32_t target)
{
    const Session* found = permitted(sender, RoomOperation::QueryDetail, target);
    if (!found)
        return;
    // The balances as the store holds them now, not as they were at entry.
    const std::optional<Account> account = m_database.account(found->account.number);
    const auto address = m_addresses.find(found->connection);
    Envelope message;
    UserDetail* detail = message.mutable_detail();
    detail->set_id(found->account.number);
    detail->set_score(account ? account->score : found->account.score);
    detail->set_gold(account ? account->gold : found->account.gold);
    detail->set_address(address != m_addresses.end() ? address->second : 0);
    m_outbox.send(sender.connection, message);
}

namespace {

// True when any character is in the Unicode control category.
bool hasControlCharacter(const QString& text)
{
    return std::any_of(text.cbegin(), text.cend(),
                       [](QChar c) { return c.category() == QChar::Other_Control; });
}

} // namespace

// Builds the full room the request describes, starting from the current one so that fields the
// request does not carry are kept, and validates it. It returns an empty string and writes updated
// only on success; otherwise it returns the refusal text.
QString RoomHouse::checkedSettings(const Session& sender, const SaveSettingsRequest& request,
                                   const Room& current, Room* updated)
{
    const RoomSettings& settings = request.settings();
    const RoomNotices& notices = request.notices();
    Room room = current;
    room.name = Gbk::decode(bytesOf(settings.name()));
    room.hasPassword = settings.has_password();
    room.password = room.hasPassword ? Gbk::decode(bytesOf(settings.password())) : QString();
    room.masterId = settings.master();
    // Missing vice owner slots become 0, so a shorter list clears the slots after it.
    for (int i = 0; i < 4; ++i)
        room.viceOwners[i] = i < settings.vice_owners_size() ? settings.vice_owners(i) : 0;
    room.giftSpeed = settings.gift_speed();
    room.allowDice = settings.allow_dice();
    room.freePublicMic = settings.free_public_mic();
    room.freePrivateMic = settings.free_private_mic();
    room.roomClosed = settings.closed();
    room.allowColourWords = settings.allow_colour_words();
    room.allowPublicChat = settings.allow_public_chat();
    room.allowPrivateChat = settings.allow_private_chat();
    room.allowTempNotice = settings.allow_temp_notice();
    room.showEnterLeave = settings.show_enter_leave();
    room.welcome = Gbk::decode(bytesOf(notices.welcome()));
    for (int i = 0; i < 3; ++i)
        room.notices[i] =
            i < notices.notices_size() ? Gbk::decode(bytesOf(notices.notices(i))) : QString();

    // The flags are the client's word: every field is compared here.
    const RoomSettingsRights rights = RoomSettingsRightsOf(sender.rank, sender.account.userLevel);
    const bool passwordChanged = room.hasPassword != current.hasPassword ||
                                 (room.hasPassword && room.password != current.password);
    // Only the master, the first two vice owners, the name and the password are checked against
    // rights here; every other field needs only the MayEditRoomSettings check in saveSettings.
    if ((room.masterId != current.masterId && !rights.master) ||
        ((room.viceOwners[0] != current.viceOwners[0] ||
          room.viceOwners[1] != current.viceOwners[1]) &&
         !rights.viceOwners12) ||
        ((room.name != current.name || passwordChanged) && !rights.nameAndPassword))
        return NoSettingsRight;

    if (room.name.trimmed().isEmpty())
        return NoRoomName;
    const WelcomeParts welcome = SplitWelcome(room.welcome);
    // Each text must fit its budget: name, password, welcome, and each of the three notices.
    if (!FitsBudget(room.name, RoomNameBudget) || !FitsBudget(room.password, RoomPasswordBudget) ||
        !FitsBudget(room.welcome, WelcomeBudget) ||
        std::any_of(std::begin(room.notices), std::end(room.notices),
                    [](const QString& notice) { return !FitsBudget(notice, NoticeBudget); }))
        return TextTooLong;
    if (std::any_of(std::begin(room.notices), std::end(room.notices),
                    [](const QString& notice) { return !IsAllowedNoticeHtml(notice); }))
        return NoticeRefused;
    const auto names = [this](int32_t number) { return m_database.account(number).has_value(); };
    // Owners named anew must be accounts; those kept are not asked about again.
    bool ownersKnown = room.masterId == current.masterId || names(room.masterId);
    for (int i = 0; i < 4; ++i) {
        const int32_t vice = room.viceOwners[i];
        ownersKnown = ownersKnown && (vice == 0 || vice == current.viceOwners[i] || names(vice));
    }
    // The welcome body may hold no angle brackets or control characters, and a styled welcome
    // needs a valid style text.
    const bool welcomeSound = !welcome.body.contains(u'<') && !welcome.body.contains(u'>') &&
                              !hasControlCharacter(welcome.body) &&
                              (!welcome.styled || IsWelcomeStyleText(welcome.style));
    // A password, when set, may not be blank or contain control characters.
    if (!IsGiftSpeed(room.giftSpeed) || !ownersKnown || hasControlCharacter(room.name) ||
        (room.hasPassword &&
         (room.password.trimmed().isEmpty() || hasControlCharacter(room.password))) ||
        !welcomeSound)
        return SettingsRefused;
    *updated = room;
    return {};
}

// Saves the room's settings for a rank allowed to edit them. The store is written first and the
// held room is replaced only on success, after which each user is re-ranked and sent the settings
// and changed notice strips.
void RoomHouse::saveSettings(Session& sender, const SaveSettingsRequest& request)
{
    RoomState& state = m_rooms.at(sender.room);
    if (!MayEditRoomSettings(sender.rank))
        return notice(sender.connection, NoSettingsRight);
    Room updated;
    const QString refusal = checkedSettings(sender, request, state.room, &updated);
    if (!refusal.isEmpty()) {
        qInfo().noquote() << "room:" << sender.account.number << "settings of" << sender.room
                          << "refused:" << refusal;
        return notice(sender.connection, refusal);
    }
    if (!m_database.saveRoomSettings(updated))
        return notice(sender.connection, SettingsRefused);
    // The previous room is kept to find which notice strips changed.
    const Room previous = std::exchange(state.room, updated);
    qInfo().noquote() << "room:" << sender.account.number << "saved the settings of" << sender.room;
    notice(sender.connection, SettingsSaved);

    // Owners moved: ranks first, so each sees the settings its new rank may see.
    for (const ConnectionId connection : state.sessions)
        rerank(m_sessions.at(connection));
    // One envelope is reused, and its settings are replaced for each viewer because the password
    // depends on the rank.
    Envelope changed;
    for (int i = 0; i < 3; ++i)
        changed.mutable_settings_changed()->mutable_notices()->add_notices(gbk(updated.notices[i]));
    changed.mutable_settings_changed()->mutable_notices()->set_welcome(gbk(updated.welcome));
    const RoomText::Kind kinds[] = {RoomText::NOTE, RoomText::TIP_CHAT, RoomText::TIP_TOP};
    for (const ConnectionId connection : state.sessions) {
        const Session& session = m_sessions.at(connection);
        *changed.mutable_settings_changed()->mutable_settings() =
            settingsFor(updated, session.rank);
        m_outbox.send(connection, changed);
        for (int i = 0; i < 3; ++i) {
            if (updated.notices[i] == previous.notices[i])
                continue;
            Envelope text; // an empty text clears its strip
            text.mutable_room_text()->set_kind(kinds[i]);
            text.mutable_room_text()->set_text(gbk(updated.notices[i]));
            m_outbox.send(connection, text);
        }
    }
}

// Sends the reason, closes, leaves the room and remembers the connection as closed, so anything
// still arriving from it is dropped.
void RoomHouse::dismiss(ConnectionId connection, const QString& reason)
{
    Envelope dismissed;
    dismissed.mutable_dismissed()->set_reason(gbk(reason));
    m_outbox.send(connection, dismissed);
    m_outbox.close(connection);
    leave(connection);
    forget(connection);
}

// Drops the address and stamps the connection into m_closed with the steady time, which tick uses
// to expire it.
void RoomHouse::forget(ConnectionId connection)
{
    m_addresses.erase(connection);
    m_closed.emplace(connection, Clock::now());
}

// Sends to the user and to everyone in the user's room who may see the user.
void RoomHouse::sendToViewers(const Session& user, const Envelope& message)
{
    for (const ConnectionId other : m_rooms.at(user.room).sessions) {
        if (other == user.connection || sees(m_sessions.at(other), user))
            m_outbox.send(other, message);
    }
}

// The type sent is the room rank, not the account's own type; the state fields come from the
// session.
User RoomHouse::userOf(const Session& session) const
{
    const Account& account = session.account;
    User user;
    user.set_id(account.number);
    user.set_nick(gbk(account.nickName));
    user.set_face(account.faceIndex);
    user.set_type(session.rank);
    user.set_level(account.userLevel);
    user.set_week_star(account.weekStar);
    user.set_hidden(session.hidden);
    user.set_mic_mode(session.state.micMode);
    user.set_camera(session.state.camera);
    user.set_chat_banned(session.state.chatBanned);
    user.set_seal_key(session.state.sealKey);
    return user;
}

// Returns the state of the first session of the account that is in a room, or null.
RoomHouse::UserState* RoomHouse::userState(int32_t account)
{
    for (auto& [connection, session] : m_sessions) {
        if (session.account.number == account && session.room != 0)
            return &session.state;
    }
    return nullptr;
}

// Builds the settings a rank may see; below ViceOwnerRank the password is left out and only its
// presence is told.
RoomSettings RoomHouse::settingsFor(const Room& room, int rank) const
{
    RoomSettings settings;
    settings.set_name(gbk(room.name));
    settings.set_master(room.masterId);
    for (const int32_t vice : room.viceOwners)
        settings.add_vice_owners(vice);
    settings.set_has_password(room.hasPassword);
    if (rank >= ViceOwnerRank)
        settings.set_password(gbk(room.password));
    settings.set_gift_speed(room.giftSpeed);
    settings.set_allow_dice(room.allowDice);
    settings.set_free_public_mic(room.freePublicMic);
    settings.set_free_private_mic(room.freePrivateMic);
    settings.set_closed(room.roomClosed);
    settings.set_allow_colour_words(room.allowColourWords);
    settings.set_allow_public_chat(room.allowPublicChat);
    settings.set_allow_private_chat(room.allowPrivateChat);
    settings.set_allow_temp_notice(room.allowTempNotice);
    settings.set_show_enter_leave(room.showEnterLeave);
    // The reserved bytes are passed through as they are stored.
    settings.set_reserved(fieldOf(room.reservedSettings));
    return settings;
}

// A user is seen if not hidden, by the user's own connection, or by a viewer MaySeeHiddenUser
// allows for the user's rank.
bool RoomHouse::sees(const Session& viewer, const Session& user) const
{
    return !user.hidden || viewer.connection == user.connection ||
           MaySeeHiddenUser(viewer.rank, viewer.account.userLevel, user.rank);
}

// A linear search over the room's connections; the first session of the account is returned, or
// null.
RoomHouse::Session* RoomHouse::sessionOf(const RoomState& state, int32_t account)
{
    for (const ConnectionId connection : state.sessions) {
        Session& session = m_sessions.at(connection);
        if (session.account.number == account)
            return &session;
    }
    return nullptr;
}

// Counts only visible users; a room with none, or no longer held, is removed from the counts
// rather than stored as 0.
void RoomHouse::updateCount(int32_t room)
{
    int visible = 0;
    if (const auto it = m_rooms.find(room); it != m_rooms.end()) {
        for (const ConnectionId connection : it->second.sessions)
            visible += m_sessions.at(connection).hidden ? 0 : 1;
    }
    std::lock_guard lock(m_countsMutex);
    if (visible == 0)
        m_counts.remove(room);
    else
        m_counts.insert(room, visible);
}
