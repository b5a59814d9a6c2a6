#pragma once

#include <string>

#include "app/shell/ids.h"

namespace quorvel::app {

struct App;

/// Opens a link of the view's page in a new tab, and answers its buffer, if one was made. With `history` the
/// tab continues the view's history; with `defer` a fetch waits until the tab is shown.
BufferId open_link_in_tab(App& app, int view, const std::string& href, bool history = true,
                          bool defer = false);

/// Hands a link to the system, and says in the status line what became of it.
void open_link_externally(App& app, const std::string& href);

/// Opens an address chosen in a panel: in the focused view, or in a tab while `open_in_new_tab` is set.
void open_address(App& app, const std::string& address);

void open_image_in_tab(App& app, int view, const std::string& address);

/// Shows the source of the inclusion at the caret in the other tile.
void open_transclude_in_other_pane(App& app);

/// Records the first visit of a tab that was opened from another page, once its own page is there.
void finish_new_tab_history(App& app, BufferId buffer);

/// Brings the history of a tab up to date when its page arrives while no view shows it.
void note_background_navigation(App& app, BufferId buffer, const std::string& address, bool record);

}  // namespace quorvel::app
