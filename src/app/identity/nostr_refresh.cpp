/*
 * Reloads the Nostr accounts, their keys and the explorer's page into the app's state.
 * refresh_nostr_identities reads the keys first, unlocks those stored without a password, lists
 * accounts that have a key but no entry, and only then settles the active account.
 * refresh_nostr_catalogue reads one page of people, events and groups and ends with the same
 * account refresh.
 */
#include "app/identity/nostr_refresh.h"

#include <algorithm>
#include <cstddef>

#include "app/shell/app.h"
#include "foundation/nostr_identifiers.h"
#include "foundation/text.h"
#include "foundation/user_dirs.h"
#include "services/nostr/key_store.h"
#include "services/nostr/local_cache.h"
#include "services/nostr/secret_keys.h"

namespace quorvel::app {
namespace {

constexpr int kPageRows = 100;

/// Asks for one row more than a page, so as to learn whether another page follows.
template <typename Row>
bool keep_one_page(std::vector<Row>& rows)
{
    // With 101 rows the last is cut off and the answer is true; with exactly 100 all stay and
    // there is no further page.
    const bool more = rows.size() > static_cast<std::size_t>(kPageRows);
    if (more)
        rows.resize(kPageRows);
    return more;
}

/// Keeps the secret of a key stored without a password, once it is proved to be the account's.
void unlock_plain_key(App& app, NostrKey& key)
{
    if (!app.nostr_unlocked.contains(key.pubkey)) {
        if (std::optional<std::string> secret = nostr_decode_nsec(key.nsec)) {
            // A secret that yields another public key is wiped, and the account stays locked.
            if (nostr_pubkey_of(*secret) == key.pubkey)
                app.nostr_unlocked.keep(key.pubkey, *secret);
            else
                nostr_wipe(*secret);
        }
    }
    // Wiped whatever the outcome, so the key list holds no plain secret afterwards;
    // `nostr_unlocked` is the place to find it.
    nostr_wipe(key.nsec);
}

bool is_listed(const App& app, const std::string& pubkey)
{
    return std::ranges::find(app.nostr_identities, pubkey, &NostrLocalIdentity::pubkey) !=
           app.nostr_identities.end();
}

/// A store that cannot be read lists no keys; the panel says why, once, beside what else it says.
void read_keys(App& app)
{
    std::string error;
    app.nostr_keys = nostr_keys_list(state_dir(), &error);
    if (!error.empty() && !contains(app.identity_error, error))
        append_separated(app.identity_error, "\n", error);
}

void choose_active_identity(App& app)
{
    // The current choice stands while it is listed. Otherwise the saved choice is taken, and
    // failing that the first account.
    if (!app.nostr_active.empty() && is_listed(app, app.nostr_active))
        return;
    app.nostr_active = nostr_active_local_identity();
    if (app.nostr_active.empty() && !app.nostr_identities.empty())
        app.nostr_active = app.nostr_identities.front().pubkey;
}

}  // namespace

std::string nostr_short_label(const std::string& pubkey)
{
    constexpr std::size_t kShown = 16;
    // The view points into a temporary string, which lives until concat has copied the characters.
    return concat({std::string_view(nostr_bech32("npub", pubkey)).substr(0, kShown), "\u2026"});
}

void refresh_nostr_identities(App& app)
{
    read_keys(app);
    for (NostrKey& key : app.nostr_keys) {
        if (key.ncryptsec.empty())
            unlock_plain_key(app, key);
    }

    app.nostr_identities = nostr_local_identities();
    bool added = false;
    for (const NostrKey& key : app.nostr_keys) {
        // The call stands before `|| added` on purpose: the other way round, the first success
        // would skip the remaining accounts.
        if (!is_listed(app, key.pubkey))
            added = nostr_add_watch_identity(nostr_short_label(key.pubkey), key.pubkey) || added;
    }
    if (added)
        app.nostr_identities = nostr_local_identities();
    choose_active_identity(app);
}

void refresh_nostr_catalogue(App& app)
{
    // Pages count from 0, so page 2 starts at row 200 in each of the three lists.
    const int offset = app.nostr_page * kPageRows;
    app.nostr_stats = nostr_cache_stats();
    app.nostr_people = nostr_cached_people(app.nostr_query, kPageRows + 1, offset);
    app.nostr_events = nostr_cached_events(app.nostr_query, kPageRows + 1, offset);
    app.nostr_groups = nostr_cached_groups(app.nostr_query, kPageRows + 1, offset);
    app.nostr_more = {keep_one_page(app.nostr_people), keep_one_page(app.nostr_events),
                      keep_one_page(app.nostr_groups)};
    refresh_nostr_identities(app);
}

}  // namespace quorvel::app
