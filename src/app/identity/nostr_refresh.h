#pragma once

#include <string>

namespace quorvel::app {

struct App;

/// Reads the accounts and their keys again; unlocks the keys kept without a password.
void refresh_nostr_identities(App& app);

/// Reads the explorer's current page again, and the accounts.
void refresh_nostr_catalogue(App& app);

/// "npub1" and eleven more characters of an account's key, and an ellipsis: its label until it has one.
std::string nostr_short_label(const std::string& pubkey);

}  // namespace quorvel::app
