// The bus's message format: every kind of event survives encoding, and
// anything else is refused rather than half read.

#include "PlatformEvents.h"

#include <gtest/gtest.h>

namespace {

using namespace PlatformEvents;

TEST(PlatformEvents, EveryKindSurvivesEncoding)
{
    // Room 1001 is given two present and room 1004 zero; the whole hash is compared at the end, so
    // the zero entry must come back too.
    const QHash<int32_t, int> counts{{1001, 2}, {1004, 0}};
    // Each alternative of Event appears at least once; Profile has no branch below, so for it only
    // the sender and the alternative index are checked.
    const Event events[] = {
        Balance{10002, 123456, 789},
        Seal{10002, 1101},
        Seal{10002, 0},
        Profile{10007},
        WorldGift{QByteArray("\x0a\x03tip", 5), {true, 60}, {false, 1}},
        Online{counts},
    };
    for (const Event& event : events) {
        // Every event is sent as the sender "host/42", encoded and at once decoded again.
        const auto decoded = decode(encode({QStringLiteral("host/42"), event}));
        // On failure the encoded text is printed, so the message that was refused can be seen.
        ASSERT_TRUE(decoded) << encode({QStringLiteral("host/42"), event}).toStdString();
        EXPECT_EQ(decoded->from, QStringLiteral("host/42"));
        // ASSERT rather than EXPECT: std::get below throws std::bad_variant_access if the decoded
        // alternative were another.
        ASSERT_EQ(decoded->event.index(), event.index());
        if (const auto* balance = std::get_if<Balance>(&event)) {
            const auto& back = std::get<Balance>(decoded->event);
            EXPECT_EQ(back.account, balance->account);
            EXPECT_EQ(back.gold, balance->gold);
            EXPECT_EQ(back.score, balance->score);
        } else if (const auto* seal = std::get_if<Seal>(&event)) {
            EXPECT_EQ(std::get<Seal>(decoded->event).key, seal->key);
        } else if (const auto* gift = std::get_if<WorldGift>(&event)) {
            const auto& back = std::get<WorldGift>(decoded->event);
            EXPECT_EQ(back.tip, gift->tip);
            // Both sides of the gift are compared field by field: the giver as hidden with rank 60
            // and the receiver as not hidden; the receiver's rank 1 is not checked.
            EXPECT_TRUE(back.from.hidden);
            EXPECT_EQ(back.from.rank, 60);
            EXPECT_FALSE(back.to.hidden);
        } else if (std::holds_alternative<Online>(event)) {
            EXPECT_EQ(std::get<Online>(decoded->event).counts, counts);
        }
    }
}

TEST(PlatformEvents, MalformedMessagesAreRefused)
{
    // Besides the labelled cases: 3000000000 is above 2147483647, the largest 32-bit signed value;
    // a seal with key -1; and online rooms keyed by text that is no number, with a negative count,
    // or given as an array instead of an object.
    const char* refused[] = {
        "",
        "not json",
        "[1,2]",
        R"({"from":"a","type":"balance","account":1,"gold":1,"score":1})",       // no version
        R"({"v":2,"from":"a","type":"balance","account":1,"gold":1,"score":1})", // another version
        R"({"v":1,"type":"balance","account":1,"gold":1,"score":1})",            // no sender
        R"({"v":1,"from":"","type":"profile","account":1})",                     // empty sender
        R"({"v":1,"from":"a","type":"payout","account":1})",                     // unknown kind
        R"({"v":1,"from":"a","type":"balance","account":1,"gold":"1","score":1})", // text number
        R"({"v":1,"from":"a","type":"balance","account":1,"gold":1.5,"score":1})", // fraction
        R"({"v":1,"from":"a","type":"balance","account":1,"gold":3000000000,"score":1})",
        R"({"v":1,"from":"a","type":"balance","account":0,"gold":1,"score":1})", // no account
        R"({"v":1,"from":"a","type":"seal","account":5,"key":-1})",
        R"({"v":1,"from":"a","type":"world_gift","tip":"!!!","from_party":{"hidden":false,"rank":1},"to_party":{"hidden":false,"rank":1}})",
        R"({"v":1,"from":"a","type":"world_gift","tip":"AAAA","from_party":{"rank":1},"to_party":{"hidden":false,"rank":1}})",
        R"({"v":1,"from":"a","type":"online","rooms":{"x":1}})",
        R"({"v":1,"from":"a","type":"online","rooms":{"1001":-3}})",
        R"({"v":1,"from":"a","type":"online","rooms":[1]})",
    };
    // Each text is streamed with its failure, so the case that was taken is named.
    for (const char* text : refused)
        EXPECT_FALSE(decode(QByteArray(text))) << text;
    // A tip larger than any room message is not taken either.
    const QByteArray huge = encode({QStringLiteral("a"), WorldGift{QByteArray(5000, 'x'), {}, {}}});
    // The tip is written by encode itself, so the message is built the way encode builds it, and
    // decode refuses it here.
    EXPECT_FALSE(decode(huge));
}

} // namespace
