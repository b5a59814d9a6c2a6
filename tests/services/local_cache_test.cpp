/*
 * Pins the local cache down as a store that accepts calls and keeps nothing: an event handed in
 * leaves the counts at zero, lookups come back empty and identity changes report false, while the
 * test path is the one value remembered.
 */
#include <gtest/gtest.h>

#include "services/nostr/local_cache.h"

namespace quorvel {
namespace {

TEST(NostrLocalCache, AnswersAsAnEmptyCacheThatTakesNothing)
{
    nostr_cache_events({R"({"kind":1})"}, "wss://relay.example", "test");
    const NostrCacheStats stats = nostr_cache_stats();
    EXPECT_EQ(stats.events + stats.notes + stats.people + stats.groups, 0);
    EXPECT_TRUE(nostr_cached_people("", 101, 500).empty());
    EXPECT_TRUE(nostr_cached_events("x", 101, 0).empty());
    EXPECT_TRUE(nostr_cached_groups("", 101, 0).empty());
    EXPECT_TRUE(nostr_cached_event_json(std::string(64, 'a')).empty());

    EXPECT_FALSE(nostr_add_watch_identity("me", std::string(64, 'a')));
    EXPECT_TRUE(nostr_local_identities().empty());
    EXPECT_FALSE(nostr_set_active_local_identity(std::string(64, 'a')));
    EXPECT_EQ(nostr_active_local_identity(), "");
    EXPECT_FALSE(nostr_remove_local_identity(std::string(64, 'a')));
}

TEST(NostrLocalCache, KeepsTheLastTestPath)
{
    nostr_set_cache_test_path("/first");
    nostr_set_cache_test_path("/second");
    EXPECT_EQ(nostr_cache_test_path(), "/second");
    // The path outlives the test that sets it, so it is emptied again for whatever runs next.
    nostr_set_cache_test_path("");
}

}  // namespace
}  // namespace quorvel
