#pragma once

#include <string>

// A Gemini server is named by its site key, "host:port".

namespace quorvel {
struct UiState;
}

namespace quorvel::app {

struct App;
struct FetchJob;

/// Opens the panel on a site; on the focused page's for an empty key.
void show_certificates(App& app, const std::string& key);

/// Trusts the changed certificate of a site, or keeps to the old one.
void accept_gemini_cert(App& app, const std::string& key);
void reject_gemini_cert(App& app, const std::string& key);

void forget_gemini_cert(App& app, const std::string& key);

/// Remembers the certificate that a finished fetch met.
void note_gemini_peer(App& app, const FetchJob& job);

void cert_ui_state(App& app, UiState& state);

}  // namespace quorvel::app
