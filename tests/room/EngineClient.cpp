/*
 * Loads the engine library once and looks up its exports by name, and holds one engine made
 * through the library's factory with this object registered as its view sink. Each sink callback
 * flattens its arguments into an EngineEvent: integers widened to int64_t in argument order, C
 * strings decoded from GBK into texts, and unnamed parameters dropped. The event is appended to
 * m_events and then handed to onEvent if one is set. Tests query events by name or wait for one
 * while the event loop runs.
 */
#include "EngineClient.h"

#include "Digest.h"
#include "Gbk.h"
#include "NetUtils.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

// Zero until a test sets it; enter uses it whenever it is given port 0.
uint16_t EngineClient::defaultPort = 0;

namespace {

// A null pointer is treated as an empty string, so a callback with a null text still records its
// event.
QString text(const char* bytes)
{
    return Gbk::decode(QByteArrayView(bytes ? bytes : ""));
}

} // namespace

// Each client has a live engine, with itself as sink, from construction on.
EngineClient::EngineClient()
{
    createInstance();
}

EngineClient::~EngineClient()
{
    closeInstance();
}

void* EngineClient::exported(const char* name)
{
    // A static local, so dlopen runs only on the first call. If it fails, the null is kept, and
    // every later call adds its own test failure. RTLD_NOW resolves all of the library's symbols
    // at load time.
    static void* library = dlopen(MORVANE_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        ADD_FAILURE() << dlerror();
        return nullptr;
    }
    // Null when the library has no export of that name.
    return dlsym(library, name);
}

CreateClientEngineFunction EngineClient::factory()
{
    return reinterpret_cast<CreateClientEngineFunction>(exported("CreateClientEngine"));
}

// Closing first means a second call replaces the engine rather than keeping two. A failed ASSERT
// returns from this function early, skipping SetViewSink.
void EngineClient::createInstance()
{
    closeInstance();
    const CreateClientEngineFunction create = factory();
    ASSERT_NE(create, nullptr);
    ASSERT_EQ(create(&m_engine), 0);
    // The engine is given the address of m_sinkReference rather than the sink itself, so
    // setSinkVariable can empty or refill it later.
    m_engine->SetViewSink(&m_sinkReference);
}

void EngineClient::closeInstance()
{
    // m_engine is cleared before Shutdown, so a sink callback during Shutdown that calls
    // closeInstance again (through onEvent) finds null and returns.
    if (!m_engine)
        return;
    IClientEngine* engine = m_engine;
    m_engine = nullptr;
    engine->Shutdown();
    engine->Release();
}

void EngineClient::enter(int32_t room, int32_t uid, const QString& roomPassword, uint16_t port,
                         const QString& digest, bool hidden)
{
    m_engine->ClearServers();
    m_engine->AddServer(ResolveHost(QStringLiteral("127.0.0.1")));
    const QByteArray password = Gbk::encode(roomPassword);
    const QByteArray passwordDigest =
        (digest.isEmpty() ? Md5Hex(QByteArrayLiteral("demo123")) : digest).toLatin1();
    m_engine->EnterRoom(room, uid, password.constData(), passwordDigest.constData(),
                        port ? port : defaultPort, hidden ? 1 : 0, 0, 0);
}

std::vector<EngineEvent> EngineClient::eventsNamed(const QString& name) const
{
    std::vector<EngineEvent> found;
    // Matches are copied in the order they were recorded.
    for (const EngineEvent& event : m_events) {
        if (event.name == name)
            found.push_back(event);
    }
    return found;
}

bool EngineClient::waitFor(const QString& name, int timeoutMs) const
{
    return TestSupport::waitUntil([&] { return has(name); }, timeoutMs);
}

int32_t EngineClient::QueryInterface(const TGuid& iid, void** object)
{
    // Only IUnknown and IClientViewSink are answered, both with this object; any other id gets
    // null and NoInterface.
    if (iid == IUnknown::IID || iid == IClientViewSink::IID) {
        *object = static_cast<IClientViewSink*>(this);
        return ComResult::Ok;
    }
    *object = nullptr;
    return ComResult::NoInterface;
}

void EngineClient::record(const QString& name, std::vector<int64_t> numbers, QStringList texts)
{
    m_events.push_back({name, std::move(numbers), std::move(texts)});
    // The hook runs after the push, so it already sees the event in m_events, and it runs inside
    // the engine's sink call.
    if (onEvent)
        onEvent(m_events.back());
}

