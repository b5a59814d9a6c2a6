/*
 * Runs the search bar and the set of engines behind it. `init_search` loads the full list;
 * `update_active` derives from it and the view settings the engines that are on and the tiles for
 * the chrome. Whatever changes the engines or the on and off lists has to call `update_active`
 * afterwards, or the derived lists go stale. `run_search` turns a query into an address with the
 * engine that `search_engine_id` picks and navigates there, while `search_from_location` only
 * answers the address.
 */
#include "app/search/search_bar.h"

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <utility>

#include "app/navigation/open_address.h"
#include "app/prompts/prompt.h"
#include "app/shell/app.h"
#include "app/shell/status_message.h"
#include "services/search/search_ref.h"
#include "services/search/user_engine_file.h"
#include "ui/ui.h"

namespace quorvel::app {
namespace {

// The pointer leads into `active_engines`, so it must not be kept across `update_active`, which
// replaces that list.
const SearchEngine* active_engine(const App& app, const std::string& id)
{
    return find_engine(app.active_engines, id);
}

void save_settings(const App& app)
{
    // A failed save keeps the change in memory, and the view settings say so themselves.
    save_view_settings(app.view_settings);
}

void reveal_search_bar(App& app)
{
    // The layout is redone only if the bar was hidden; revealing it again just moves the focus.
    if (!app.search_bar_shown)
        app.relayout = true;
    app.search_bar_shown = true;
    leave_prompt(app);
    app.ui->focus_search();
}

}  // namespace

void update_active(App& app)
{
    const ViewSettings& settings = app.view_settings;
    app.active_engines = engines_on(app.search_engines, settings.search_on, settings.search_off);
    ++app.engines_generation;
    // The chrome lists every engine on every frame, so the list is made here, once for each change.
    app.engine_tiles.clear();
    app.engine_tiles.reserve(app.search_engines.size());
    for (const SearchEngine& engine : app.search_engines)
        app.engine_tiles.push_back({.id = engine.id,
                                    .name = engine.name,
                                    .keyword = engine.keyword,
                                    .badge = engine.badge,
                                    .color = engine_color(engine),
                                    .enabled = engine_on(engine, settings.search_on, settings.search_off),
                                    .note = engine.note});
}

void init_search(App& app)
{
    app.search_engines = load_engines();
    // This comes before the log line, because `search_engine_id` picks from `active_engines`
    // unless that is empty.
    update_active(app);
    std::cerr << "search: " << app.search_engines.size() << " engines, " << app.active_engines.size()
              << " on, in use " << search_engine_id(app) << '\n';
}

std::string search_engine_id(const App& app)
{
    const std::vector<SearchEngine>& candidates =
        app.active_engines.empty() ? app.search_engines : app.active_engines;
    if (candidates.empty())
        return {};
    // A setting that names an engine switched off or gone is left as it is and the first candidate
    // stands in, so the choice counts again once the engine is back.
    const SearchEngine* chosen = find_engine(candidates, app.view_settings.search_engine);
    return (chosen ? *chosen : candidates.front()).id;
}

void show_search_bar(App& app)
{
    reveal_search_bar(app);
}

void toggle_search_bar(App& app)
{
    app.search_bar_shown = !app.search_bar_shown;
    if (app.search_bar_shown)
        app.ui->focus_search();
    else
        app.ui->release_input_capture();
    app.relayout = true;
}

void run_search(App& app, const std::string& query)
{
    std::string ref = search_ref(search_engine_id(app), query);
    // Returning here leaves the input capture alone, so the query can still be typed.
    if (ref.empty()) {
        flash_status(app, "Type something to search for");
        return;
    }
    app.ui->release_input_capture();
    navigate_to_url(app, std::move(ref), true, NavLink{});
}

void select_search_engine(App& app, const std::string& id)
{
    // An id that is unknown or switched off changes nothing, not even the focus.
    const SearchEngine* engine = active_engine(app, id);
    if (!engine)
        return;
    app.view_settings.search_engine = id;
    save_settings(app);
    app.ui->focus_search();
    flash_status(app, "Search engine: " + engine->name);
}

void search_site(App& app, const std::string& id)
{
    reveal_search_bar(app);
    // An empty id keeps the engine in use, and naming that same engine skips a needless save and
    // message.
    if (!id.empty() && id != search_engine_id(app))
        select_search_engine(app, id);
}

void toggle_search_engine(App& app, const std::string& id)
{
    const SearchEngine* engine = find_engine(app.search_engines, id);
    if (!engine)
        return;
    ViewSettings& settings = app.view_settings;
    // This has to be worked out before the id is erased from both lists, since they decide whether
    // the engine is on. An engine on by default goes into `search_off` at the first toggle; at the
    // second, `now_on` equals its default and neither list names it.
    const bool now_on = !engine_on(*engine, settings.search_on, settings.search_off);
    std::erase(settings.search_on, id);
    std::erase(settings.search_off, id);
    // An engine back at its default is named in neither list, so that it follows any later default.
    if (now_on != engine->enabled)
        (now_on ? settings.search_on : settings.search_off).push_back(id);
    // The name is taken before the list of engines that are on is rebuilt.
    const std::string message =
        engine->name + (now_on ? ": in the search menu" : ": removed from the search menu");
    save_settings(app);
    update_active(app);
    flash_status(app, message);
}

std::string search_from_location(const App& app, const std::string& text)
{
    std::string ref = search_from_keyword(text, app.active_engines, search_engine_id(app));
    if (ref.empty())
        return {};
    // A location that names something on the disk is opened, whatever it looks like.
    std::error_code error;
    // With an error code the check does not throw. A status of `file_type::none` counts as not
    // existing, so the text stays a search.
    const auto status = std::filesystem::status(std::filesystem::u8path(text), error);
    return std::filesystem::exists(status) ? std::string{} : ref;
}

void add_search_engine_from(App& app, const std::string& address)
{
    if (address.empty())
        return;
    if (app.engine_add) {
        flash_status(app, "Still reading a search engine description");
        return;
    }
    flash_status(app, "Adding search engines needs a build with web support");
}

void apply_preferred_languages(const App&)
{
    // Nothing in this build sends requests that could carry them.
}

void set_preferred_languages(App& app, std::vector<std::string> codes)
{
    app.view_settings.languages = std::move(codes);
    save_settings(app);
    std::string joined;
    // The codes are read from the settings, as the argument has been moved from. Empty codes add
    // no separator: "de", "" and "fr" give "de, fr", and a list of empty codes reads as the
    // default.
    for (const std::string& code : app.view_settings.languages) {
        if (!joined.empty() && !code.empty())
            joined += ", ";
        joined += code;
    }
    flash_status(app, joined.empty() ? "Languages: default (en-US, en)"
                                     : "Languages: " + joined + " (reload a page to apply)");
}

}  // namespace quorvel::app
