#pragma once

// The engine's records filled from the room protocol's messages, and the
// chat parties its lines are composed from. Plain functions, so every
// offset and every kept byte is checked without a network.

#include "ChatLines.h"
#include "Records.h"
#include "RoomProtocol.h"

// The record bytes of TRoomSettings the client keeps without reading, in
// the order they travel: offsets 0-3, 110-115, 120 and 130-135.
constexpr int ReservedSettingsBytes = 17;

void FillUserRecord(const RoomProtocol::User& user, TRoomUserInfo& record);
void FillMyRecord(const RoomProtocol::User& user, int32_t gold, int32_t score, TMyUserInfo& record);
void FillRoomSettings(const RoomProtocol::RoomSettings& settings, TRoomSettings& record);
void FillRoomNotices(const RoomProtocol::RoomNotices& notices, TRoomNotices& record);
// The records in the protocol's form, as a save sends them: every field and
// every kept byte as the record holds it.
RoomProtocol::RoomSettings SettingsOf(const TRoomSettings& record);
RoomProtocol::RoomNotices NoticesOf(const TRoomNotices& record);

// The user as a party of a chat line; a seal key of 0 or less is no seal.
ChatParty PartyOf(const RoomProtocol::User& user);
