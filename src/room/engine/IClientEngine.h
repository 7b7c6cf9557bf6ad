/*
 * Declares the binary interfaces between the client and the room engine library, whose layouts
 * must match on both sides slot for slot. Each interface derives from IUnknown, carries its IID,
 * and lists pure virtual methods with their slot number written beside them. The client gets an
 * engine through a creator of type CreateClientEngineFunction, hands it a view sink with
 * SetViewSink, and the engine reports back through the sink's On methods and asks it questions
 * through slots 28-31. The update download uses a packed request struct passed by value to
 * StartDownload, and its window messages arrive as TWindowMessageEvent.
 */
#pragma once

// The room engine's interfaces: IClientEngine (the client calls it; one
// engine object per room window) and IClientViewSink (the room window
// implements it; the engine calls it on the window thread), and the
// update-download service. Slots follow QueryInterface, AddRef and Release in
// the order given; there is no virtual destructor, which would shift them.
// Texts are NUL-terminated GBK; 16-bit and 8-bit arguments keep their widths.

#include "ComTypes.h"
#include "Records.h"

#include <QByteArray>
#include <QEvent>

#include <cstdint>
#include <cstring>

// Forward declaration so that SetViewSink, declared before the sink, can name it.
struct IClientViewSink;

// IID is the value a QueryInterface call is matched against to hand out this interface.
struct IClientEngine : IUnknown
{
    // {CAD39E0B-CF59-4349-A5EC-2BB004F049E1}
    static constexpr TGuid IID{
        0xCAD39E0B, 0xCF59, 0x4349, {0xA5, 0xEC, 0x2B, 0xB0, 0x04, 0xF0, 0x49, 0xE1}};

    // Takes the address of a sink pointer rather than the pointer, and that shape is part of the
    // binary contract.
    virtual void SetViewSink(IClientViewSink** sink) = 0; // 3
    virtual void AddServer(uint32_t address) = 0;         // 4
    virtual void ClearServers() = 0;                      // 5
    virtual void EnterRoom(int32_t room, int32_t uid, const char* roomPassword,
                           const char* passwordDigest, uint16_t port, uint8_t hidden,
                           int32_t entryCount, int32_t reserved) = 0; // 6
    virtual void LeaveRoom() = 0;                                     // 7
    virtual void OpenMyMic(int32_t micMode) = 0;                      // 8
    virtual void InviteToMic(int32_t micMode, int32_t uid) = 0;       // 9
    virtual void CloseMyMic() = 0;                                    // 10
    virtual void DropUserMic(int32_t uid) = 0;                        // 11
    // Reserved12 holds slot 12 so SendChat and every later method keep their numbers; removing it
    // would shift slots 13-42 down by one and call the wrong engine method.
    virtual void Reserved12() = 0;                                    // 12
    virtual void SendChat(int32_t toUid, const char* toNick, uint8_t whisper, uint8_t autoReply,
                          const char* html) = 0; // 13
    virtual void SendGift(int32_t receiver, int32_t gift, int32_t quantity, const char* message,
                          int32_t world) = 0; // 14
    virtual void SendCheque(int32_t receiver, int32_t gift, int32_t amount,
                            const char* receiverNick) = 0; // 15
    virtual TMyUserInfo* GetMyInfo() = 0;                  // 16
    virtual TRoomUserInfo* GetUserInfo(int32_t uid) = 0;   // 17
    virtual void UpdateMyInfo(const char* digest, const char* nickName, const char* newDigest,
                              int32_t faceIndex) = 0;                              // 18
    virtual void ExchangeScore(int32_t amount) = 0;                                // 19
    virtual void RollDice(int32_t value) = 0;                                      // 20
    virtual void AddFavourite() = 0;                                               // 21
    virtual void QueryUserDetail(int32_t uid) = 0;                                 // 22
    virtual void GiveSeal(int32_t uid, int32_t sealKey, const char* nickName) = 0; // 23
    virtual void ClearSeal(int32_t uid, const char* nickName) = 0;                 // 24
    virtual void QueryUserIP(int32_t uid) = 0;                                     // 25
    virtual void AddTempManager(int32_t uid) = 0;                                  // 26
    virtual void RemoveTempManager(int32_t uid) = 0;                               // 27
    virtual void AddRoomManager(int32_t uid) = 0;                                  // 28
    virtual void PunishUser(int32_t kind, int32_t uid) = 0;                        // 29
    virtual void SendTempNotice(const char* html) = 0;                             // 30
    virtual void SendSystemNotice(const char* html) = 0;                           // 31
    virtual void SendLoudspeaker(const char* html, int32_t world) = 0;             // 32
    virtual TRoomSettings* GetRoomSettings() = 0;                                  // 33
    virtual TRoomNotices* GetRoomNotices() = 0;                                    // 34
    virtual void SaveRoomSettings(const TRoomSettings* settings, uint8_t settingsChanged,
                                  const TRoomNotices* notices, uint8_t noticesChanged) = 0;  // 35
    virtual void ConnectPrivateMic(int32_t uid) = 0;                                         // 36
    virtual void DisconnectPrivateMic(int32_t uid) = 0;                                      // 37
    virtual void CutMicViewer(int32_t uid) = 0;                                              // 38
    virtual void AnswerMicRequest(int32_t uid, uint8_t agree) = 0;                           // 39
    virtual void SetChatBan(int32_t uid, int32_t kind, int32_t durationMs, uint8_t ban) = 0; // 40
    virtual void Shutdown() = 0;                                                             // 41
    virtual void ShakeUser(int32_t uid) = 0;                                                 // 42

protected:
    // Protected: code outside derived classes cannot delete through an IClientEngine pointer, so
    // the object's life is left to Release.
    ~IClientEngine() = default;
};

