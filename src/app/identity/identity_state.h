#pragma once

#include <string>
#include <vector>

#include "app/identity/certificates_panel_state.h"
#include "services/nostr/cache_records.h"
#include "ui/core/state/identity_state.h"

namespace quorvel::app {

struct IdentityState {
    CertificatesPanel cert_panel;
    IdentitySection identity_section = IdentitySection::Gemini;

    std::vector<NostrLocalIdentity> nostr_identities;
    std::string nostr_active;  ///< The public key of the account that posts.
};

}  // namespace quorvel::app
