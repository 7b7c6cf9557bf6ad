#pragma once

// The rooms of the room service and the sessions in them: entering with its
// checks, the entry sequence, presence, chat and leaving. It speaks the room
// protocol through an outbox and knows nothing of the transport, so tests
// and the fuzz target drive it directly. Not thread-safe except
// onlineCounts(): the service calls it from one thread.

#include "GiftCatalogue.h"
#include "GiftRules.h"
#include "MediaRelay.h"
#include "RoomProtocol.h"
#include "Store.h"

#include <QHash>

#include "ManagementRules.h"
#include "PlatformEvents.h"

#include <QSet>

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <unordered_map>
#include <vector>

using ConnectionId = uint32_t;

class RoomOutbox
{
public:
    virtual void send(ConnectionId connection, const RoomProtocol::Envelope& message) = 0;
    // Ends the connection after the messages already sent to it.
    virtual void close(ConnectionId connection) = 0;

protected:
    ~RoomOutbox() = default;
};

// The rank a room gives an account: site ranks (types 60 and above) always
// win; then 50 for the room's master, 49 for its vice owners, 30 for its
// room managers, 29 for temporary managers; otherwise the account's type.
int RoomRank(const Account& account, const Room& room, const QList<int32_t>& managers,
             bool temporaryManager);

class RoomHouse
{
public:
    using Clock = std::chrono::steady_clock;
    // A user may send this many lines in any FloodWindow.
    static constexpr int FloodLines = 6;
    static constexpr std::chrono::seconds FloodWindow{5};

    // Chat bans end at wall-clock times (ms since the epoch), which
    // wallClock gives; the system clock when none is given.
    using WallClock = std::function<int64_t()>;
    // The shortest and longest chat ban.
    static constexpr int64_t ChatBanMinMs = 60'000;
    static constexpr int64_t ChatBanMaxMs = 7 * 86'400'000LL;

    RoomHouse(Store& database, RoomOutbox& outbox, WallClock wallClock = {});

    // A connection came from this IPv4 address (network byte order).
    void connected(ConnectionId connection, uint32_t address);
    // One message (the bytes after the leading 133) from a connection.
    void receive(ConnectionId connection, QByteArrayView message,
                 Clock::time_point now = Clock::now());
    // The connection ended (notice or lost link).
    void disconnected(ConnectionId connection);
    // Lifts the chat bans and ends the seals whose time is up; the service
    // calls it often.
    void tick();
    // Gifts and seals are priced from the installation's catalogues under
    // installDir ("GiftItem/gift.xml", world gifts "GiftItem/WorldGift.xml",
    // "Seal/seal.ini"), never from a request; without them none is sold.
    void LoadCatalogues(const QString& installDir);
    // Microphones get their media ports here; without it, none is opened.
    void UseMediaPorts(MediaPorts* ports) { m_media = ports; }
    // How profile saves make verifiers, and the faces they may choose
    // (0 to faceCount - 1).
    void setProfileRules(int hashIterations, int faceCount);
    // The lucky gifts' draw starts again from the seed (tests fix it).
    void SeedLuckyDraw(uint64_t seed) { m_luckyDraw = LuckyDraw(seed); }
    // An account's new balances, to every session of the account in any room.
    void balanceChanged(int32_t account, int32_t gold, int32_t score);
    // Every session's balances and seal read again from the store and told
    // where they differ, after writes the store lost.
    void reloadFromStore();

    // Where the house tells the other processes sharing the store what
    // changed; the service publishes it once the turn's writes are kept.
    using Publisher = std::function<void(const PlatformEvents::Event&)>;
    void setPublisher(Publisher publisher) { m_publish = std::move(publisher); }
    // Only these rooms are entered here (the others are another process's);
    // every room of the store when never set. Sessions in a room left out
    // are dismissed.
    void setServedRooms(const QSet<int32_t>& rooms);
    // What another process changed: read again from the store (never taken
    // from the event) and told to this process's sessions of the account.
    void accountChangedElsewhere(int32_t account);
    void sealChangedElsewhere(int32_t account);
    void profileChangedElsewhere(int32_t account);
    // A world gift in another process's room, shown in every room here to
    // whoever may see both its parties.
    void worldGiftElsewhere(const RoomProtocol::Envelope& tip, const PlatformEvents::Party& from,
                            const PlatformEvents::Party& to);

    // Visible users per room, for the hall's navigation list; any thread.
    QHash<int32_t, int> onlineCounts() const;
    uint64_t malformedCount() const { return m_malformed; }

    // What a user does in the room, carried in every record of the user.
    struct UserState
    {
        int micMode = 0;
        bool camera = false;
        bool chatBanned = false;
        int sealKey = 0;
    };

    // The state of the user in the room the user is in; nullptr when absent.
    UserState* userState(int32_t account);

private:
    static constexpr int PublicMics = 3;
    // Microphone modes, as the user records carry them.
    static constexpr int NoMic = 0;
    static constexpr int PublicMic = 1;
    static constexpr int VipPrivateMic = 3;
    static constexpr int ConsentPrivateMic = 4;
    static constexpr int InLine = 5;
    static inline const QString MicUnavailable = QStringLiteral("麦克风服务暂不可用，请稍后再试！");

