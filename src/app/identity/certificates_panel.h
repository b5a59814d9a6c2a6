#pragma once

#include <string>
#include <string_view>

#include "app/identity/certificates_panel_state.h"

// A Gemini server is named by its site key: its host in lower case, ":" and its port.

namespace quorvel {
struct UiState;
}

namespace quorvel::app {

struct App;
struct FetchJob;

std::string gemini_cert_key(std::string_view host, int port);

/// What this run knows of the server of the page in a view; null for none. Valid until `sites` changes.
const GeminiSiteCert* pane_gemini_cert(App& app, int view);

/// Opens the panel on a site; on the focused page's for an empty key.
void show_certificates(App& app, const std::string& key);

/// Trusts the changed certificate of a site and fetches its page again, or keeps to the old one.
void accept_gemini_cert(App& app, const std::string& key);
void reject_gemini_cert(App& app, const std::string& key);

/// Drops the pin of a site, so that its next visit trusts whatever it presents.
void forget_gemini_cert(App& app, const std::string& key);

/// Remembers the certificate that a finished fetch met, and opens the panel when a change stopped a page.
void note_gemini_peer(App& app, const FetchJob& job);

/// The address bar's certificate mark, and the panel's rows while it is open; reads no file.
void cert_ui_state(App& app, UiState& state);

}  // namespace quorvel::app
