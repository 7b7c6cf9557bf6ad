#pragma once

// The links of the room's chat lines: "scheme:rest", the scheme in any case.
//   id:<number>:<nickname>   a user, selected in the user list
//   zb:<kind>_<value>        relayed as a temporary notice
//   rm:<action>_<number>     the answer ("agree", "refuse") to a viewer
//   mic:<number>_<n>         watches the user's private microphone
//   mic1:<number>_<n>        the same, and the line's arrow goes

#include <QString>

#include <cstdint>

struct ChatLink
{
    enum class Kind
    {
        None,
        User,
        Relay,
        Answer,
        Watch,
        WatchFromArrow,
    };
    Kind kind = Kind::None;
    int32_t number = 0;  // the user; 0 when missing or not a number
    int lineNumber = 0;  // mic, mic1: the line's n
    bool agree = false;  // rm: "agree"
    bool answer = false; // rm: the action is "agree" or "refuse"
    QString relay;       // zb: what follows the scheme
};

ChatLink ParseChatLink(const QString& address);
