#pragma once

// The rooms of the room service and the sessions in them: entering with its
// checks, the entry sequence, presence, chat and leaving. It speaks the room
// protocol through an outbox and knows nothing of the transport, so tests
// and the fuzz target drive it directly. Not thread-safe except
// onlineCounts(): the service calls it from one thread.

#include "Database.h"
#include "RoomProtocol.h"

#include <QHash>

#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <random>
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

    RoomHouse(Database& database, RoomOutbox& outbox);

    // One message (the bytes after the leading 133) from a connection.
    void receive(ConnectionId connection, QByteArrayView message,
                 Clock::time_point now = Clock::now());
    // The connection ended (notice or lost link).
    void disconnected(ConnectionId connection);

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
    struct Session
    {
        ConnectionId connection = 0;
        int32_t room = 0;
        Account account;
        int rank = 0;
        bool hidden = false;
        UserState state;
        std::deque<Clock::time_point> recentLines;
        std::optional<Clock::time_point> lastShake;
    };
    struct RoomState
    {
        Room room;
        QList<int32_t> managers;
        std::vector<ConnectionId> sessions; // in order of entry
    };

    void enter(ConnectionId connection, const RoomProtocol::EnterRequest& request);
    void chat(Session& sender, const RoomProtocol::ChatRequest& request, Clock::time_point now);
    void shake(Session& sender, int32_t target, Clock::time_point now);
    void dice(Session& sender, Clock::time_point now);
    void favourite(const Session& sender);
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

    Database& m_database;
    RoomOutbox& m_outbox;
    std::unordered_map<ConnectionId, Session> m_sessions;
    std::mt19937 m_dice{std::random_device{}()};
    std::map<int32_t, RoomState> m_rooms;
    uint64_t m_malformed = 0;
    mutable std::mutex m_countsMutex;
    QHash<int32_t, int> m_counts;
};
