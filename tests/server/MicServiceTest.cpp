// Public microphones in the room service, called directly with a recording
// stand-in for the relay's ports: three positions and a line, who is told
// what with which port, the microphone ending however its holder goes, and
// the rights to take, invite and drop.

#include "RoomHouseFixture.h"

#include <gtest/gtest.h>

#include <map>

using namespace RoomProtocol;
using RoomHouseTesting::House;

namespace {

// Ports as the relay would hand them out, every one remembered.
class RecordingPorts final : public MediaPorts
{
public:
    struct Opened
    {
        MicKey mic;
        int32_t user;
        bool publisher;
        uint32_t address;
    };
    uint16_t openPort(MicKey mic, int32_t user, bool publisher, uint32_t address) override
    {
        if (failing || failures > 0) {
            failures = std::max(failures - 1, 0);
            return 0;
        }
        opened.emplace(next, Opened{mic, user, publisher, address});
        return next++;
    }
    void revoke(uint16_t port) override { revoked.push_back(port); }
    void revokeMic(MicKey mic) override { revokedMics.push_back(mic); }

    uint16_t next = 20000;
    bool failing = false;
    int failures = 0; // the next ones fail
    std::map<uint16_t, Opened> opened;
    std::vector<uint16_t> revoked;
    std::vector<MicKey> revokedMics;
};

class Mics : public House
{
protected:
    void SetUp() override
    {
        House::SetUp();
        house.UseMediaPorts(&ports);
    }
    void open(ConnectionId from, int mode = 1)
    {
        request(from, [&](Envelope& m) { m.mutable_mic()->set_mode(mode); });
    }
    void close(ConnectionId from)
    {
        request(from, [](Envelope& m) { m.mutable_mic_close(); });
    }
    void invite(ConnectionId from, int32_t user, int mode = 1)
    {
        request(from, [&](Envelope& m) {
            m.mutable_mic_invite()->set_mode(mode);
            m.mutable_mic_invite()->set_user(user);
        });
    }
    void drop(ConnectionId from, int32_t user)
    {
        request(from, [&](Envelope& m) { m.mutable_mic_drop()->set_user(user); });
    }
    void connect(ConnectionId from, int32_t holder)
    {
        request(from, [&](Envelope& m) { m.mutable_private_mic_connect()->set_user(holder); });
    }
    void disconnect(ConnectionId from, int32_t holder)
    {
        request(from, [&](Envelope& m) { m.mutable_private_mic_disconnect()->set_user(holder); });
    }
    void cut(ConnectionId from, int32_t viewer)
    {
        request(from, [&](Envelope& m) { m.mutable_mic_viewer_cut()->set_user(viewer); });
    }
    void answer(ConnectionId from, int32_t viewer, bool agree)
    {
        request(from, [&](Envelope& m) {
            m.mutable_mic_answer()->set_user(viewer);
            m.mutable_mic_answer()->set_agree(agree);
        });
    }
    void allowPrivateMics(bool allowed)
    {
        Room room = *db.room(1001);
        room.freePrivateMic = allowed;
        ASSERT_TRUE(db.saveRoomSettings(room));
    }
    // The viewer reports (user, action) the holder got, in order.
    std::vector<std::pair<int32_t, int>> viewerReports(ConnectionId holder) const
    {
        std::vector<std::pair<int32_t, int>> reports;
        for (const Envelope& m : outbox.to(holder, Envelope::kMicViewer))
            reports.emplace_back(m.mic_viewer().user().id(), m.mic_viewer().action());
        return reports;
    }
    size_t count(ConnectionId connection, Envelope::BodyCase kind) const
    {
        return outbox.to(connection, kind).size();
    }
    // The last MicVideo a connection got for a position.
    std::optional<MicVideo> shown(ConnectionId connection, int position) const
    {
        std::optional<MicVideo> found;
        for (const Envelope& m : outbox.to(connection, Envelope::kMicVideo)) {
            if (m.mic_video().position() == position)
                found = m.mic_video();
        }
        return found;
    }
    std::vector<int> modes(ConnectionId connection, int32_t user) const
    {
        std::vector<int> told;
        for (const Envelope& m : outbox.to(connection, Envelope::kMicModeChanged)) {
            if (m.mic_mode_changed().id() == user)
                told.push_back(m.mic_mode_changed().mode());
        }
        return told;
    }

