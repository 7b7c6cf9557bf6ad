/*
 * Implements the engine's sink callbacks by decoding each GBK string, turning numbers and flags
 * into typed values and calling the concern that owns the event. Some events reach several
 * concerns in a set order. Entering sets balances and owner before the connection hears of it, a
 * leave updates users and then microphones, and a disconnect empties microphones and users before
 * the connection reports it. The query callbacks answer from the gifts and the chat and return
 * bools as 0 or 1.
 */
#include "RoomSink.h"

#include "ChatLines.h"
#include "Gbk.h"
#include "NetUtils.h"
#include "ProcessValues.h"
#include "RoomChat.h"
#include "RoomConnection.h"
#include "RoomGifts.h"
#include "RoomMics.h"
#include "RoomNotices.h"
#include "RoomUsers.h"

#include <QDateTime>

namespace {

QString text(const char* gbk)
{
    // A null pointer from the engine becomes an empty string and never reaches the decoder.
    return gbk ? Gbk::decode(gbk) : QString();
}

// A seal key of 0 or less is no seal: no picture at all.
int sealNumber(int32_t sealKey)
{
    return sealKey > 0 ? sealKey : -1;
}

} // namespace

int32_t RoomSink::QueryInterface(const TGuid& iid, void** object)
{
    // Only IUnknown and IClientViewSink are served, both by this object; any other id clears the
    // out pointer and reports NoInterface.
    if (iid == IUnknown::IID || iid == IClientViewSink::IID) {
        *object = static_cast<IClientViewSink*>(this);
        return ComResult::Ok;
    }
    *object = nullptr;
    return ComResult::NoInterface;
}

void RoomSink::OnShowMessage(const char* html, uint8_t isPublic, int32_t kind)
{
    m_room.chat.ShowText(text(html), isPublic != 0, kind);
}

void RoomSink::OnRoomEntered(const char* roomName, int32_t, int32_t room, int32_t gold,
                             int32_t score, int16_t userType, int32_t)
{
    m_room.gifts.SetBalances(gold, score);
    RoomActions& actions = m_room.connection.actions();
    // The users learn the own id and the room owner from the engine's actions before the
    // connection announces the entry.
    m_room.users.SetOwner(actions.MyInfo().userId, actions.RoomOwner());
    m_room.connection.Entered({text(roomName), room, gold, score, userType});
}

void RoomSink::OnBalance(int32_t gold, int32_t score)
{
    m_room.gifts.SetBalances(gold, score);
}

void RoomSink::OnEnterFailed(const char* reason)
{
    m_room.connection.EnterFailed(text(reason));
}

void RoomSink::OnRollingTip(const char* tip, int32_t kind)
{
    m_room.notices.RollingTip(text(tip), kind);
}

void RoomSink::OnRoomNote(const char* html)
{
    m_room.notices.RoomNote(text(html));
}

void RoomSink::OnLoudspeaker(const char* html)
{
    m_room.notices.Loudspeaker(text(html));
}

void RoomSink::OnUserEnter(int32_t uid, const char* nickName, int16_t face, int16_t userType,
                           int16_t level, int16_t weekStar, int16_t micMode, uint8_t camera,
                           uint8_t hidden, uint8_t chatBanned, int32_t sealKey)
{
    TUserListItem user;
    user.UserID = uid;
    user.setNickName(text(nickName));
    user.FaceIndex = face;
    user.UserType = userType;
    user.UserLevel = level;
    user.WeekStar = weekStar;
    user.MicMode = micMode;
    user.Camera = camera;
    user.Hidden = hidden;
    user.ChatBanned = chatBanned;
    // The own type and level are read at each enter, so a change of the own rank counts for users
    // who arrive later.
    const RoomMyInfo me = m_room.connection.actions().MyInfo();
    m_room.users.UserEnter(std::move(user), sealKey, {me.userType, me.userLevel});
}

void RoomSink::OnUserLeave(int32_t uid)
{
    m_room.users.RemoveUser(uid);
    m_room.mics.UserLeft(uid);
}

// The three unnamed ints are ignored; only the mode is kept.
void RoomSink::OnMicModeChanged(int32_t uid, int32_t, int32_t, int32_t, int16_t micMode)
{
    m_room.users.SetMicMode(uid, micMode);
    // Only the own user's mode reaches the microphones, which enable or disable the
    // private-microphone manager from it.
    if (uid == m_room.users.ownId())
        m_room.mics.OwnMicMode(micMode);
}

void RoomSink::OnUserTypeChanged(int32_t uid, int16_t userType)
{
    m_room.users.SetUserType(uid, userType);
}

