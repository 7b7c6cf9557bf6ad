#pragma once

// The room's rules before the user's own actions go out. A line: a user
// banned from chatting may not send, a guest waits ten seconds after
// entering, lines come at most one in 300 ms, and a line longer than the
// editor's limit stays unsent. A window shake: ranks from 10, to a chosen
// user, at most one in ten seconds.

#include "UserRights.h"

#include <QString>

#include <cstdint>

enum class SendRefusal
{
    None,
    Banned,
    TooEarly,
    TooFast,
    TooLong
};

struct SendGateState
{
    bool banned = false;
    int ownType = 0;
    qint64 nowMs = 0;
    qint64 enteredMs = 0;
    qint64 lastSendMs = 0; // the last line that passed; 0 for none
    int length = 0;        // bytes of the chat content
    int maxLength = 0;
};

inline constexpr qint64 GuestWaitMs = 10000;
inline constexpr qint64 LineIntervalMs = 300;

SendRefusal CheckSendGate(const SendGateState& state);

inline constexpr qint64 ShakeIntervalMs = 10000;

enum class ShakeRefusal
{
    None,
    NoRight,
    NoTarget,
    TooOften
};

// lastShakeMs: the last shake sent; 0 for none.
ShakeRefusal CheckShake(int ownType, int32_t targetId, qint64 nowMs, qint64 lastShakeMs);
// The text shown for a refusal (a system message; TooLong is a message box).
QString SendRefusalText(SendRefusal refusal);

// The system message shown to users who are no VIP (IsVip) and try.
QString VipNotice();
