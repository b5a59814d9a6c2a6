#include <limits>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "store/store_fixture.h"
#include "store/subscriptions_file.h"

namespace quorvel {
namespace {

using SubscriptionsFile = StoreFixture;
using Subscriptions = std::vector<Subscription>;

constexpr const char* kFile = "state/subscriptions.txt";

TEST_F(SubscriptionsFile, ReadsBackWhatItWrote)
{
    const Subscriptions list = {{R"(a"\)", "", 15, 99, 4, true, {"id:1", "text:x\ty"}}, {"b", "B"}};
    ASSERT_TRUE(save_subscriptions(list));
    EXPECT_EQ(dirs.read(kFile), "# Quorvel changing-content subscriptions, v1\n"
                                R"(S "a\"\\" "" 15 99 4 1)"
                                "\nI \"id:1\"\nI \"text:x\ty\"\nS \"b\" \"B\" 360 0 0 0\n");
    EXPECT_EQ(load_subscriptions(), list);
}

TEST_F(SubscriptionsFile, LeavesOutWhatItCannotHold)
{
    const std::string too_long(2049, 'x');
    ASSERT_TRUE(save_subscriptions(
        {{"a\nS b"}, {"c", too_long}, {.address = "d", .known_keys = {too_long, "", "k"}}}));
    EXPECT_EQ(load_subscriptions(), (Subscriptions{{.address = "d", .known_keys = {"k"}}}));
}

TEST_F(SubscriptionsFile, SkipsABadLineTogetherWithItsKeys)
{
    for (const std::string bad : {"S b B 10 0 0 0", "S b B 5 0 0 2", "S a again 5 0 0 0", "S b B 5 0",
                                  "S \"b", "S \"\" B 5 0 0 0", "S"}) {
        dirs.write(kFile, "I early\n  S a A 5 -5 1 1 rest\r\n\xFF?\nI kept\nI \"cut\n" + bad + "\nI lost\n");
        EXPECT_EQ(load_subscriptions(), (Subscriptions{{"a", "A", 5, 0, 1, true, {"kept"}}})) << bad;
    }
}

TEST_F(SubscriptionsFile, ReadsNoMoreThanItsLimits)
{
    Subscriptions list(kMaxSubscriptions + 1);
    for (std::size_t index = 0; index < list.size(); ++index)
        list[index].address = std::to_string(index);
    list.front().known_keys.assign(kMaxSubscriptionKeys + 1, "k");
    ASSERT_TRUE(save_subscriptions(list));
    list.pop_back();
    list.front().known_keys.pop_back();
    EXPECT_EQ(load_subscriptions(), list);
}

TEST_F(SubscriptionsFile, IsNotReplacedAfterAFailedRead)
{
    ASSERT_TRUE(save_subscriptions({{"precious"}}));
    while_unreadable(kFile, [] { EXPECT_EQ(load_subscriptions(), Subscriptions{}); });
    EXPECT_FALSE(save_subscriptions({}));
    EXPECT_EQ(load_subscriptions(), Subscriptions{{"precious"}});
}

TEST_F(SubscriptionsFile, StaysAsItWasOnAFullDiskOrWithSavingOff)
{
    ASSERT_TRUE(save_subscriptions({{"old"}}));
    EXPECT_FALSE(test::on_full_disk([] { return save_subscriptions({{too_much()}}); }));
    set_no_save(true);
    EXPECT_TRUE(save_subscriptions({}));
    EXPECT_EQ(load_subscriptions(), Subscriptions{{"old"}});
}

TEST(SubscriptionUpdate, CountsNewKeysOnlyAfterTheFirstCheck)
{
    Subscription feed{.status = "failed"};
    EXPECT_EQ(subscription_update(feed, {"a", "b"}, 10), 0u);
    EXPECT_EQ(subscription_update(feed, {"c", "", "a", "c", "d"}, 20), 2u);
    EXPECT_EQ(
        feed,
        (Subscription{.last_checked = 20, .unread = 2, .has_baseline = true, .known_keys = {"c", "a", "d"}}));
}

TEST(SubscriptionUpdate, BoundsItsKeysAndItsCount)
{
    constexpr std::uint32_t kMost = std::numeric_limits<std::uint32_t>::max();
    Subscription feed{.unread = kMost - 5, .has_baseline = true};
    Texts keys;
    while (keys.size() < 300)
        keys.push_back(std::to_string(keys.size()));
    EXPECT_EQ(subscription_update(feed, keys, 1), kMaxSubscriptionKeys);
    EXPECT_EQ(feed.unread, kMost);
}

}  // namespace
}  // namespace quorvel