    RecordingPorts ports;
};

TEST_F(Mics, ThreePositionsThenTheLineAndAFreedPositionGoesToTheFirstInLine)
{
    const int32_t users[] = {10001, 10002, 10004, 10005};
    for (ConnectionId c = 1; c <= 4; ++c) {
        house.connected(c, 0x0100007F + (c << 24)); // 127.0.0.<c + 1>
        enter(c, users[c - 1]);
    }
    for (ConnectionId c = 1; c <= 4; ++c)
        open(c);
    for (int position = 0; position < 3; ++position) {
        const int32_t holder = users[position];
        for (ConnectionId viewer = 1; viewer <= 4; ++viewer) {
            const std::optional<MicVideo> video = shown(viewer, position);
            ASSERT_TRUE(video) << position << " to " << viewer;
            EXPECT_EQ(video->user().id(), holder);
            EXPECT_EQ(video->user().mic_mode(), 1);
            const RecordingPorts::Opened& port = ports.opened.at(video->port());
            EXPECT_EQ(port.publisher, viewer == ConnectionId(position + 1)) << "own port";
            EXPECT_EQ(port.user, users[viewer - 1]) << "a port per user";
            EXPECT_EQ(port.address, 0x0100007F + (viewer << 24))
                << "hellos from the user's address";
        }
    }
    EXPECT_EQ(modes(1, 10005), std::vector<int>{5}) << "in line";
    EXPECT_FALSE(shown(4, 3));

    close(2); // position 1 is freed and taken by the one in line
    for (ConnectionId viewer = 1; viewer <= 4; ++viewer) {
        const auto closed = outbox.to(viewer, Envelope::kMicClosed);
        ASSERT_EQ(closed.size(), 1u) << viewer;
        EXPECT_EQ(closed.front().mic_closed().id(), 10002);
        EXPECT_EQ(closed.front().mic_closed().position(), 1);
        EXPECT_EQ(shown(viewer, 1)->user().id(), 10005) << viewer;
    }
    const auto published = std::find_if(ports.opened.begin(), ports.opened.end(), [](auto& port) {
        return port.second.publisher && port.second.user == 10002;
    });
    ASSERT_NE(published, ports.opened.end());
    EXPECT_EQ(ports.revokedMics, std::vector<MediaPorts::MicKey>{published->second.mic})
        << "the old holder's microphone, not the new one's";
    EXPECT_EQ(modes(3, 10002), (std::vector<int>{1, 0}));
    EXPECT_EQ(modes(3, 10005), (std::vector<int>{5, 1}));

    // A newcomer sees every live microphone, on ports of its own, and the modes.
    enter(5, 10009);
    for (const auto& [position, holder] : {std::pair{0, 10001}, {1, 10005}, {2, 10004}}) {
        const std::optional<MicVideo> video = shown(5, position);
        ASSERT_TRUE(video) << position;
        EXPECT_EQ(video->user().id(), holder);
        EXPECT_EQ(ports.opened.at(video->port()).user, 10009);
    }
    const UserList listed = outbox.to(5, Envelope::kUsers).front().users();
    for (const User& user : listed.users())
        EXPECT_EQ(user.mic_mode(), user.id() == 10002 || user.id() == 10009 ? 0 : 1) << user.id();
}

TEST_F(Mics, AMicrophoneEndsHoweverItsHolderGoes)
{
    enter(1, 10001);
    enter(2, 10002);
    enter(3, 10004);
    enter(4, 10003); // the owner
    open(1);
    open(2);
    open(3);
    open(4);               // in line
    house.disconnected(1); // a lost link
    EXPECT_EQ(outbox.to(2, Envelope::kMicClosed).front().mic_closed().id(), 10001);
    EXPECT_EQ(shown(2, 0)->user().id(), 10003) << "the owner was next in line";
    // The owner kicks 10002 off the room: its microphone goes with it.
    request(4, [](Envelope& m) {
        m.mutable_punish()->set_kind(1);
        m.mutable_punish()->set_user(10002);
    });
    EXPECT_EQ(outbox.to(3, Envelope::kMicClosed).back().mic_closed().id(), 10002);
    // A second entry of 10004 starts off the microphone.
    enter(5, 10004);
    EXPECT_EQ(outbox.to(4, Envelope::kMicClosed).back().mic_closed().id(), 10004);
    EXPECT_EQ(house.userState(10004)->micMode, 0);
    EXPECT_EQ(ports.revokedMics.size(), 3u);
    // The one left holds position 0; what 10001 watched was revoked when it went.
    const uint16_t watched = shown(1, 1)->port();
    EXPECT_NE(std::find(ports.revoked.begin(), ports.revoked.end(), watched), ports.revoked.end());
}

// Ports the relay cannot open: no position is held without a publishing
// port, and nobody is shown a microphone it could not watch.
TEST_F(Mics, WithoutPortsNothingIsHalfShown)
{
    enter(1, 10001);
    enter(2, 10002);
    ports.failing = true;
    open(1);
    EXPECT_EQ(lastNotice(1), QStringLiteral("麦克风服务暂不可用，请稍后再试！"));
    EXPECT_EQ(house.userState(10001)->micMode, 0);
    ports.failing = false;
    open(1);
    ASSERT_TRUE(shown(2, 0));
    // A newcomer whose watching port fails is not told of the microphone.
    ports.failing = true;
    enter(3, 10004);
    EXPECT_TRUE(outbox.to(3, Envelope::kMicVideo).empty());
    ports.failing = false;
    close(1);
    EXPECT_TRUE(outbox.to(3, Envelope::kMicClosed).empty());
    EXPECT_EQ(outbox.to(2, Envelope::kMicClosed).size(), 1u);

    // The first in line whose port fails is not left waiting in mode 5,
    // and the position goes to the next in line.
    open(1);
    open(2);
    open(3); // all three positions taken
    enter(4, 10005);
    enter(5, 10003);
    open(4); // in line
    open(5); // behind 10005
    ports.failures = 1;
    close(1);
    EXPECT_EQ(house.userState(10005)->micMode, 0);
    EXPECT_EQ(lastNotice(4), QStringLiteral("麦克风服务暂不可用，请稍后再试！"));
    EXPECT_EQ(house.userState(10003)->micMode, 1);
    ASSERT_TRUE(shown(2, 0));
    EXPECT_EQ(shown(2, 0)->user().id(), 10003);
}

TEST_F(Mics, TakingInvitingAndDroppingFollowTheRights)
{
    Room room = *db.room(1001);
    room.freePublicMic = false;
    ASSERT_TRUE(db.saveRoomSettings(room));
    enter(1, 10001); // rank 1
    enter(2, 10002); // rank 1
    enter(3, 10004); // a room manager, rank 30
    enter(4, 10003); // the owner
    const struct
    {
        const char* what;
        std::function<void()> act;
        ConnectionId told;
        const char* notice;
    } refused[] = {
        {"no free microphone", [&] { open(1); }, 1,
         "本房间不允许自由上麦，请联系管理员邀请您上麦。"},
        {"no mode of that number", [&] { open(3, 7); }, 3, "没有这种麦。"},
        {"an invitation without the right", [&] { invite(1, 10002); }, 1,
         "您没有执行此操作的权限。"},
        {"an invitation to a private mode but VIPs'", [&] { invite(4, 10002, 2); }, 4,
         "没有这种麦。"},
        {"a drop of who holds none", [&] { drop(4, 10002); }, 4, "您没有执行此操作的权限。"},
        {"an invitation of the absent", [&] { invite(4, 10009); }, 4, "对方不在房间中。"},
    };
    for (const auto& c : refused) {
        c.act();
        EXPECT_EQ(lastNotice(c.told), QString::fromUtf8(c.notice)) << c.what;
    }
    EXPECT_TRUE(outbox.to(2, Envelope::kMicVideo).empty());

    open(3); // rank 30 needs no free microphone
    invite(4, 10002);
    EXPECT_EQ(lastNotice(2), QStringLiteral("演示室主(10003)邀请您主持节目。"));
    EXPECT_EQ(shown(1, 1)->user().id(), 10002);
    drop(1, 10002);
    EXPECT_EQ(lastNotice(1), QStringLiteral("您没有执行此操作的权限。"));
    drop(3, 10002); // the manager outranks a registered user
    EXPECT_EQ(lastNotice(2), QStringLiteral("演示管理(10004)取消了您的主持。"));
    EXPECT_EQ(outbox.to(1, Envelope::kMicClosed).back().mic_closed().id(), 10002);
    drop(1, 10004);
    EXPECT_EQ(lastNotice(1), QStringLiteral("您没有执行此操作的权限。"));

    // With every position taken, an invitation puts the user at the head of the line.
    invite(4, 10002);
    open(4);
    invite(4, 10001);
    EXPECT_EQ(modes(2, 10001).back(), 5);
    close(3);
    EXPECT_EQ(shown(2, 0)->user().id(), 10001) << "the head of the line takes the next free one";
}

} // namespace

