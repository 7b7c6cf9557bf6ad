/*
 * Declares the sink the engine calls back for every room event, built over a bundle of references
 * to the six room concerns. RoomSink holds RoomConcerns by value, which copies only references, so
 * each concern must outlive the sink. It is final and not reference-counted: AddRef and Release
 * return 1 and never delete it.
 */
#pragma once

// The room's engine sink: its address is the engine's sink variable. Every
// event's GBK texts are decoded here, at the edge, and the event is handed,
// typed, to the concern it belongs to: the connection, the users, the chat,
// the microphones, the gifts or the notices.

#include "IClientEngine.h"

class RoomChat;
class RoomConnection;
class RoomGifts;
class RoomMics;
class RoomNotices;
class RoomUsers;

// References to the concerns one sink serves; all six must be given, since a reference has no
// default.
struct RoomConcerns
{
    RoomConnection& connection;
    RoomUsers& users;
    RoomChat& chat;
    RoomMics& mics;
    RoomGifts& gifts;
    RoomNotices& notices;
};

class RoomSink final : public IClientViewSink
{
public:
    // The concerns are copied as references; no concern is owned here.
    explicit RoomSink(const RoomConcerns& concerns) : m_room(concerns) {}

    // The room owns the sink: references are not counted.
    int32_t QueryInterface(const TGuid& iid, void** object) override;
    // The fixed 1 means the engine's Release never destroys the sink, whose lifetime is the
    // room's.
    int32_t AddRef() override { return 1; }
    int32_t Release() override { return 1; }

    void OnShowMessage(const char* html, uint8_t isPublic, int32_t kind) override;
    // The unnamed parameters are received but not used by the implementation.
    void OnRoomEntered(const char* roomName, int32_t, int32_t room, int32_t gold, int32_t score,
                       int16_t userType, int32_t) override;
    void OnBalance(int32_t gold, int32_t score) override;
    void OnEnterFailed(const char* reason) override;
    void OnRollingTip(const char* text, int32_t kind) override;
    void OnRoomNote(const char* html) override;
    void OnLoudspeaker(const char* html) override;
    void OnUserEnter(int32_t uid, const char* nickName, int16_t face, int16_t userType,
                     int16_t level, int16_t weekStar, int16_t micMode, uint8_t camera,
                     uint8_t hidden, uint8_t chatBanned, int32_t sealKey) override;
    void OnUserLeave(int32_t uid) override;
    void OnMicModeChanged(int32_t uid, int32_t, int32_t, int32_t, int16_t micMode) override;
    void OnUserTypeChanged(int32_t uid, int16_t userType) override;
    void OnNickChanged(int32_t uid, const char* nickName, int16_t face) override;
    void OnUserDetail(int32_t uid, int32_t giftScore, int32_t goldScore, uint32_t address) override;
    void OnRoomNameChanged(int32_t room, const char* roomName) override;
    // Two addresses arrive with each video; the sink picks one before RoomMics sees it.
    void OnMicVideo(uint8_t isMe, int32_t uid, const char* nickName, int16_t userType,
                    int16_t level, int16_t micMode, int16_t frameIndex, uint32_t addressA,
                    uint32_t addressB, uint16_t mediaPort) override;
    void OnMicClosed(int32_t uid, int16_t frameIndex) override;
    void OnPrivateMicCut(int32_t uid, const char* nickName) override;
    void OnDisconnected(const char* text, int32_t code) override;
    void OnAutoReplyRequest(int32_t uid, const char* nickName, int32_t) override;
    void OnColourWord(const char* fromNick, const char* toNick, const char* word, int32_t fromUid,
                      int32_t toUid, int32_t fromType, int32_t fromLevel, int32_t toType,
                      int32_t toLevel, int32_t fromSeal, int32_t toSeal) override;
    void OnChatBanChanged(int32_t uid, int32_t, uint8_t banned) override;
    void OnGift(int32_t sender, int32_t receiver, const char* senderNick, const char* receiverNick,
                int32_t gift, int32_t kind, int32_t quantity, const char* giftName, int32_t cost,
                int32_t earned) override;
    void OnMicViewer(int32_t uid, const char* nickName, int16_t level, int16_t extra,
                     int16_t action) override;
    void OnSealChanged(int32_t uid, int32_t sealKey) override;
    void OnShake() override;
    // The uint8_t answers carry 1 for yes and 0 for no.
    uint8_t IsTopPriced(int32_t gift) override;
    const char* GetGiftUnit(int32_t gift) override;
    void OnTitlesReset() override;
    // Only the low seven bits of the category are checked; the high bit is cleared first.
    uint8_t IsMasked(uint8_t category) override;

private:
    RoomConcerns m_room;
};
