#pragma once

// Whether the room service carries out a management operation: the user
// menu's rule for the sender on the target's live state, the operation's own
// condition, presence and outranking. The house asks before it changes
// anything.

#include "UserMenuRules.h"

#include <QString>

enum class RoomOperation
{
    Kick,              // punishment 1
    KickAndBlacklist,  // punishment 2
    KickAndBanAddress, // punishment 3
    Blacklist,         // punishment 4
    SetChatBan,        // both ways
    AddTempManager,
    RemoveTempManager,
    AddRoomManager,
    QueryAddress,
    QueryDetail,
    InviteToMic,       // a public microphone, or the head of the line
    DropMic,           // off a public microphone or out of the line
    InviteToVipMic,    // a private microphone for VIPs
    DropPrivateMic,    // off a private microphone
    ConnectPrivateMic, // watching a private microphone
};

enum class OperationRefusal
{
    None,
    NoRight,
    Oneself,
    Absent,
};

// The sender with the room's owners; target as the room holds it now.
// present: the target is in the room and visible to the sender.
struct OperationParties
{
    UserMenuViewer sender;
    UserMenuTarget target;
    int targetLevel = 0;
    bool present = false;
};

// The punishment of a PunishUser kind (1-4); false for any other kind.
bool PunishmentOperation(int kind, RoomOperation* operation);

OperationRefusal CheckRoomOperation(RoomOperation operation, const OperationParties& parties);

// The notice for a refusal.
QString OperationRefusalText(OperationRefusal refusal);
