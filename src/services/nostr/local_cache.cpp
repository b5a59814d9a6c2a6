/*
 * Answers the cache queries with empty results and discards the events it is given, so callers see
 * a cache that has met nothing. The account calls are different: they forward to the functions of
 * the account book held in a static, and answer false or empty where a function is not set.
 * Neither the book nor the test path has a lock, so both should be set before other threads call
 * in.
 */
#include "services/nostr/local_cache.h"

#include <utility>

namespace quorvel {
namespace {

NostrAccountBook& book()
{
    static NostrAccountBook accounts;
    return accounts;
}

std::string& test_path()
{
    static std::string path;
    return path;
}

}  // namespace

void nostr_set_account_book(NostrAccountBook accounts)
{
    book() = std::move(accounts);
}

void nostr_set_cache_test_path(std::string path)
{
    test_path() = std::move(path);
}

// The reference is to the static string itself, so a later nostr_set_cache_test_path changes what
// an earlier caller still holds.
const std::string& nostr_cache_test_path()
{
    return test_path();
}

void nostr_cache_events(const std::vector<std::string>&, std::string_view, std::string_view) {}

NostrCacheStats nostr_cache_stats()
{
    return {};
}

std::vector<NostrCachedPerson> nostr_cached_people(std::string_view, int, int)
{
    return {};
}

std::vector<NostrCachedEvent> nostr_cached_events(std::string_view, int, int)
{
    return {};
}

std::vector<NostrCachedGroup> nostr_cached_groups(std::string_view, int, int)
{
    return {};
}

std::vector<std::string> nostr_cached_group_json(std::string_view, std::string_view)
{
    return {};
}

std::vector<std::string> nostr_cached_group_relays(int)
{
    return {};
}

std::vector<std::string> nostr_cached_group_lists_json(int)
{
    return {};
}

std::vector<std::string> nostr_cached_thread_json(std::string_view)
{
    return {};
}

std::string nostr_cached_event_json(std::string_view)
{
    return {};
}

std::vector<std::string> nostr_cached_author_json(std::string_view)
{
    return {};
}

std::vector<std::string> nostr_cached_recent_json()
{
    return {};
}

std::vector<NostrLocalIdentity> nostr_local_identities()
{
    // Each function is tested on its own, since calling an empty std::function throws. A book may
    // therefore fill in only `list`, and the other calls still answer.
    return book().list ? book().list() : std::vector<NostrLocalIdentity>{};
}

bool nostr_add_watch_identity(std::string_view label, std::string_view pubkey)
{
    return book().add && book().add(label, pubkey);
}

bool nostr_remove_local_identity(std::string_view pubkey)
{
    return book().remove && book().remove(pubkey);
}

bool nostr_set_active_local_identity(std::string_view pubkey)
{
    return book().set_active && book().set_active(pubkey);
}

std::string nostr_active_local_identity()
{
    return book().active ? book().active() : std::string();
}

}  // namespace quorvel
