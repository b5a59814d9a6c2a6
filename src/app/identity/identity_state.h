#pragma once

#include <string>
#include <vector>

#include "services/nostr/cache_records.h"
#include "ui/core/state/identity_state.h"

namespace quorvel::app {

struct CertificatesPanel {
    std::string selected;  ///< The site key of the row whose details are shown.
    std::string error;
};

struct IdentityState {
    CertificatesPanel cert_panel;
    IdentitySection identity_section = IdentitySection::Gemini;

    std::vector<NostrLocalIdentity> nostr_identities;
    std::string nostr_active;  ///< The public key of the account that posts.
};

}  // namespace quorvel::app
