#pragma once

// The steps from a room link to the room window's entry parameters: the room
// count limit, the hidden-entry question and the room password. The hall
// drives it and answers its questions with dialogs; a test answers them
// itself. Everything collected reaches the room window as one TRoomLoginInfo.

#include "Records.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

struct HiddenEntryAnswer
{
    bool hidden = false;
    bool skipQuestion = false; // "下次不提示，直接隐身进入房间" was ticked
};

// What the entry asks of the user.
class RoomEntryDialogs
{
public:
    virtual ~RoomEntryDialogs() = default;
    virtual void RoomLimitReached(const QString& text) = 0;
    virtual HiddenEntryAnswer AskHiddenEntry() = 0;
    // nullopt when cancelled.
    virtual std::optional<QString> AskRoomPassword() = 0;
};

// The logged-in account, as the entry needs it.
struct RoomEntryAccount
{
    int32_t number = 0;
    int userType = 0;
    int userLevel = 0;
    QString passwordDigest;
    QList<uint32_t> roomServers; // IPv4, network byte order, in the hall's order
};

class RoomEntry
{
public:
    // A room window retries entering every server count × this many milliseconds.
    static constexpr int ReconnectStepMs = 8000;
    static constexpr uint16_t DebugRoomPort = 54875;

    enum class Outcome
    {
        NotARoom,  // an ordinary address: it loads
        Ignored,   // a room link that names no room
        RaiseOpen, // the room's window is open already
        Refused,   // the room count limit
        Cancelled, // no room password given
        Open,      // open a room window with login
    };
    struct Result
    {
        Outcome outcome = Outcome::Ignored;
        TRoomLoginInfo login;
    };

    explicit RoomEntry(RoomEntryDialogs& dialogs) : m_dialogs(dialogs) {}

    // Follows a navigation of the hall pages; openRooms are the numbers of
    // the room windows open now.
    Result Follow(const QString& address, const RoomEntryAccount& account,
                  const QList<int32_t>& openRooms);

    // The developer's room entry: one server, the debug port, the password
    // and hidden choice of the last link, no limit and no reconnection.
    TRoomLoginInfo DebugEntry(int32_t room, uint32_t serverAddress,
                              const RoomEntryAccount& account) const;

    bool hiddenEntry() const { return m_hidden; }
    bool skipsHiddenQuestion() const { return m_skipHiddenQuestion; }

private:
    RoomEntryDialogs& m_dialogs;
    QString m_roomPassword;
    bool m_hidden = false;
    bool m_skipHiddenQuestion = false;
};
