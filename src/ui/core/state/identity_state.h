#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/rect.h"
#include "services/nostr/cache_records.h"
#include "services/nostr/publish_result.h"

// Whom the person trusts, who they are to servers, and what they write under that name.

namespace quorvel {

enum class GeminiCertState : std::uint8_t { NotGemini, Accepted, Changed };

/// A Gemini server. Fingerprints are hexadecimal, and empty when not known.
struct CertRow {
    std::string key{};  ///< "host:port", the host in lower case; names the row in commands.
    std::string host{};
    int port = 1965;
    std::string pinned_sha256{};
    std::string presented_sha256{};
    std::string previous_sha256{};
    bool saved = false;
    bool first_use = false;  ///< Trusted on a first visit in this run.
    bool changed = false;    ///< It now presents another certificate than the pinned one.
    bool this_page = false;

    bool has_details = false;  ///< The server was visited in this run, so the rest is set.
    std::string subject{};
    std::string issuer{};
    std::string valid_from{};
    std::string valid_until{};
    std::string self_signed{};
};

struct UiCertificatesState {
    GeminiCertState gemini_cert_state = GeminiCertState::NotGemini;
    std::string gemini_cert_host;
    std::string gemini_cert_summary;

    bool show_certificates_panel = false;
    Rect certificates_panel_rect;
    std::vector<CertRow> cert_rows;
    std::string selected_cert;  ///< A site key.
    std::string cert_notice;
    bool cert_no_save = false;
};

enum class IdentitySection : std::uint8_t { Gemini, Nostr };

/// A Gemini client certificate.
struct IdentityRow {
    std::string fingerprint{};
    std::string name{};
    std::string created{};
    std::vector<std::string> scopes{};
    std::string active_scope{};  ///< The one through which it applies to the focused page.
    bool this_page = false;
    bool saved = false;
};

struct UiIdentitiesState {
    bool show_identities_panel = false;
    Rect identities_panel_rect;
    IdentitySection identity_tab = IdentitySection::Gemini;
    std::string identity_notice;
    bool identity_no_save = false;

    std::vector<IdentityRow> gemini_identities;
    std::string selected_identity;  ///< A fingerprint.
    std::string gemini_page;        ///< The focused page, if it is a Gemini page.
    std::string gemini_page_scope;
    std::string gemini_site;
    std::string page_identity;  ///< The name of the identity in use there.
    int identity_request = 0;   ///< The status with which the page asked for a certificate, if it did.
    std::string identity_request_server;
};

/// Accounts are named by their public keys.
struct UiNostrAccountsState {
    std::vector<NostrLocalIdentity> nostr_accounts;
    std::string active_account;
    std::string selected_account;
    std::string page_author;
    bool can_sign = false;
    std::vector<std::string> keys_with_secret;
    std::vector<std::string> keys_without_password;
    std::vector<std::string> unlocked_keys;
    std::string backup_key;  ///< The selected account's, encrypted.

    bool posting = false;
    std::uint64_t post_count = 0;
    std::string post_status;
    std::string posted_note;
    std::vector<NostrPublishResult> post_relays;
    bool publishing_inbox = false;
    std::string inbox_status;
};

struct UiReplyState {
    bool show_reply_editor = false;
    Rect reply_editor_rect;
    std::uint64_t reply_serial = 0;        ///< Changes when the editor is to start anew from `reply_draft`.
    std::uint64_t reply_clear_serial = 0;  ///< Changes when it is to be emptied.
    std::string reply_draft;

    std::string reply_target_id;
    std::string reply_recipient;
    std::string reply_excerpt;
    bool reply_nostr = false;
    bool reply_direct = false;  ///< A private message rather than a reply.
    std::string reply_account;  ///< The label of the account that signs.
    std::string reply_error;    ///< Why it cannot be sent.
    bool reply_sending = false;
    std::string reply_result;
};

}  // namespace quorvel
