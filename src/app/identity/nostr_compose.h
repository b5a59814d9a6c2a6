#pragma once

#include <string>

#include "hypertext/agents.h"

namespace quorvel {
struct UiState;
}

namespace quorvel::app {

struct App;

/// Reports the posts that have been sent. Called every frame.
void update_nostr_post(App& app);

/// Whether the reply box sends over Nostr.
bool reply_is_nostr(const App& app);

void send_reply(App& app);
void reply_ui_state(App& app, UiState& state);

/// The key to which private messages to an author go; empty when they cannot be sent.
std::string agent_nostr_dm_key(const Agent& agent);

void open_direct_message(App& app, const Agent& agent);

}  // namespace quorvel::app
