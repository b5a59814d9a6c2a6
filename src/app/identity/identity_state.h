#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/identity/certificates_panel_state.h"
#include "app/identity/nostr_post.h"
#include "app/identity/unlocked_keys.h"
#include "services/nostr/cache_records.h"
#include "services/nostr/key_store.h"
#include "services/smallnet/gemini_identity_store.h"
#include "ui/core/state/identity_state.h"

namespace quorvel::app {

/// What kind of page the identities panel followed last.
enum class IdentityPageKind : std::uint8_t { Other, Gemini, Nostr };

struct IdentityState {
    CertificatesPanel cert_panel;
    IdentitySection identity_section = IdentitySection::Gemini;
    IdentityPageKind identity_page_kind = IdentityPageKind::Other;
    std::string identity_error;  ///< What the panel shows of the last failure.

    std::vector<GeminiIdentity> gemini_identities;  ///< As the store listed them last, in its order.
    bool gemini_identities_loaded = false;
    std::string gemini_identity_selected;  ///< The fingerprint of the identity shown in the panel.

    /// The last page whose server asked for a client certificate, with the status and the server's text.
    std::string cert_request_address;
    int cert_request_status = 0;
    std::string cert_request_message;

    std::vector<NostrLocalIdentity> nostr_identities;
    std::string nostr_active;          ///< The public key of the account that posts.
    std::string nostr_selected;        ///< The public key of the account shown in the panel.
    std::vector<NostrKey> nostr_keys;  ///< As the key store lists them, with every plain secret wiped.
    UnlockedKeys nostr_unlocked;

    NostrPost nostr_note_post;
    NostrPost nostr_inbox_post;
    NostrPost nostr_reply_post;
};

}  // namespace quorvel::app
