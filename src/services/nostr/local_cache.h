#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "services/nostr/cache_records.h"

// The local cache of what a Nostr client has seen on relays, and of the accounts it follows. This build has
// neither the database nor the client: every query answers as an empty cache, and nothing is kept.

namespace quorvel {

/// Where the cache is to live in tests. Nothing reads it here.
void nostr_set_cache_test_path(std::string path);
const std::string& nostr_cache_test_path();

void nostr_cache_events(const std::vector<std::string>& events, std::string_view relay,
                        std::string_view source);

NostrCacheStats nostr_cache_stats();

/// One page of rows, `limit` from `offset` on, of those that match the filter.
std::vector<NostrCachedPerson> nostr_cached_people(std::string_view filter, int limit, int offset);
std::vector<NostrCachedEvent> nostr_cached_events(std::string_view filter, int limit, int offset);
std::vector<NostrCachedGroup> nostr_cached_groups(std::string_view filter, int limit, int offset);

std::vector<std::string> nostr_cached_group_json(std::string_view relay, std::string_view group_id);
std::vector<std::string> nostr_cached_group_relays(int limit);
std::vector<std::string> nostr_cached_group_lists_json(int limit);
std::vector<std::string> nostr_cached_thread_json(std::string_view event_id);
std::string nostr_cached_event_json(std::string_view event_id);
std::vector<std::string> nostr_cached_author_json(std::string_view pubkey);
std::vector<std::string> nostr_cached_recent_json();

/// Where the cache would keep the followed accounts and the active one. Empty in this build, so that the
/// account operations below answer as an empty cache; a test may stand in with its own.
struct NostrAccountBook {
    std::function<std::vector<NostrLocalIdentity>()> list;
    std::function<bool(std::string_view label, std::string_view pubkey)> add;
    std::function<bool(std::string_view pubkey)> remove;
    std::function<std::string()> active;
    std::function<bool(std::string_view pubkey)> set_active;
};

/// Puts a book in place for the rest of the run; an empty record takes it away.
void nostr_set_account_book(NostrAccountBook book);

/// The accounts that are followed, with their labels.
std::vector<NostrLocalIdentity> nostr_local_identities();

/// Each answers whether the cache took the change.
bool nostr_add_watch_identity(std::string_view label, std::string_view pubkey);
bool nostr_remove_local_identity(std::string_view pubkey);
bool nostr_set_active_local_identity(std::string_view pubkey);

/// The public key of the account that posts; empty for none.
std::string nostr_active_local_identity();

}  // namespace quorvel