struct IClientViewSink : IUnknown
{
    // {83C12571-31B7-4D51-AD31-7C4F1B5A28AE}
    static constexpr TGuid IID{
        0x83C12571, 0x31B7, 0x4D51, {0xAD, 0x31, 0x7C, 0x4F, 0x1B, 0x5A, 0x28, 0xAE}};

    virtual void OnShowMessage(const char* html, uint8_t isPublic, int32_t kind) = 0; // 3
    virtual void OnRoomEntered(const char* roomName, int32_t unused1, int32_t room, int32_t gold,
                               int32_t score, int16_t userType, int32_t unused2) = 0; // 4
    virtual void OnBalance(int32_t gold, int32_t score) = 0;                          // 5
    virtual void OnEnterFailed(const char* reason) = 0;                               // 6
    virtual void OnRollingTip(const char* text, int32_t kind) = 0;                    // 7
    virtual void OnRoomNote(const char* html) = 0;                                    // 8
    virtual void OnLoudspeaker(const char* html) = 0;                                 // 9
    virtual void OnUserEnter(int32_t uid, const char* nickName, int16_t face, int16_t userType,
                             int16_t level, int16_t weekStar, int16_t micMode, uint8_t camera,
                             uint8_t hidden, uint8_t chatBanned, int32_t sealKey) = 0; // 10
    virtual void OnUserLeave(int32_t uid) = 0;                                         // 11
    virtual void OnMicModeChanged(int32_t uid, int32_t unused1, int32_t unused2, int32_t unused3,
                                  int16_t micMode) = 0;                              // 12
    virtual void OnUserTypeChanged(int32_t uid, int16_t userType) = 0;               // 13
    virtual void OnNickChanged(int32_t uid, const char* nickName, int16_t face) = 0; // 14
    virtual void OnUserDetail(int32_t uid, int32_t giftScore, int32_t goldScore,
                              uint32_t address) = 0;                        // 15
    virtual void OnRoomNameChanged(int32_t room, const char* roomName) = 0; // 16
    virtual void OnMicVideo(uint8_t isMe, int32_t uid, const char* nickName, int16_t userType,
                            int16_t level, int16_t micMode, int16_t frameIndex, uint32_t addressA,
                            uint32_t addressB, uint16_t mediaPort) = 0;                     // 17
    virtual void OnMicClosed(int32_t uid, int16_t frameIndex) = 0;                          // 18
    virtual void OnPrivateMicCut(int32_t uid, const char* nickName) = 0;                    // 19
    virtual void OnDisconnected(const char* text, int32_t code) = 0;                        // 20
    virtual void OnAutoReplyRequest(int32_t uid, const char* nickName, int32_t unused) = 0; // 21
    virtual void OnColourWord(const char* fromNick, const char* toNick, const char* word,
                              int32_t fromUid, int32_t toUid, int32_t fromType, int32_t fromLevel,
                              int32_t toType, int32_t toLevel, int32_t fromSeal,
                              int32_t toSeal) = 0;                                  // 22
    virtual void OnChatBanChanged(int32_t uid, int32_t unused, uint8_t banned) = 0; // 23
    virtual void OnGift(int32_t sender, int32_t receiver, const char* senderNick,
                        const char* receiverNick, int32_t gift, int32_t kind, int32_t quantity,
                        const char* giftName, int32_t cost, int32_t earned) = 0; // 24
    virtual void OnMicViewer(int32_t uid, const char* nickName, int16_t level, int16_t extra,
                             int16_t action) = 0;                 // 25
    virtual void OnSealChanged(int32_t uid, int32_t sealKey) = 0; // 26
    virtual void OnShake() = 0;                                   // 27
    // From slot 28 on the sink answers the engine instead of being told something: these return
    // values the engine reads.
    virtual uint8_t IsTopPriced(int32_t gift) = 0;                // 28
    virtual const char* GetGiftUnit(int32_t gift) = 0;            // 29
    virtual void OnTitlesReset() = 0;                             // 30
    virtual uint8_t IsMasked(uint8_t category) = 0;               // 31

protected:
    // Same rule as the engine's destructor: no delete through the interface pointer.
    ~IClientViewSink() = default;
};