namespace {

TEST_F(Mics, APrivateMicrophoneIsWatchedFromEachViewersOwnPort)
{
    allowPrivateMics(true);
    enter(1, 10001);
    enter(2, 10002);
    enter(3, 10005);
    open(1, 2);
    const std::optional<MicVideo> own = shown(1, -1);
    ASSERT_TRUE(own);
    EXPECT_EQ(own->user().id(), 10001);
    EXPECT_TRUE(ports.opened.at(static_cast<uint16_t>(own->port())).publisher);
    EXPECT_EQ(modes(2, 10001), std::vector<int>{2});
    EXPECT_EQ(count(1, Envelope::kPrivateMicOpened), 0u) << "the holder gets no link";
    ASSERT_EQ(count(2, Envelope::kPrivateMicOpened), 1u);
    EXPECT_EQ(outbox.to(3, Envelope::kPrivateMicOpened).front().private_mic_opened().mode(), 2);

    connect(2, 10001);
    connect(2, 10001); // watching already: nothing more
    ASSERT_EQ(count(2, Envelope::kMicVideo), 1u);
    const MicVideo watched = outbox.to(2, Envelope::kMicVideo).front().mic_video();
    EXPECT_EQ(watched.position(), -1);
    const auto& port = ports.opened.at(static_cast<uint16_t>(watched.port()));
    EXPECT_FALSE(port.publisher);
    EXPECT_EQ(port.user, 10002);
    EXPECT_EQ(port.mic, ports.opened.at(static_cast<uint16_t>(own->port())).mic);
    ASSERT_EQ(viewerReports(1), (std::vector<std::pair<int32_t, int>>{{10002, 1}}));
    EXPECT_EQ(outbox.to(1, Envelope::kMicViewer).back().mic_viewer().user().type(), 1)
        << "the viewer's rank";

    // Cut by the holder: the port goes and the viewer is told.
    cut(1, 10002);
    EXPECT_EQ(ports.revoked.back(), watched.port());
    ASSERT_EQ(count(2, Envelope::kPrivateMicCut), 1u);
    EXPECT_EQ(outbox.to(2, Envelope::kPrivateMicCut).front().private_mic_cut().holder().id(),
              10001);
    cut(1, 10002); // not watching: nothing
    EXPECT_EQ(viewerReports(1).size(), 2u);

    // Disconnected by the viewer, and a viewer who leaves.
    connect(3, 10001);
    disconnect(3, 10001);
    connect(2, 10001);
    request(2, [](Envelope& m) { m.mutable_leave(); });
    EXPECT_EQ(viewerReports(1),
              (std::vector<std::pair<int32_t, int>>{
                  {10002, 1}, {10002, 0}, {10005, 1}, {10005, 0}, {10002, 1}, {10002, 0}}));
    EXPECT_EQ(count(3, Envelope::kPrivateMicCut), 0u);

    // The end: every watcher's frame closes, the holder hears of each viewer.
    connect(3, 10001);
    const size_t revokedMics = ports.revokedMics.size();
    close(1);
    EXPECT_EQ(ports.revokedMics.size(), revokedMics + 1);
    EXPECT_EQ(outbox.to(3, Envelope::kMicClosed).back().mic_closed().position(), -1);
    EXPECT_EQ(outbox.to(1, Envelope::kMicClosed).back().mic_closed().id(), 10001);
    EXPECT_EQ(viewerReports(1).back(), (std::pair<int32_t, int>{10005, 0}));
    EXPECT_EQ(house.userState(10001)->micMode, 0);

    // Another mode ends the one held: the private frame closes, a public one opens.
    open(1, 2);
    connect(3, 10001);
    open(1, 1);
    EXPECT_EQ(outbox.to(3, Envelope::kMicClosed).back().mic_closed().position(), -1);
    EXPECT_EQ(shown(3, 0)->user().id(), 10001);
    EXPECT_EQ(modes(3, 10001).back(), 1);
}

TEST_F(Mics, VipAndConsentMicrophonesLetInOnlyWhoMayWatch)
{
    allowPrivateMics(true);
    enter(1, 10001);
    enter(2, 10002);
    enter(3, 10005); // a VIP
    open(1, 3);
    connect(2, 10001);
    EXPECT_EQ(lastNotice(2), QStringLiteral("该私麦仅允许VIP用户连接。"));
    EXPECT_EQ(count(2, Envelope::kMicVideo), 0u);
    connect(3, 10001);
    EXPECT_EQ(count(3, Envelope::kMicVideo), 1u);

    // Consent: asked once while pending, then a port once agreed.
    open(1, 4);
    connect(2, 10001);
    connect(2, 10001);
    ASSERT_EQ(count(1, Envelope::kMicConsentAsked), 1u);
    EXPECT_EQ(outbox.to(1, Envelope::kMicConsentAsked).front().mic_consent_asked().viewer().id(),
              10002);
    EXPECT_EQ(lastNotice(2), QStringLiteral("已向对方发出连接私麦的请求，请等待对方同意。"));
    EXPECT_EQ(count(2, Envelope::kMicVideo), 0u) << "no port without consent";
    answer(1, 10002, true);
    ASSERT_EQ(count(2, Envelope::kMicConsentGiven), 1u);
    answer(1, 10002, true); // nothing pending: nothing
    EXPECT_EQ(count(2, Envelope::kMicConsentGiven), 1u);
    connect(2, 10001);
    EXPECT_EQ(count(2, Envelope::kMicVideo), 1u);

    // Refused: a notice, and asking again is a new request.
    connect(3, 10001);
    answer(1, 10005, false);
    EXPECT_EQ(lastNotice(3), QStringLiteral("演示用户(10001)拒绝了您的私麦连接请求。"));
    connect(3, 10001);
    EXPECT_EQ(count(1, Envelope::kMicConsentAsked), 3u);

    // Cut, the consent goes with the port; the microphone's end drops the rest.
    cut(1, 10002);
    connect(2, 10001);
    EXPECT_EQ(count(1, Envelope::kMicConsentAsked), 4u);
    EXPECT_EQ(count(2, Envelope::kMicVideo), 1u);
    // A consent outlasts the viewer's leaving; the microphone's end drops the rest.
    connect(3, 10001);
    answer(1, 10005, true);
    request(3, [](Envelope& m) { m.mutable_leave(); });
    enter(3, 10005);
    connect(3, 10001);
    EXPECT_EQ(count(3, Envelope::kMicVideo), 2u) << "watching again without asking";
    close(1);
    open(1, 4);
    answer(1, 10002, true);
    EXPECT_EQ(count(2, Envelope::kMicConsentGiven), 1u) << "the request lapsed with the microphone";
}

// A hidden patrol manager watches unreported, and may not ask for consent
// it would have to be seen for.
TEST_F(Mics, AHiddenViewerWatchesUnreported)
{
    allowPrivateMics(true);
    enter(1, 10001);
    enter(2, 10006, 1001, true);
    open(1, 2);
    connect(2, 10001);
    EXPECT_EQ(count(2, Envelope::kMicVideo), 1u);
    EXPECT_TRUE(viewerReports(1).empty());
    disconnect(2, 10001);
    EXPECT_TRUE(viewerReports(1).empty());
    open(1, 4);
    connect(2, 10001);
    EXPECT_EQ(lastNotice(2), QStringLiteral("隐身状态下不能请求连接需确认的私麦。"));
    EXPECT_EQ(count(1, Envelope::kMicConsentAsked), 0u);
}

TEST_F(Mics, PrivateMicrophonesFollowTheRights)
{
    allowPrivateMics(false);
    enter(1, 10001); // rank 1
    enter(2, 10002); // rank 1
    enter(3, 10004); // a room manager, rank 30
    enter(4, 10005); // a VIP
    const struct
    {
        const char* what;
        std::function<void()> act;
        ConnectionId told;
        const char* notice;
    } refused[] = {
        {"no free private microphone", [&] { open(1, 2); }, 1,
         "本房间不允许自由上私麦，请联系管理员。"},
        {"watching who holds none", [&] { connect(2, 10001); }, 2, "您没有执行此操作的权限。"},
        {"the VIP microphone by a registered user", [&] { invite(2, 10001, 3); }, 2,
         "您没有执行此操作的权限。"},
        {"a drop of a private microphone without the right", [&] { drop(2, 10005); }, 2,
         "您没有执行此操作的权限。"},
    };
    open(4, 2); // a VIP needs no free private microphone
    ASSERT_EQ(house.userState(10005)->micMode, 2);
    for (const auto& c : refused) {
        c.act();
        EXPECT_EQ(lastNotice(c.told), QString::fromUtf8(c.notice)) << c.what;
    }
    EXPECT_EQ(house.userState(10005)->micMode, 2);

    // The VIP microphone and its drop are the owners' (and high VIP levels'):
    // the owner invites once and drops it.
    invite(3, 10001, 3);
    EXPECT_EQ(lastNotice(3), QStringLiteral("您没有执行此操作的权限。")) << "a room manager";
    enter(5, 10003);
    invite(5, 10001, 3);
    EXPECT_EQ(lastNotice(1), QStringLiteral("演示室主(10003)邀请您上VIP私麦。"));
    EXPECT_EQ(house.userState(10001)->micMode, 3);
    ASSERT_TRUE(shown(1, -1));
    invite(5, 10001, 3);
    EXPECT_EQ(lastNotice(5), QStringLiteral("您没有执行此操作的权限。")) << "on it already";
    drop(3, 10001);
    EXPECT_EQ(lastNotice(3), QStringLiteral("您没有执行此操作的权限。")) << "a room manager";
    drop(5, 10001);
    EXPECT_EQ(lastNotice(1), QStringLiteral("演示室主(10003)取消了您的主持。"));
    EXPECT_EQ(house.userState(10001)->micMode, 0);

    // Answers and cuts about what is not one's own change nothing.
    open(3, 4);
    connect(2, 10004);
    answer(1, 10002, true);
    EXPECT_EQ(count(2, Envelope::kMicConsentGiven), 0u);
    EXPECT_EQ(count(2, Envelope::kMicVideo), 0u);
}

} // namespace
