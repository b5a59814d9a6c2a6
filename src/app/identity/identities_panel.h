#pragma once

#include "ui/core/state/identity_state.h"

namespace quorvel {
struct UiState;
}

namespace quorvel::app {

struct App;
struct FetchJob;

/// Opens the panel on the section that fits the focused page.
void show_identities(App& app);
void show_identities(App& app, IdentitySection section);

/// Reads the Gemini identities again.
void refresh_identities(App& app);

/// Opens the panel if a finished fetch was asked for a client certificate.
void note_gemini_identity(App& app, const FetchJob& job);

/// Comes after `cert_ui_state`, to whose summary it adds.
void identity_ui_state(App& app, UiState& state);

}  // namespace quorvel::app
