#pragma once

namespace quorvel::app {

struct App;

/// Reads the accounts and their keys again.
void refresh_nostr_identities(App& app);

/// Reads the explorer's current page again, and the accounts.
void refresh_nostr_catalogue(App& app);

}  // namespace quorvel::app
