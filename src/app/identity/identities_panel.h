#pragma once

#include <string>

#include "ui/core/state/identity_state.h"

namespace quorvel {
struct GeminiIdentity;
struct UiState;
}  // namespace quorvel

namespace quorvel::app {

struct App;
struct FetchJob;

/// Opens the panel on the section that fits the focused page.
void show_identities(App& app);
void show_identities(App& app, IdentitySection section);

/// Reads the Gemini identities again; a store that cannot be read leaves its reason for the panel.
void refresh_identities(App& app);

/// The common ending of a Gemini identity command: a failure shows `what` and the reason in the status
/// line, and the list is read again in any case. Answers `ok`.
bool report(App& app, bool ok, const std::string& error, const std::string& what);

/// The identity that the page of a live view goes out with, or null. Valid until the list is read again.
const GeminiIdentity* pane_gemini_identity(App& app, int view);

/// Opens the panel if a finished fetch was asked for a client certificate.
void note_gemini_identity(App& app, const FetchJob& job);

/// Comes after `cert_ui_state`, to whose summary it adds.
void identity_ui_state(App& app, UiState& state);

}  // namespace quorvel::app
