#pragma once

#include <string>
#include <vector>

#include "document/node.h"
#include "services/common/service_bar.h"

namespace quorvel::app {

struct App;
struct Pane;

/// Whether the view hides page chrome, by its own choice or by default.
bool pane_reader(const App& app, const Pane& pane);
void set_reader(App& app, Pane& pane, bool on);
/// Narrows the focused view to one section, or widens it again.
void toggle_section_focus_mode(App& app);

/// The selected text, without the hidden forms of stretches.
std::string copied_text(App& app, Pane& pane);
/// The blocks that a search of the view leaves out.
std::vector<NodeId> find_skips(App& app, Pane& pane);

/// The address whose service bar a page shows: that of the site, for a search.
std::string service_address(App& app, const std::string& address);
/// The bar above the view's page, or null.
ServiceBar* pane_service_bar(App& app, Pane& pane);

}  // namespace quorvel::app