void EngineClient::OnShowMessage(const char* html, uint8_t isPublic, int32_t kind)
{
    record("OnShowMessage", {isPublic, kind}, {text(html)});
}
void EngineClient::OnRoomEntered(const char* roomName, int32_t, int32_t room, int32_t gold,
                                 int32_t score, int16_t userType, int32_t)
{
    // The second and last integer arguments are not recorded, so numbers holds room, gold, score
    // and userType in that order.
    record("OnRoomEntered", {room, gold, score, userType}, {text(roomName)});
}
void EngineClient::OnBalance(int32_t gold, int32_t score)
{
    record("OnBalance", {gold, score});
}
void EngineClient::OnEnterFailed(const char* reason)
{
    record("OnEnterFailed", {}, {text(reason)});
}
void EngineClient::OnRollingTip(const char* tip, int32_t kind)
{
    record("OnRollingTip", {kind}, {text(tip)});
}
void EngineClient::OnRoomNote(const char* html)
{
    record("OnRoomNote", {}, {text(html)});
}
void EngineClient::OnLoudspeaker(const char* html)
{
    record("OnLoudspeaker", {}, {text(html)});
}
void EngineClient::OnUserEnter(int32_t uid, const char* nickName, int16_t face, int16_t userType,
                               int16_t level, int16_t weekStar, int16_t micMode, uint8_t camera,
                               uint8_t hidden, uint8_t chatBanned, int32_t sealKey)
{
    record("OnUserEnter",
           {uid, face, userType, level, weekStar, micMode, camera, hidden, chatBanned, sealKey},
           {text(nickName)});
}
void EngineClient::OnUserLeave(int32_t uid)
{
    record("OnUserLeave", {uid});
}
void EngineClient::OnMicModeChanged(int32_t uid, int32_t, int32_t, int32_t, int16_t micMode)
{
    // Only uid and micMode are kept; the three unnamed integers are dropped.
    record("OnMicModeChanged", {uid, micMode});
}
void EngineClient::OnUserTypeChanged(int32_t uid, int16_t userType)
{
    record("OnUserTypeChanged", {uid, userType});
}
void EngineClient::OnNickChanged(int32_t uid, const char* nickName, int16_t face)
{
    record("OnNickChanged", {uid, face}, {text(nickName)});
}
void EngineClient::OnUserDetail(int32_t uid, int32_t giftScore, int32_t goldScore, uint32_t address)
{
    // The uint32_t address widens to int64_t without changing sign.
    record("OnUserDetail", {uid, giftScore, goldScore, address});
}
void EngineClient::OnRoomNameChanged(int32_t room, const char* roomName)
{
    record("OnRoomNameChanged", {room}, {text(roomName)});
}
void EngineClient::OnMicVideo(uint8_t isMe, int32_t uid, const char* nickName, int16_t userType,
                              int16_t level, int16_t micMode, int16_t frameIndex, uint32_t addressA,
                              uint32_t addressB, uint16_t mediaPort)
{
    record("OnMicVideo",
           {isMe, uid, userType, level, micMode, frameIndex, addressA, addressB, mediaPort},
           {text(nickName)});
}
void EngineClient::OnMicClosed(int32_t uid, int16_t frameIndex)
{
    record("OnMicClosed", {uid, frameIndex});
}
void EngineClient::OnPrivateMicCut(int32_t uid, const char* nickName)
{
    record("OnPrivateMicCut", {uid}, {text(nickName)});
}
void EngineClient::OnDisconnected(const char* reason, int32_t code)
{
    record("OnDisconnected", {code}, {text(reason)});
}
void EngineClient::OnAutoReplyRequest(int32_t uid, const char* nickName, int32_t)
{
    record("OnAutoReplyRequest", {uid}, {text(nickName)});
}
void EngineClient::OnColourWord(const char* fromNick, const char* toNick, const char* word,
                                int32_t fromUid, int32_t toUid, int32_t fromType, int32_t fromLevel,
                                int32_t toType, int32_t toLevel, int32_t fromSeal, int32_t toSeal)
{
    record("OnColourWord", {fromUid, toUid, fromType, fromLevel, toType, toLevel, fromSeal, toSeal},
           {text(fromNick), text(toNick), text(word)});
}
void EngineClient::OnChatBanChanged(int32_t uid, int32_t, uint8_t banned)
{
    record("OnChatBanChanged", {uid, banned});
}
void EngineClient::OnGift(int32_t sender, int32_t receiver, const char* senderNick,
                          const char* receiverNick, int32_t gift, int32_t kind, int32_t quantity,
                          const char* giftName, int32_t cost, int32_t earned)
{
    record("OnGift", {sender, receiver, gift, kind, quantity, cost, earned},
           {text(senderNick), text(receiverNick), text(giftName)});
}
void EngineClient::OnMicViewer(int32_t uid, const char* nickName, int16_t level, int16_t extra,
                               int16_t action)
{
    record("OnMicViewer", {uid, level, extra, action}, {text(nickName)});
}
void EngineClient::OnSealChanged(int32_t uid, int32_t sealKey)
{
    record("OnSealChanged", {uid, sealKey});
}
void EngineClient::OnShake()
{
    record("OnShake", {});
}
void EngineClient::OnTitlesReset()
{
    record("OnTitlesReset", {});
}

bool EngineClient::seesUser(int64_t uid) const
{
    // numbers[0] is the uid, the first value OnUserEnter records. Later OnUserLeave events are not
    // consulted, so a user who entered and left still counts.
    for (const EngineEvent& event : eventsNamed(QStringLiteral("OnUserEnter"))) {
        if (event.numbers[0] == uid)
            return true;
    }
    return false;
}
