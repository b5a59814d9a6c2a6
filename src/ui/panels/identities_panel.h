#pragma once

#include <optional>
#include <string>

#include "ui/core/state/identity_state.h"
#include "ui/panels/nostr_accounts_tab.h"
#include "ui/panels/panel_widgets.h"

namespace quorvel::chrome {

struct GeminiIdentitiesTab {
    FieldText<65> new_name;
    FieldText<65> name;
    std::string named;             ///< The fingerprint of the identity whose name is in `name`.
    std::string pending_deletion;  ///< A fingerprint.
};

struct IdentitiesPanel {
    std::optional<IdentitySection> shown;
    int settling_frames =
        0;  ///< The tab bar follows the application late, which is no choice of the person's.
    GeminiIdentitiesTab gemini;
    NostrAccountsTab nostr;
};

/// The panel of the person's Gemini client certificates and Nostr accounts.
void identities_panel(Frame& frame, IdentitiesPanel& panel);

}  // namespace quorvel::chrome