    struct Session
    {
        ConnectionId connection = 0;
        int32_t room = 0;
        Account account;
        int rank = 0;
        bool hidden = false;
        UserState state;
        bool temporaryManager = false;
        int64_t chatBanEndMs = 0; // while state.chatBanned
        std::deque<Clock::time_point> recentLines;
        std::optional<Clock::time_point> lastShake;
        uint16_t publishPort = 0;                      // while on a microphone
        std::array<uint16_t, PublicMics> watchPorts{}; // by position
        MediaPorts::MicKey privateMic = 0;             // while on a private microphone
        std::map<int32_t, uint16_t> privateWatchPorts; // holder's account → watching port
        // While on a private microphone that needs consent: the viewers agreed
        // to (until the microphone ends or they are cut) and those asking.
        std::set<int32_t> micConsents;
        std::set<int32_t> micRequests;
    };
    struct RoomState
    {
        Room room;
        QList<int32_t> managers;
        std::vector<ConnectionId> sessions;           // in order of entry
        std::array<int32_t, PublicMics> micHolders{}; // accounts, 0: free
        std::array<MediaPorts::MicKey, PublicMics> micKeys{};
        std::deque<int32_t> micLine; // accounts waiting, in order
    };

    void enter(ConnectionId connection, const RoomProtocol::EnterRequest& request);
    void chat(Session& sender, const RoomProtocol::ChatRequest& request, Clock::time_point now);
    void shake(Session& sender, int32_t target, Clock::time_point now);
    void dice(Session& sender, Clock::time_point now);
    void favourite(const Session& sender);
    // A paid loudspeaker line: VIPs, not banned, within the length and the
    // flood limit, charged before everyone in the room sees it.
    void loudspeaker(Session& sender, const RoomProtocol::LoudspeakerRequest& request,
                     Clock::time_point now);
    void tempNotice(Session& sender, const QString& text);
    // A gift priced from the catalogue, paid and credited in one transfer
    // (with a lucky gift's win), then the line for the room, a world gift's
    // tip for every room and a win's line.
    void gift(Session& sender, const RoomProtocol::GiftRequest& request, Clock::time_point now);
    // A cheque: amount × 10,000 gold from the sender to the receiver.
    void cheque(Session& sender, const RoomProtocol::ChequeRequest& request);
    // Score for gold, for VIPs: two points a coin, in one transfer.
    void exchange(Session& sender, const RoomProtocol::ExchangeRequest& request);
    // Public microphones: taken when one is free or waited for in line;
    // private ones (modes 2-4) at once.
    void openMic(Session& sender, int mode);
    // A private microphone for the holder, whoever asked for it; the one
    // the holder is on ends first.
    void openPrivateMic(Session& holder, int mode);
    void endPrivateMic(Session& holder);
    // The viewer watches the holder's private microphone: at once, or for
    // mode 4 once the holder agreed.
    void connectPrivateMic(Session& viewer, int32_t holder);
    void answerMicRequest(Session& holder, const RoomProtocol::MicAnswer& answer);
    // The viewer stops watching the holder: by the viewer's own choice, or
    // cut by the holder (who the viewer is then told of).
    void stopWatching(Session& viewer, Session& holder, bool cut);
    void inviteToMic(Session& sender, const RoomProtocol::MicInviteRequest& request);
    void dropMic(Session& sender, int32_t target);
    void cutMicViewer(Session& holder, int32_t viewer);
    // The user takes the position: a publishing port, and everyone who sees
    // the user a watching port.
    void giveMic(Session& holder, int position);
    // Free positions go to those waiting, in order.
    void serveMicLine(RoomState& state);
    // Off the microphone or out of the line; a freed position goes to the
    // first in line.
    void endMic(Session& session);
    void setMicMode(Session& session, int mode);
    // A session that goes: off its microphone or line, its watching ports revoked.
    void leaveMics(Session& session);
    // The session's IPv4 address (network order), which its media ports
    // take hellos from; 0 when unknown.
    uint32_t addressOf(const Session& session) const;
    // The holder's MicVideo for the viewer, with a watching port opened for it.
    void tellMic(Session& viewer, const Session& holder, int position);
    // A seal from the catalogue on a user present, kept for the seal's time.
    void stampSeal(Session& sender, const RoomProtocol::SealRequest& request);
    void clearSeal(Session& sender, const RoomProtocol::ClearSealRequest& request);
    void saveProfile(Session& sender, const RoomProtocol::ProfileRequest& request);
    // The account's seal in every room it is in, told to whoever sees it there.
    void changeSeal(int32_t account, int32_t key);
    // A seal this process stamped, cleared or ended: here and to the others.
    void sealMoved(int32_t account, int32_t key);
    // Balances a move of this process changed: here and to the others.
    void moneyMoved(int32_t account, int32_t gold, int32_t score);
    void publish(const PlatformEvents::Event& event);
    bool hasSessions(int32_t account) const;
    // A saved nickname and face (and verifier, unless empty) on every session of the account.
    void applyProfile(int32_t account, const QString& nickName, int16_t face,
                      const QString& verifier);
    // Ends the seals whose time is up; the store's next end says when to look.
    void endSeals(int64_t now);
    // A user present in the sender's room and seen by the sender, or nullptr
    // after the sender's notice.
    Session* seenTarget(Session& sender, int32_t target);
    // The receiver of a gift or cheque, or nullptr after the sender's notice.
    Session* giftReceiver(Session& sender, int32_t receiver);
    // The transfer's refusal told to the sender; false when it was done.
    bool refusedTransfer(const Session& sender, const TransferOutcome& outcome);
    // The line of a gift carried out, priced cost and earned as much.
    RoomProtocol::Envelope giftLine(const Session& sender, const Session& receiver,
                                    const GiftEntry& gift, int kind, int32_t quantity,
                                    int64_t cost) const;
    // After a gift's transfer: both balances, then the line to the parties
    // and to whoever sees them both.
    void tellGift(Session& sender, Session& receiver, const TransferOutcome& outcome,
                  const RoomProtocol::Envelope& line);
    void systemNotice(Session& sender, const QString& text);
    // A notice among everyone's public lines once the sender is not banned
    // and chatText is a chat text within maxBytes; text is what is shown.
    void sendNoticeLine(const Session& sender, RoomProtocol::NoticeLine::Kind kind,
                        const QString& text, const QString& chatText, int maxBytes);
    void sendToRoom(int32_t room, const RoomProtocol::Envelope& message);
    // Room management: each checks the operation first.
    void punish(Session& sender, const RoomProtocol::PunishRequest& request);
    void setChatBan(Session& sender, const RoomProtocol::ChatBanRequest& request);
    void setTemporaryManager(Session& sender, int32_t target, bool appoint);
    void addRoomManager(Session& sender, int32_t target);
    void queryAddress(Session& sender, int32_t target);
    void queryDetail(Session& sender, int32_t target);
    // The owner's save: every changed field within the sender's rights and
    // every value sound, or nothing at all.
    void saveSettings(Session& sender, const RoomProtocol::SaveSettingsRequest& request);
    // The settings a save asks for, checked against the room's; the refusal's
    // text when it may not be kept.
    QString checkedSettings(const Session& sender, const RoomProtocol::SaveSettingsRequest& request,
                            const Room& current, Room* updated);
    // The target when the sender may carry out the operation on it; nullptr
    // after the refusal's notice.
    Session* permitted(const Session& sender, RoomOperation operation, int32_t target);
    // Ends a session with a reason shown to its user; the others see it leave.
    void dismiss(ConnectionId connection, const QString& reason);
    // A connection the house closed: its address goes, and what it still
    // sends is ignored for a while (the transport reports no end of it).
    void forget(ConnectionId connection);
    // The room rank again after a role changed; the change goes to everybody who sees the user.
    void rerank(Session& session);
    void changeChatBan(Session& session, bool banned, int64_t endMs);
    // Sends the message to every session of the room that sees the user, the user included.
    void sendToViewers(const Session& user, const RoomProtocol::Envelope& message);
    // Counts a line against the flood limit; false (and the notice) when over it.
    bool withinFloodLimit(Session& sender, Clock::time_point now);
    void leave(ConnectionId connection);
    void refuse(ConnectionId connection, const QString& reason);
    void notice(ConnectionId connection, const QString& text);
    void sendRoomTexts(const Session& session, const RoomState& state);
    RoomProtocol::User userOf(const Session& session) const;
    RoomProtocol::RoomSettings settingsFor(const Room& room, int rank) const;
    bool sees(const Session& viewer, const Session& user) const;
    Session* sessionOf(const RoomState& state, int32_t account);
    void updateCount(int32_t room);