void RoomSink::OnNickChanged(int32_t uid, const char* nickName, int16_t face)
{
    m_room.users.SetNickAndFace(uid, text(nickName), face);
}

void RoomSink::OnUserDetail(int32_t uid, int32_t giftScore, int32_t goldScore, uint32_t address)
{
    m_room.users.UserDetail(uid, giftScore, goldScore, IpToText(address));
}

void RoomSink::OnRoomNameChanged(int32_t room, const char* roomName)
{
    m_room.connection.RoomNameChanged(room, text(roomName));
}

void RoomSink::OnMicVideo(uint8_t isMe, int32_t uid, const char* nickName, int16_t userType,
                          int16_t level, int16_t micMode, int16_t frameIndex, uint32_t addressA,
                          uint32_t addressB, uint16_t mediaPort)
{
    // The process's login network type picks which of the two addresses is shown; see
    // MicAddressText.
    m_room.mics.ShowMicVideo({isMe != 0, uid, text(nickName), userType, level, micMode, frameIndex,
                              MicAddressText(addressA, addressB, ProcessValues::loginNetType),
                              mediaPort});
}

void RoomSink::OnMicClosed(int32_t uid, int16_t frameIndex)
{
    m_room.mics.MicClosed(uid, frameIndex);
}

void RoomSink::OnPrivateMicCut(int32_t uid, const char* nickName)
{
    m_room.mics.PrivateMicCut(uid);
    // The nickname goes through NickHtml before it is put into the system message.
    m_room.chat.SystemMessage(QStringLiteral("%1(%2) 主动断开了您的私麦连接。")
                                  .arg(NickHtml(text(nickName)), QString::number(uid)));
}

void RoomSink::OnDisconnected(const char* reason, int32_t code)
{
    // Microphones close and the user list empties before the connection reports the loss, so its
    // listeners find an empty room.
    m_room.mics.EndAll();
    m_room.users.Clear();
    m_room.connection.Disconnected(text(reason), code);
}

void RoomSink::OnAutoReplyRequest(int32_t uid, const char* nickName, int32_t)
{
    m_room.chat.AutoReplyRequest(uid, text(nickName));
}

void RoomSink::OnColourWord(const char* fromNick, const char* toNick, const char* word,
                            int32_t fromUid, int32_t toUid, int32_t fromType, int32_t fromLevel,
                            int32_t toType, int32_t toLevel, int32_t fromSeal, int32_t toSeal)
{
    // Seal keys of 0 or less become -1 on either side, meaning no picture.
    m_room.chat.ColourWord({{fromUid, text(fromNick), fromType, fromLevel, sealNumber(fromSeal)},
                            {toUid, text(toNick), toType, toLevel, sealNumber(toSeal)},
                            text(word)});
}

void RoomSink::OnChatBanChanged(int32_t uid, int32_t, uint8_t banned)
{
    m_room.users.SetChatBan(uid, banned != 0);
}

void RoomSink::OnGift(int32_t sender, int32_t receiver, const char* senderNick,
                      const char* receiverNick, int32_t gift, int32_t kind, int32_t quantity,
                      const char* giftName, int32_t cost, int32_t earned)
{
    m_room.gifts.Gift({sender, receiver, text(senderNick), text(receiverNick), gift, kind, quantity,
                       text(giftName), cost, earned},
                      m_room.users.ownId());
}

void RoomSink::OnMicViewer(int32_t uid, const char* nickName, int16_t level, int16_t extra,
                           int16_t action)
{
    TMicViewerItem viewer;
    viewer.UserID = uid;
    viewer.setNickName(text(nickName));
    viewer.UserLevel = level;
    viewer.Extra = extra;
    // The time the viewer began watching is taken here, when the event arrives; the engine sends
    // none.
    viewer.Since = QDateTime::currentDateTime();
    m_room.mics.MicViewer(viewer, action);
}

void RoomSink::OnSealChanged(int32_t uid, int32_t sealKey)
{
    m_room.users.SetSeal(uid, sealKey);
}

void RoomSink::OnShake()
{
    m_room.chat.Shake();
}

uint8_t RoomSink::IsTopPriced(int32_t gift)
{
    return m_room.gifts.IsTopPriced(gift) ? 1 : 0;
}

const char* RoomSink::GetGiftUnit(int32_t gift)
{
    // The pointer from RoomGifts is returned as it is; nothing is copied here.
    return m_room.gifts.GetGiftUnit(gift);
}

void RoomSink::OnTitlesReset()
{
    m_room.users.ResetTitles();
}

uint8_t RoomSink::IsMasked(uint8_t category)
{
    // The category is the low seven bits; the high bit is not part of it.
    return m_room.chat.IsMasked(category & 0x7F) ? 1 : 0;
}
