#pragma once

#include <cstdint>
#include <string>

#include "ui/panels/panel_widgets.h"

namespace quorvel::chrome {

using PasswordText = FieldText<256>;

/// A new password, typed twice.
struct PasswordPair {
    PasswordText first;
    PasswordText again;
};

struct NewAccountForm {
    enum class Mode : std::uint8_t { NewKey, ImportKey, WatchOnly };

    Mode mode = Mode::NewKey;
    FieldText<160> label;
    FieldText<256> public_key;
    FieldText<512> secret_key;
    PasswordPair password;
    bool no_password = false;
};

/// The forms and confirmations of the selected account. Each shows only under the public key it names.
struct AccountForms {
    FieldText<160> label;
    std::string labelled;
    PasswordText unlock_password;
    PasswordPair new_password;
    std::string changing_password;
    std::string pending_secret_copy;
    std::string pending_key_deletion;
};

struct NostrAccountsTab {
    FieldText<4096> note;
    std::uint64_t seen_post_count = 0;
    NewAccountForm new_account;
    AccountForms selected;
};

/// The Nostr accounts and their keys. A password or key is wiped from its field once a command has it.
void nostr_accounts_tab(Frame& frame, NostrAccountsTab& tab);

}  // namespace quorvel::chrome
