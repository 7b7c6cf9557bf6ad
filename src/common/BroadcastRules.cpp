#include "BroadcastRules.h"

#include "UserRights.h"

namespace {

constexpr int NoticeRank = 30;
constexpr int NoticeAnywayRank = 235;
constexpr int SystemNoticeRank = 235;
constexpr int NotifyMenuRank = 236;

} // namespace

QString LoudspeakerPriceLabel()
{
    return QStringLiteral("发送小喇叭，每条将扣除%1金币").arg(LoudspeakerPrice);
}

QString SystemNoticeHeader()
{
    return QStringLiteral("<FONT STYLE=\"FONT:bold 11pt 宋体; color: red\">【系统通知】：</FONT>");
}

BroadcastRefusal CheckLoudspeaker(int ownLevel)
{
    return IsVip(ownLevel) ? BroadcastRefusal::None : BroadcastRefusal::NotVip;
}

BroadcastRefusal CheckTempNotice(int ownType, bool roomAllowsNotices)
{
    if (ownType < NoticeRank)
        return BroadcastRefusal::NoNoticeRight;
    if (!roomAllowsNotices && ownType < NoticeAnywayRank)
        return BroadcastRefusal::NoticesForbidden;
    return BroadcastRefusal::None;
}

BroadcastRefusal CheckSystemNotice(int ownType)
{
    return ownType >= SystemNoticeRank ? BroadcastRefusal::None : BroadcastRefusal::NoSystemRight;
}

bool OpensNotifyMenu(int ownType)
{
    return ownType >= NotifyMenuRank;
}

QString BroadcastRefusalText(BroadcastRefusal refusal, bool relayText)
{
    switch (refusal) {
    case BroadcastRefusal::None:
        return {};
    case BroadcastRefusal::NotVip:
        return QStringLiteral("注册用户暂时无法使用此功能，请升级成VIP用户！");
    case BroadcastRefusal::WorldClosed:
        return QStringLiteral("世界喇叭暂未开放。");
    case BroadcastRefusal::NoNoticeRight:
        return relayText ? QStringLiteral("您没有发送临时公告的权限，不能转播")
                         : QStringLiteral("您没有发送临时公告的权限。");
    case BroadcastRefusal::NoticesForbidden:
        return relayText ? QStringLiteral("本房间目前不允许发送临时公告，不能转播")
                         : QStringLiteral("本房间目前不允许发送临时公告。");
    case BroadcastRefusal::NoSystemRight:
        return QStringLiteral("您没有发送系统公告的权限。");
    case BroadcastRefusal::Banned:
        return QStringLiteral("您在本房间被禁止发言，请联系房主或巡管申请解禁。");
    case BroadcastRefusal::ShortOfGold:
        return QStringLiteral("您的金币不足，不能发送小喇叭！");
    case BroadcastRefusal::TooLong:
        return QStringLiteral("您输入的字数超过最大字符限制！");
    }
    return {};
}
