#pragma once

// A room window without windows, for engine tests: it loads the engine
// library, holds one engine and implements the view sink, recording every
// event (texts decoded from GBK). A hook lets a test act inside a sink call,
// as a room window does.

#include "IClientEngine.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

struct EngineEvent
{
    QString name;
    std::vector<int64_t> numbers;
    QStringList texts;
};

class EngineClient final : public IClientViewSink
{
public:
    EngineClient();
    ~EngineClient();
    EngineClient(const EngineClient&) = delete;
    EngineClient& operator=(const EngineClient&) = delete;

    // The engine library's factory; null (and a test failure) when it does not load.
    static CreateClientEngineFunction factory();
    // Any other export of the engine library; null when it has none of that name.
    static void* exported(const char* name);

    // What the room window does: a new engine with this object as its sink.
    void createInstance();
    // Shutdown and release, as the room window's CloseInstance does.
    void closeInstance();
    IClientEngine* engine() const { return m_engine; }
    // Empties or refills the variable the engine reads its sink from.
    void setSinkVariable(bool filled) { m_sinkReference = filled ? this : nullptr; }

    // ClearServers, AddServer(127.0.0.1), EnterRoom with the digest of "demo123"
    // unless another is given.
    void enter(int32_t room, int32_t uid, const QString& roomPassword = {}, uint16_t port = 0,
               const QString& digest = {}, bool hidden = false);

    const std::vector<EngineEvent>& events() const { return m_events; }
    std::vector<EngineEvent> eventsNamed(const QString& name) const;
    bool has(const QString& name) const { return !eventsNamed(name).empty(); }
    // Waits (running the event loop) until an event of that name is recorded.
    bool waitFor(const QString& name, int timeoutMs = 10000) const;
    void clearEvents() { m_events.clear(); }
    // Whether the room told this client of the user (OnUserEnter).
    bool seesUser(int64_t uid) const;

    // Called after an event is recorded, inside the sink call.
    std::function<void(const EngineEvent&)> onEvent;

    static uint16_t defaultPort;

    // IClientViewSink
    int32_t QueryInterface(const TGuid& iid, void** object) override;
    int32_t AddRef() override { return 1; }
    int32_t Release() override { return 1; }
    void OnShowMessage(const char* html, uint8_t isPublic, int32_t kind) override;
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
    uint8_t IsTopPriced(int32_t) override { return 0; }
    const char* GetGiftUnit(int32_t) override { return "\xb8\xf6"; } // 个
    void OnTitlesReset() override;
    uint8_t IsMasked(uint8_t) override { return 0; }

private:
    void record(const QString& name, std::vector<int64_t> numbers, QStringList texts = {});

    IClientEngine* m_engine = nullptr;
    IClientViewSink* m_sinkReference = this; // the variable the engine reads
    std::vector<EngineEvent> m_events;
};