#pragma pack(push, 1)
// The download request, passed by value to the download service.
struct TDownloadRequest
{
    // The packing puts this 32-bit id at offset 0, with no gap before FileName.
    uint32_t Window;     // native window id of the update window
    char FileName[256];  // "update.exe"
    char Directory[256]; // the application directory
    char Address[256];   // deployment constant 12
};
#pragma pack(pop)
// Packing to one byte removes padding, so each field directly follows the last: 4 + 256 = 260, 260
// + 256 = 516 and 516 + 256 = 772 bytes in all. Any change to a field's type or size moves these
// offsets and stops the build here.
static_assert(offsetof(TDownloadRequest, FileName) == 4);
static_assert(offsetof(TDownloadRequest, Directory) == 260);
static_assert(offsetof(TDownloadRequest, Address) == 516);
static_assert(sizeof(TDownloadRequest) == 772);

// Fills a request field with text and its zero. False, leaving the field
// empty, when the text does not fit: a cut directory or address would name
// another place.
inline bool FillDownloadField(char (&field)[256], const QByteArray& text)
{
    // Zeroing first means a refused text leaves an empty field, and an accepted one needs no
    // explicit terminator because memcpy copies only text.size() bytes.
    std::memset(field, 0, sizeof field);
    // One byte must stay free for the zero: 255 bytes fit, 256 or more are refused.
    if (text.size() >= static_cast<qsizetype>(sizeof field))
        return false;
    std::memcpy(field, text.constData(), static_cast<size_t>(text.size()));
    return true;
}

// The window messages the download service posts to the update window, as
// posted events on the main thread: the message number and its second
// parameter (the size, the bytes so far, 0 for a failed result).
namespace DownloadMessage {
// Four consecutive numbers; a TWindowMessageEvent carries one of them in Message with its
// parameter in Value.
constexpr uint32_t Progress = 6578;
constexpr uint32_t Size = 6579;
constexpr uint32_t Finished = 6580;
constexpr uint32_t Result = 6581;
} // namespace DownloadMessage

class TWindowMessageEvent : public QEvent
{
public:
    // One event type serves all four messages, offset from QEvent::User by Progress's number;
    // Message tells them apart.
    static constexpr QEvent::Type EventType = static_cast<QEvent::Type>(QEvent::User + 6578);
    TWindowMessageEvent(uint32_t message, int64_t value)
        : QEvent(EventType), Message(message), Value(value)
    {
    }
    // Both fields are const, fixed when the event is built.
    const uint32_t Message;
    const int64_t Value;
};

// The service follows the same layout rules: IUnknown's three slots first, then slots 3-5 as
// numbered.
struct IDownLoadService : IUnknown
{
    // {1C91B402-2523-43DB-A810-8BE9159E395E}
    static constexpr TGuid IID{
        0x1C91B402, 0x2523, 0x43DB, {0xA8, 0x10, 0x8B, 0xE9, 0x15, 0x9E, 0x39, 0x5E}};

    // Reserved3 keeps StartDownload at slot 4 and StopDownload at slot 5.
    virtual void Reserved3() = 0;                                // 3
    // The 772-byte request is passed by value, so the service gets its own copy of the struct with
    // the call.
    virtual int32_t StartDownload(TDownloadRequest request) = 0; // 4
    virtual void StopDownload(int32_t task) = 0;                 // 5

protected:
    ~IDownLoadService() = default;
};

// The engine library's exports, looked up by name after loading "libMorvane.so".
using CreateClientEngineFunction = int32_t (*)(IClientEngine** engine);
using CreateDownLoadServiceFunction = int32_t (*)(IDownLoadService** service);
using SetApplicationFunction = void (*)(void* application);

// The client links the engine library for this one: it hands the library its
// application object at start and null at the end.
extern "C" void SetApplication(void* application);
