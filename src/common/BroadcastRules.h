#pragma once

// Loudspeaker lines and the room's notices: who may send them, what a
// loudspeaker line costs, how long each may be and the system notice's
// header. Shared by the room window, which checks before anything is sent,
// and the room service, which checks again and charges.

#include <QString>

// The price of one loudspeaker line in gold coins.
inline constexpr int LoudspeakerPrice = 2000;
// The most content bytes (GBK) of each kind of broadcast.
inline constexpr int LoudspeakerMaxBytes = 200;
inline constexpr int TempNoticeMaxBytes = 800;
inline constexpr int SystemNoticeMaxBytes = 200;

// The label of the loudspeaker dialog, naming the price.
QString LoudspeakerPriceLabel();
// The red bold header every system notice begins with.
QString SystemNoticeHeader();

enum class BroadcastRefusal
{
    None,
    NotVip,           // the loudspeaker is for VIPs
    WorldClosed,      // the world loudspeaker is not open
    NoNoticeRight,    // temporary notices from rank 30
    NoticesForbidden, // the room forbids temporary notices below rank 235
    NoSystemRight,    // system notices from rank 235
    Banned,
    ShortOfGold,
    TooLong,
};

// Ranks are user type codes compared whole.
BroadcastRefusal CheckLoudspeaker(int ownLevel);
// The temporary notice, opened or relayed into.
BroadcastRefusal CheckTempNotice(int ownType, bool roomAllowsNotices);
BroadcastRefusal CheckSystemNotice(int ownType);
// From rank 236 the loudspeaker button opens the menu of loudspeaker and
// system notice instead of the loudspeaker.
bool OpensNotifyMenu(int ownType);

// The refusal as plain text; relayText: said of a relay ("…，不能转播").
QString BroadcastRefusalText(BroadcastRefusal refusal, bool relayText = false);