    Store& m_database;
    RoomOutbox& m_outbox;
    GiftCatalogue m_gifts;
    GiftCatalogue m_worldGifts;
    QHash<int32_t, TSealItem> m_seals;
    LuckyDraw m_luckyDraw;
    WallClock m_wallClock;
    std::unordered_map<ConnectionId, uint32_t> m_addresses;
    static constexpr std::chrono::minutes ClosedConnectionMemory{1};
    std::unordered_map<ConnectionId, Clock::time_point> m_closed;
    // The earliest end of a chat ban held here; tick() does nothing before it.
    int64_t m_nextBanEndMs = 0;
    MediaPorts* m_media = nullptr;
    int m_hashIterations = 20000;
    int m_faceCount = 39;
    MediaPorts::MicKey m_nextMicKey = 0;
    // The earliest end among the stored seals, as Store::nextSealEnd
    // gives it; unknown until read at a tick.
    std::optional<int64_t> m_nextSealEndMs;
    std::unordered_map<ConnectionId, Session> m_sessions;
    std::mt19937 m_dice{std::random_device{}()};
    std::map<int32_t, RoomState> m_rooms;
    uint64_t m_malformed = 0;
    Publisher m_publish;
    std::optional<QSet<int32_t>> m_servedRooms;
    mutable std::mutex m_countsMutex;
    QHash<int32_t, int> m_counts;
};
