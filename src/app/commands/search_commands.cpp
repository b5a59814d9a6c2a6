/*
 * Hands search and site navigation commands to the functions that carry them out. The argument is
 * passed on as it came, except for the preferred languages, which are parsed into a list first. A
 * known command returns true whatever came of it; false means only that it belongs to another
 * family.
 */
#include "app/commands/command_families.h"
#include "app/discovery/page_panel_window.h"
#include "app/discovery/sitemap_window.h"
#include "app/navigation/open_in_tab.h"
#include "app/search/search_bar.h"
#include "services/discovery/languages.h"

namespace quorvel::app {

bool run_search_command(App& app, UiCommand command, const std::string& argument)
{
    using enum UiCommand;
    switch (command) {
    case ToggleSearchBar: toggle_search_bar(app); break;
    case ShowSearchBar: show_search_bar(app); break;
    case RunSearch: run_search(app, argument); break;
    case SelectSearchEngine: select_search_engine(app, argument); break;
    case ToggleSearchEngine: toggle_search_engine(app, argument); break;
    case AddSearchEngineFrom: add_search_engine_from(app, argument); break;
    case SetPreferredLanguages: set_preferred_languages(app, parse_language_list(argument)); break;
    case SearchSite: search_site(app, argument); break;
    case PageNavigation: toggle_page_panel(app); break;
    // The step is signed: -1 goes one page back, 1 one page forward.
    case PreviousPageInSite: sitemap_step(app, -1); break;
    case NextPageInSite: sitemap_step(app, 1); break;
    case OpenIncludeToOtherPane: open_transclude_in_other_pane(app); break;
    default: return false;
    }
    return true;
}

}  // namespace quorvel::app
