#pragma once

#include <string>
#include <utility>

#include "services/nostr/key_store.h"
#include "ui/core/ui_command.h"

// The Nostr commands of the identities panel. A failure is left in `identity_error` for the panel to show,
// and some are shown in the status line too. Passwords and secret keys are wiped once they are used.

namespace quorvel::app {

struct App;

/// The text before the first line feed and the text after it.
std::pair<std::string, std::string> split_arg(const std::string& argument);

/// Carries out one of the panel's Nostr commands, and ignores any other.
void nostr_command(App& app, UiCommand command, const std::string& argument);

/// Keeps a new secret key, unlocked, as the active and selected account. `encrypted` is an ncryptsec to
/// keep as it is; when it is empty, the password decides how the key is kept.
bool nostr_keep_key(App& app, std::string label, std::string secret, const std::string& password,
                    std::string encrypted);

/// The record of a key as the store keeps it: encrypted under the password, or plain without one.
bool nostr_key_record(NostrKey& record, const std::string& pubkey, const std::string& secret,
                      const std::string& password);

/// Why no signing key may be kept here; empty when one may.
std::string nostr_key_blocker();

/// Forgets the secret of an account for this run.
void nostr_lock(App& app, const std::string& pubkey);

}  // namespace quorvel::app
