/*
 * Checks a chat line or a window shake against the room's rules and returns the first rule broken;
 * the refusal texts are fixed strings.
 */
#include "SendGate.h"

SendRefusal CheckSendGate(const SendGateState& state)
{
    // The order decides the answer: a banned guest who types too early gets Banned.
    if (state.banned)
        return SendRefusal::Banned;
    // Types 0 and 1 must wait. A user who entered at 0 and sends at 4000 ms gets TooEarly.
    if (state.ownType <= 1 && state.nowMs - state.enteredMs < GuestWaitMs)
        return SendRefusal::TooEarly;
    // A lastSendMs of 0 means no earlier line, so the first line is never TooFast.
    if (state.lastSendMs > 0 && state.nowMs - state.lastSendMs < LineIntervalMs)
        return SendRefusal::TooFast;
    // A length equal to the limit passes.
    if (state.length > state.maxLength)
        return SendRefusal::TooLong;
    return SendRefusal::None;
}

ShakeRefusal CheckShake(int ownType, int32_t targetId, qint64 nowMs, qint64 lastShakeMs)
{
    if (ownType <= 9)
        return ShakeRefusal::NoRight;
    if (targetId <= 0)
        return ShakeRefusal::NoTarget;
    if (lastShakeMs > 0 && nowMs - lastShakeMs < ShakeIntervalMs)
        return ShakeRefusal::TooOften;
    return ShakeRefusal::None;
}

QString SendRefusalText(SendRefusal refusal)
{
    switch (refusal) {
    case SendRefusal::Banned:
        return QStringLiteral("您在本房间被禁止发言，请联系房主或巡管申请解禁。");
    case SendRefusal::TooEarly:
        return QStringLiteral("游客进房间十秒后才能发言!");
    case SendRefusal::TooFast:
        return QStringLiteral("对不起，您说话太快了，请坐下来休息会！");
    case SendRefusal::TooLong:
        return QStringLiteral("您输入的字数超过最大字符限制！");
    case SendRefusal::None:
        break;
    }
    // None yields an empty string.
    return {};
}

QString VipNotice()
{
    return QStringLiteral(
        "<a href=\"\" target=\"_blank\">注册用户暂时无法使用此功能，请升级成VIP用户！</a>");
}
