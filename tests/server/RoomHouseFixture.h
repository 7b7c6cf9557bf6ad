#pragma once

// A room house over the demo data in a store of its own (of the engine the
// tests run on), with an outbox
// that records every message, and the requests a client sends.

#include "DemoData.h"
#include "Digest.h"
#include "Gbk.h"
#include "RoomHouse.h"
#include "TestStores.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace RoomHouseTesting {

using namespace RoomProtocol;

// Every message the house sends, per connection, and the closed connections.
class RecordingOutbox final : public RoomOutbox
{
public:
    void send(ConnectionId connection, const Envelope& message) override
    {
        sent.push_back({connection, message});
    }
    void close(ConnectionId connection) override { closed.push_back(connection); }

    std::vector<Envelope> to(ConnectionId connection, Envelope::BodyCase kind) const
    {
        std::vector<Envelope> found;
        for (const auto& [target, message] : sent) {
            if (target == connection && message.body_case() == kind)
                found.push_back(message);
        }
        return found;
    }

    std::vector<std::pair<ConnectionId, Envelope>> sent;
    std::vector<ConnectionId> closed;
};

class House : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(DemoData::seed(db, 1));
        house.LoadCatalogues(QStringLiteral(TIVANO_DEFAULT_INSTALL_DIR));
    }

    static std::unique_ptr<Store> openedStore(const QString& location)
    {
        std::unique_ptr<Store> store = TestStores::open(location);
        if (!store)
            qFatal("the test's store did not open");
        return store;
    }

    // An entry with the demo password.
    static QByteArray entryRequest(int32_t user, int32_t room = 1001, bool hidden = false)
    {
        Envelope message;
        EnterRequest* request = message.mutable_enter();
        request->set_version(Version);
        request->set_room(room);
        request->set_user(user);
        request->set_password_digest(Md5Hex("demo123").toStdString());
        request->set_hidden(hidden);
        return encodeMessage(message);
    }

    void enter(ConnectionId connection, int32_t user, int32_t room = 1001, bool hidden = false)
    {
        house.receive(connection, entryRequest(user, room, hidden));
    }

    // A request filled by fill, from a connection.
    template <typename Fill>
    void request(ConnectionId from, Fill fill,
                 RoomHouse::Clock::time_point now = RoomHouse::Clock::now())
    {
        Envelope message;
        fill(message);
        house.receive(from, encodeMessage(message), now);
    }

    // The text of the last notice a connection got; empty for none.
    QString lastNotice(ConnectionId connection) const
    {
        const auto notices = outbox.to(connection, Envelope::kNotice);
        return notices.empty() ? QString() : Gbk::decode(bytesOf(notices.back().notice().text()));
    }

    void say(ConnectionId connection, const QString& content, RoomHouse::Clock::time_point now)
    {
        Envelope message;
        message.mutable_chat()->set_text(fieldOf(
            Gbk::encode(QStringLiteral("<FONT STYLE=\"color:#000000\">%1</FONT>").arg(content))));
        house.receive(connection, encodeMessage(message), now);
    }

    // The store's location, and the store, opened before the house.
    QString m_location = TestStores::freshLocationForTest();
    std::unique_ptr<Store> m_store = openedStore(m_location);
    Store& db = *m_store;
    RecordingOutbox outbox;
    // The wall clock of chat bans, which tests move by hand.
    int64_t wallMs = 1'700'000'000'000;
    RoomHouse house{db, outbox, [this] { return wallMs; }};
};

} // namespace RoomHouseTesting
