// Gifts in the room service, called directly: who is shown a gift's line,
// and the balances told again after the store lost a turn's writes.

#include "RoomHouseFixture.h"

#include <gtest/gtest.h>

using namespace RoomProtocol;
using RoomHouseTesting::House;

namespace {

class Gifts : public House
{
protected:
    void gift(ConnectionId from, int32_t to, int32_t gift, int32_t quantity, uint64_t requestId)
    {
        request(from, [&](Envelope& m) {
            m.mutable_gift()->set_to_user(to);
            m.mutable_gift()->set_gift(gift);
            m.mutable_gift()->set_quantity(quantity);
            m.mutable_gift()->set_request_id(requestId);
        });
    }
    void SetUp() override
    {
        House::SetUp();
        house.LoadGiftCatalogue(TestSupport::distDir());
    }
};

// A gift to a hidden user reaches the parties and who sees them both; the
// others never learn of the hidden one from its line.
TEST_F(Gifts, ALineNamingAHiddenUserGoesOnlyToWhoSeesIt)
{
    enter(1, 10004);             // a room manager
    enter(2, 10002);             // a user
    enter(3, 10008);             // the site master, who sees everybody
    enter(4, 10006, 1001, true); // a patrol, entered hidden
    gift(3, 10006, 101, 1, 1);
    for (const ConnectionId party : {3, 4})
        EXPECT_EQ(outbox.to(party, Envelope::kGiftLine).size(), 1u) << party;
    for (const ConnectionId other : {1, 2})
        EXPECT_TRUE(outbox.to(other, Envelope::kGiftLine).empty()) << other;
    // A line between users everybody sees reaches everybody.
    gift(3, 10002, 101, 1, 2);
    for (const ConnectionId viewer : {1, 2, 3, 4})
        EXPECT_EQ(outbox.to(viewer, Envelope::kGiftLine).size(), viewer <= 2 ? 1u : 2u) << viewer;
}

// What the sessions were told of a lost turn is put right from the store.
TEST_F(Gifts, BalancesAreReadAgainAfterLostWrites)
{
    enter(1, 10002);
    enter(2, 10002, 1003); // the same account in another room
    enter(3, 10004);
    ASSERT_EQ(db.bank(10002, BankOperation::Deposit, 1000).error, "");
    outbox.sent.clear();
    house.reloadBalances();
    for (const ConnectionId session : {1, 2}) {
        const auto told = outbox.to(session, Envelope::kBalance);
        ASSERT_EQ(told.size(), 1u) << session;
        EXPECT_EQ(told.front().balance().gold(), 99000);
        EXPECT_EQ(told.front().balance().score(), 2000);
    }
    EXPECT_EQ(outbox.to(3, Envelope::kBalance).size(), 1u);
}

} // namespace
