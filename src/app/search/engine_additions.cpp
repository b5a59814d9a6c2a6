#include "app/search/engine_additions.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "app/search/search_bar.h"
#include "app/shell/app.h"
#include "app/shell/status_message.h"
#include "services/search/user_engine_file.h"

namespace quorvel::app {
namespace {

constexpr int kLastIdSuffix = 99;

/// Whether `added` is an engine already in the list under its id, rather than another that must give way.
bool same_engine(const SearchEngine& known, const SearchEngine& added)
{
    const std::string key = added.sites.empty() ? std::string{} : added.sites.front();
    return known.url == added.url || std::ranges::find(known.sites, key) != known.sites.end();
}

/// The id itself, or the first of "ID-2" to "ID-99" that no engine has; the id itself when all are taken.
std::string free_id(const std::vector<SearchEngine>& engines, const std::string& id)
{
    for (int n = 2; n <= kLastIdSuffix; ++n) {
        std::string candidate = id + "-" + std::to_string(n);
        if (!find_engine(engines, candidate))
            return candidate;
    }
    return id;
}

void resolve_id_clash(const std::vector<SearchEngine>& engines, SearchEngine& added)
{
    for (const SearchEngine& known : engines) {
        if (known.id == added.id && !same_engine(known, added))
            added.id = free_id(engines, added.id);
    }
}

void keep_for_this_session(App& app, const SearchEngine& added)
{
    std::erase_if(app.search_engines, [&](const SearchEngine& known) { return known.id == added.id; });
    app.search_engines.push_back(added);
}

/// Saves the engine and takes in the list as the file now gives it. Answers why it lives only in memory, or
/// nothing when it is in the file.
std::string store_engine(App& app, const SearchEngine& added)
{
    std::string reason;
    if (!save_user_engine(added, &reason)) {
        keep_for_this_session(app, added);
        return reason;
    }
    app.search_engines = load_engines();
    // The file may have refused what was written, or been left unreadable by hand; the engine is still had.
    if (!find_engine(app.search_engines, added.id)) {
        keep_for_this_session(app, added);
        return "search.sexp does not give it back";
    }
    return {};
}

}  // namespace

void poll_search_engine_adds(App& app)
{
    if (!app.engine_add || !app.engine_add->done)
        return;
    const std::shared_ptr<SearchEngineAdd> finished = std::exchange(app.engine_add, nullptr);
    if (!finished->engine) {
        flash_status(app, "Cannot add the search engine: " + finished->error);
        return;
    }
    SearchEngine added = std::move(*finished->engine);
    resolve_id_clash(app.search_engines, added);
    const std::string unsaved = store_engine(app, added);

    std::erase(app.view_settings.search_off, added.id);
    update_active(app);
    app.view_settings.search_engine = added.id;
    save_view_settings(app.view_settings);

    std::string message = "Added search engine " + added.name;
    if (!unsaved.empty())
        message += " for this session (" + unsaved + ")";
    flash_status(app, message);
}

}  // namespace quorvel::app
