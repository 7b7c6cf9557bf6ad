#pragma once

// The hall's rules as plain functions: room links, the room count limit,
// the navigation address and the search box's placeholder. The rights to
// enter hidden or without the room password are the platform's (UserRights.h).

#include "UserRights.h"

#include <QString>

#include <cstdint>
#include <optional>

// A "room:" link: room number, (unused), port, locked flag, hidden flag.
struct RoomLink
{
    int32_t roomNumber = 0;
    uint16_t port = 10086;
    bool locked = false;
    bool hasHiddenField = false; // five or more fields
    bool hidden = false;
};

constexpr uint16_t DefaultRoomPort = 10086;

// nullopt for an address that is not a room link (its text up to the first
// ':' is not exactly "room") and for a room link of fewer than four fields
// or a negative room number, which enter no room.
std::optional<RoomLink> ParseRoomLink(const QString& address);
// Whether the address is a room link at all (such navigations never load).
bool IsRoomLink(const QString& address);

// Rooms a user may have open at once; -1 for no limit.
int RoomLimit(int userType, int userLevel);
bool MayOpenAnotherRoom(int userType, int userLevel, int openRooms);
QString RoomLimitMessage(int userType);

// The navigation list's address with the account appended.
QString NavigationAddress(const QString& address, int32_t accountNumber, const QString& digest);

inline const QString SearchPlaceholder = QStringLiteral("房间号 / 名称");
