#pragma once

// The room's rule before a line goes out: a user banned from chatting may
// not, a guest waits ten seconds after entering, lines come at most one in
// 300 ms, and a line longer than the editor's limit stays unsent.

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
// The text shown for a refusal (a system message; TooLong is a message box).
QString SendRefusalText(SendRefusal refusal);
