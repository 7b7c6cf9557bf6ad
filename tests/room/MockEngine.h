#pragma once

// A room engine double for the room's concerns: every operation is a mock,
// the records it hands out are real. MockEngine::factory creates the engine
// set in MockEngine::next (one per CreateInstance), as the library would.

#include "IClientEngine.h"

#include <gmock/gmock.h>

class MockEngine : public IClientEngine
{
public:
    MockEngine();
    virtual ~MockEngine() = default;

    static int32_t factory(IClientEngine** engine);
    // The engines the factory hands out, in order; none left gives a failure.
    static std::vector<MockEngine*> next;

    int32_t QueryInterface(const TGuid&, void** object) override
    {
        *object = this;
        return ComResult::Ok;
    }
    int32_t AddRef() override { return 1; }
    MOCK_METHOD(int32_t, Release, (), (override));
    MOCK_METHOD(void, SetViewSink, (IClientViewSink**), (override));
    MOCK_METHOD(void, AddServer, (uint32_t), (override));
    MOCK_METHOD(void, ClearServers, (), (override));
    MOCK_METHOD(void, EnterRoom,
                (int32_t, int32_t, const char*, const char*, uint16_t, uint8_t, int32_t, int32_t),
                (override));
    MOCK_METHOD(void, LeaveRoom, (), (override));
    MOCK_METHOD(void, OpenMyMic, (int32_t), (override));
    MOCK_METHOD(void, InviteToMic, (int32_t, int32_t), (override));
    MOCK_METHOD(void, CloseMyMic, (), (override));
    MOCK_METHOD(void, DropUserMic, (int32_t), (override));
    MOCK_METHOD(void, Reserved12, (), (override));
    MOCK_METHOD(void, SendChat, (int32_t, const char*, uint8_t, uint8_t, const char*), (override));
    MOCK_METHOD(void, SendGift, (int32_t, int32_t, int32_t, const char*, int32_t), (override));
    MOCK_METHOD(void, SendCheque, (int32_t, int32_t, int32_t, const char*), (override));
    TMyUserInfo* GetMyInfo() override { return &myInfo; }
    MOCK_METHOD(TRoomUserInfo*, GetUserInfo, (int32_t), (override));
    MOCK_METHOD(void, UpdateMyInfo, (const char*, const char*, const char*, int32_t), (override));
    MOCK_METHOD(void, ExchangeScore, (int32_t), (override));
    MOCK_METHOD(void, RollDice, (int32_t), (override));
    MOCK_METHOD(void, AddFavourite, (), (override));
    MOCK_METHOD(void, QueryUserDetail, (int32_t), (override));
    MOCK_METHOD(void, GiveSeal, (int32_t, int32_t, const char*), (override));
    MOCK_METHOD(void, ClearSeal, (int32_t, const char*), (override));
    MOCK_METHOD(void, QueryUserIP, (int32_t), (override));
    MOCK_METHOD(void, AddTempManager, (int32_t), (override));
    MOCK_METHOD(void, RemoveTempManager, (int32_t), (override));
    MOCK_METHOD(void, AddRoomManager, (int32_t), (override));
    MOCK_METHOD(void, PunishUser, (int32_t, int32_t), (override));
    MOCK_METHOD(void, SendTempNotice, (const char*), (override));
    MOCK_METHOD(void, SendSystemNotice, (const char*), (override));
    MOCK_METHOD(void, SendLoudspeaker, (const char*, int32_t), (override));
    TRoomSettings* GetRoomSettings() override { return &settings; }
    TRoomNotices* GetRoomNotices() override { return &notices; }
    MOCK_METHOD(void, SaveRoomSettings,
                (const TRoomSettings*, uint8_t, const TRoomNotices*, uint8_t), (override));
    MOCK_METHOD(void, ConnectPrivateMic, (int32_t), (override));
    MOCK_METHOD(void, DisconnectPrivateMic, (int32_t), (override));
    MOCK_METHOD(void, CutMicViewer, (int32_t), (override));
    MOCK_METHOD(void, AnswerMicRequest, (int32_t, uint8_t), (override));
    MOCK_METHOD(void, SetChatBan, (int32_t, int32_t, int32_t, uint8_t), (override));
    MOCK_METHOD(void, Shutdown, (), (override));
    MOCK_METHOD(void, ShakeUser, (int32_t), (override));

    TMyUserInfo myInfo{};
    TRoomSettings settings{};
    TRoomNotices notices{};
};
