#pragma once

#include <string>
#include <vector>

namespace quorvel::app {

struct App;

/// Loads the engines. The view settings must have been loaded.
void init_search(App& app);

/// Copies the engines that are on into `active_engines`, after the engines or the person's lists change.
void update_active(App& app);

/// The engine in use; empty when there is none at all.
std::string search_engine_id(const App& app);

void show_search_bar(App& app);
void toggle_search_bar(App& app);
void run_search(App& app, const std::string& query);
void select_search_engine(App& app, const std::string& id);

/// Puts an engine into the search menu, or takes it out.
void toggle_search_engine(App& app, const std::string& id);

/// Shows the bar, ready to search with this engine.
void search_site(App& app, const std::string& id);

/// The `search:` address that a typed location stands for; empty when it is no search.
std::string search_from_location(const App& app, const std::string& text);

/// Starts adding the engine of an OpenSearch description.
void add_search_engine_from(App& app, const std::string& address);

/// Hands the preferred languages to whatever fetches pages.
void apply_preferred_languages(const App& app);
void set_preferred_languages(App& app, std::vector<std::string> codes);

}  // namespace quorvel::app
