#pragma once

// One room engine object: the client's IClientEngine for one room window. It
// reaches the room service through a socket session of its own, keeps the
// records the client reads, composes the chat lines' HTML and calls the
// client's sink. Everything runs on the thread that created it (the window
// thread): network events arrive there as posted events. The engine never
// adds a reference to the sink, reads the client's sink variable afresh for
// every call, stays alive through a sink call that releases it, and makes no
// sink call after LeaveRoom or Shutdown.

#include "IClientEngine.h"
#include "RoomProtocol.h"
#include "UncountedSink.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

class QObject;
class QTimer;
class UdpSocket;

struct GiftLineParts;

class ClientEngine final : public IClientEngine
{
public:
    // An entry the room has not answered this long after connecting fails.
    static constexpr int EnterAnswerTimeoutMs = 15000;

    ClientEngine();
    ClientEngine(const ClientEngine&) = delete;
    ClientEngine& operator=(const ClientEngine&) = delete;

    int32_t QueryInterface(const TGuid& iid, void** object) override;
    int32_t AddRef() override;
    int32_t Release() override;

    void SetViewSink(IClientViewSink** sink) override;
    void AddServer(uint32_t address) override;
    void ClearServers() override;
    void EnterRoom(int32_t room, int32_t uid, const char* roomPassword, const char* passwordDigest,
                   uint16_t port, uint8_t hidden, int32_t entryCount, int32_t reserved) override;
    void LeaveRoom() override;
    void OpenMyMic(int32_t) override;
    void InviteToMic(int32_t, int32_t) override;
    void CloseMyMic() override;
    void DropUserMic(int32_t) override;
    void Reserved12() override {}
    void SendChat(int32_t toUid, const char* toNick, uint8_t whisper, uint8_t autoReply,
                  const char* html) override;
    void SendGift(int32_t, int32_t, int32_t, const char*, int32_t) override;
    void SendCheque(int32_t, int32_t, int32_t, const char*) override;
    TMyUserInfo* GetMyInfo() override { return &m_me; }
    TRoomUserInfo* GetUserInfo(int32_t uid) override;
    void UpdateMyInfo(const char*, const char*, const char*, int32_t) override;
    void ExchangeScore(int32_t) override;
    void RollDice(int32_t) override;
    void AddFavourite() override;
    void QueryUserDetail(int32_t uid) override;
    void GiveSeal(int32_t, int32_t, const char*) override;
    void ClearSeal(int32_t, const char*) override;
    void QueryUserIP(int32_t uid) override;
    void AddTempManager(int32_t uid) override;
    void RemoveTempManager(int32_t uid) override;
    void AddRoomManager(int32_t uid) override;
    void PunishUser(int32_t kind, int32_t uid) override;
    void SendTempNotice(const char*) override;
    void SendSystemNotice(const char*) override;
    void SendLoudspeaker(const char*, int32_t) override;
    TRoomSettings* GetRoomSettings() override { return &m_settings; }
    TRoomNotices* GetRoomNotices() override { return &m_notices; }
    void SaveRoomSettings(const TRoomSettings* settings, uint8_t settingsChanged,
                          const TRoomNotices* notices, uint8_t noticesChanged) override;
    void ConnectPrivateMic(int32_t) override;
    void DisconnectPrivateMic(int32_t) override;
    void CutMicViewer(int32_t) override;
    void AnswerMicRequest(int32_t, uint8_t) override;
    void SetChatBan(int32_t uid, int32_t kind, int32_t durationMs, uint8_t ban) override;
    void Shutdown() override;
    void ShakeUser(int32_t) override;

private:
    // The socket session's events, forwarded to the engine.
    class SocketSink final : public UncountedSink
    {
    public:
        explicit SocketSink(ClientEngine& engine) : m_engine(engine) {}
        int32_t OnConnect(int32_t result, int32_t, IVeltrix*) override;
        int32_t OnReceive(const void* data, int32_t length, IVeltrix*) override;
        int32_t OnClose(IVeltrix*, int32_t) override;

    private:
        ClientEngine& m_engine;
    };

    enum class State
    {
        Idle,
        Connecting,
        Entering,
        InRoom
    };

    struct RoomUser
    {
        TRoomUserInfo record;
        RoomProtocol::User user;
    };

    ~ClientEngine();

    IClientViewSink* sink() const;
    // Runs f on the engine's thread after the current call returns, unless
    // the engine is gone by then.
    void post(std::function<void()> f);
    void connectCurrentServer();
    void send(const RoomProtocol::Envelope& message);
    // Sends only while in the room.
    void sendInRoom(const RoomProtocol::Envelope& message);
    void closeSession();

    void connected(int32_t result);
    void received(QByteArrayView message);
    void dispatch(const RoomProtocol::Envelope& envelope);
    void droppedMalformed();
    void closed();
    void entered(const RoomProtocol::RoomEntered& message);
    void failEntering(const QString& reason);
    void userArrived(const RoomProtocol::User& user, bool announce);
    void userLeft(const RoomProtocol::UserLeft& message);
    void userTypeChanged(const RoomProtocol::UserTypeChanged& message);
    void userChanged(const RoomProtocol::UserChanged& message);
    void chatBanChanged(const RoomProtocol::ChatBanChanged& message);
    void sealChanged(const RoomProtocol::SealChanged& message);
    void micVideo(const RoomProtocol::MicVideo& message);
    void micModeChanged(const RoomProtocol::MicModeChanged& message);
    void privateMic(const RoomProtocol::Envelope& envelope);
    void settingsChanged(const RoomProtocol::SettingsChanged& message);
    void chatLine(const RoomProtocol::ChatLine& line);
    void roomText(const RoomProtocol::RoomText& text);
    void noticeLine(const RoomProtocol::NoticeLine& notice);
    void balance(const RoomProtocol::Balance& message);
    void giftLine(const RoomProtocol::GiftLine& line);
    void worldGiftTip(const RoomProtocol::WorldGiftTip& tip);
    void luckyWin(const RoomProtocol::LuckyWin& win);
    GiftLineParts giftParts(const RoomProtocol::User& from, const RoomProtocol::User& to,
                            int32_t gift, int32_t quantity, const std::string& name,
                            const std::string& message);
    void systemMessage(const QString& text);
    void showHtml(const QString& html, bool isPublic, int32_t kind);

    std::atomic<int32_t> m_refCount{0};
    IClientViewSink** m_sinkVariable = nullptr;
    bool m_silenced = false;
    bool m_shutdown = false;
    State m_state = State::Idle;
    QObject* m_context = nullptr;
    QTimer* m_enterTimer = nullptr; // owned by m_context
    SocketSink m_socketSink{*this};
    UdpSocket* m_socket = nullptr;

    std::vector<uint32_t> m_servers;
    size_t m_serverIndex = 0;
    uint16_t m_port = 0;
    RoomProtocol::EnterRequest m_enter;

    TMyUserInfo m_me{};
    TRoomSettings m_settings{};
    TRoomNotices m_notices{};
    std::map<int32_t, RoomUser> m_users;
    // Money requests are told apart by these IDs: a random start, so that no
    // two engines of one account are likely to meet, then counted up.
    uint64_t m_nextRequestId;
    uint64_t m_malformed = 0;
    // The lines whose links and pictures name them: counted for the process,
    // so that an engine replaced on reconnection names no line twice.
    static inline std::atomic<int> s_lineNumber{0};
};
