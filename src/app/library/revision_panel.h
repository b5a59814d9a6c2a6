#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quorvel::app {

// The tool window that lists the revisions of the focused stored document.

struct App;
struct DocBuffer;

/// The key of the stored document that a buffer edits or shows a revision of; empty for any other buffer.
std::string_view revision_panel_key_for(const DocBuffer& buffer);

/// The revision that a buffer shows, or that its edits are based on.
std::string_view displayed_revision(const DocBuffer& buffer);

/// Lists the focused document's revisions anew. Answers its buffer, or null when the store does not know it.
DocBuffer* refresh_revision_panel(App& app);

/// The focused buffer, if the panel's rows belong to it.
DocBuffer* revision_panel_buffer(App& app);

/// Brings a revision of the buffer's document into the focused view. True when the view then shows it.
bool select_revision_in_view(App& app, const DocBuffer& buffer, const std::string& revision);

int revision_row_height(const App& app);
float revision_panel_max_scroll(App& app, int client_height);

void click_revision_panel(App& app, int x, int y);

/// True when the press opened a revision's menu.
bool right_click_revision_panel(App& app, int x, int y);

/// True when the key is one of the panel's.
bool revision_panel_key(App& app, std::uint32_t keycode);

void draw_revision_panel(App& app);

/// Carries out "select" or "compare" for the revision that was right-clicked.
void revision_compare_action(App& app, std::string_view action);

}  // namespace quorvel::app
