#pragma once

#include <string>

#include "app/history/nav_history_record.h"
#include "hypertext/locator.h"

// Each of these answers whether something was opened or started. `record` is true for a new navigation,
// which enters the history and the visit log, and false for a step or a reload.

namespace quorvel::app {

struct App;

/// Opens an address in the focused view.
bool navigate_to_url(App& app, std::string address, bool record = true, NavLink link = {});

bool navigate_pane(App& app, int view, const std::string& address, bool record = true, NavLink link = {});

/// Opens the locator's page, then goes to the place that it names.
bool open_at(App& app, int view, Locator locator, bool record);

/// The address of the welcome page; empty when none is installed.
std::string home_page(App& app);

}  // namespace quorvel::app
