/*
 * Fills the parts of the frame's state that concern the address bar and the search bar: the
 * focused page's address and icon, its other addresses, languages and feeds, the completion
 * candidates, and the engines that fit its site. Costly answers are kept in the chrome caches of
 * the `App`, each beside the key it was made for, and are made again when that key changes. The
 * identity is filled first, because its address is part of the key for the page's other forms.
 */
#include <algorithm>
#include <ranges>

#include "app/chrome_state/address_icons.h"
#include "app/chrome_state/state_areas.h"
#include "app/discovery/page_info.h"
#include "app/gallery/gallery_view.h"
#include "app/history/back_forward.h"
#include "app/hypertext/pane_locator.h"
#include "app/hypertext/view_address.h"
#include "app/navigation/address_completion.h"
#include "app/search/search_bar.h"
#include "app/shell/document_buffers.h"
#include "app/shell/tabs_and_titles.h"
#include "app/views/view_modes.h"
#include "app/views/view_slots.h"
#include "foundation/files.h"
#include "foundation/site_address.h"
#include "foundation/text.h"
#include "foundation/utf8.h"
#include "services/address_mapping.h"
#include "services/discovery/languages.h"
#include "services/reference/archive_addresses.h"
#include "services/search/search_ref.h"
#include "store/snapshot_refs.h"
#include "ui/core/scheme_icons.h"

namespace quorvel::app {
namespace {

constexpr std::size_t kRecentAddresses = 25;
constexpr std::size_t kMaxLanguageNameChars = 40;

/// The first picture of an imported book.
SDL_Texture* book_cover(ImageCache& images, const DocBuffer& buffer)
{
    const std::string& file = content_file(buffer);
    if (!contains(file, "/epub-import/"))
        return nullptr;
    for (const NodeView node : buffer.doc.nodes) {
        // The first image with a source decides, even while its texture is not ready, so a later
        // picture never stands in for the cover.
        if (node.kind == NodeKind::Image && !node.src().empty())
            return icon_texture(images.thumb(std::string(node.src()), parent_dir(file), kIconThumbSize));
    }
    return nullptr;
}

/// Asks the file system only when the address has changed.
bool names_folder(ChromeCaches& caches, const std::string& address)
{
    // The answer is kept with the address, so the same address is not looked up again in the next
    // frame. Text with "://" in it never reaches the file system.
    if (caches.folder_address != address) {
        caches.folder_address = address;
        caches.is_folder = !contains(address, "://") && directory_exists(address);
    }
    return caches.is_folder;
}

void fill_identity(App& app, Pane& pane, const DocBuffer& buffer, UiAddressState& state)
{
    state.focused_address = buffer.path.empty() && !buffer.new_tab ? "untitled" : pane_address(app, pane);
    const std::string page = parse_locator(state.focused_address).page;
    if (!buffer.read_only && !buffer.observation.snapshot_id.empty())
        state.snapshot_address = snapshot_ref_string(buffer.observation.snapshot_id, page);

    state.site_icon = address_icon(app, page);
    // The address's own icon is tried first, then a book's cover. A named icon is chosen only if
    // both are null, so a texture and a name are not set together here.
    if (!state.site_icon)
        state.site_icon = book_cover(app.images, buffer);
    if (!state.site_icon)
        state.site_icon_name = pseudo_favicon(page, names_folder(app.chrome_caches, page));
}

PageForms other_forms(App& app, Pane& pane, const DocBuffer& buffer)
{
    PageForms forms;
    const std::string& own = buffer.doc.meta.native_url;
    forms.alternate_view = own.empty() ? alternate_view_url(buffer.path) : own;
    // This holds only for an alternate derived from the path, and only if no native address can be
    // derived from that same path.
    forms.native_view = own.empty() && !forms.alternate_view.empty() && native_url_for(buffer.path).empty();
    forms.web_page = pane_web_url(app, pane);
    forms.browser = pane_browser_url(app, pane);
    forms.up = page_up_url(app);

    // A path that is itself an archived copy offers the address it was taken from; any other path
    // offers a look-up in the archive.
    const auto archived = wayback_ref_from_snapshot_url(buffer.path);
    forms.archived_view = archived.has_value();
    forms.archive = archived ? archived->url : wayback_lookup_ref(buffer.path);
    return forms;
}

/// The forms follow from the page's addresses and, for a search, from the engines; but for a picture of a
/// gallery, whose place is the pane's. So they are made again only when those change.
const PageForms& page_forms(App& app, Pane& pane, const DocBuffer& buffer, const std::string& address)
{
    PageForms& kept = app.chrome_caches.page_forms;
    if (pane_image_view(pane)) {
        // The result carries an empty `made_for`, which no key made below can equal, as each
        // contains line breaks. So the forms are made again once the pane leaves the picture.
        kept = other_forms(app, pane, buffer);
        return kept;
    }
    const std::string page = pane_page(app, pane);
    // A page that is no search keeps 0 here, so a change of the engines does not remake its forms.
    const std::uint64_t engines = is_search_ref(page) ? app.engines_generation : 0;
    std::string made_for = concat({address, "\n", page, "\n", buffer.path, "\n", buffer.doc.meta.native_url});
    if (kept.made_for != made_for || kept.engines_generation != engines) {
        // The assignment clears the stored key, so the key must be set after it.
        kept = other_forms(app, pane, buffer);
        kept.made_for = std::move(made_for);
        kept.engines_generation = engines;
    }
    return kept;
}

void fill_other_forms(App& app, Pane& pane, const DocBuffer& buffer, UiAddressState& state)
{
    const PageForms& forms = page_forms(app, pane, buffer, state.focused_address);
    state.alternate_view_address = forms.alternate_view;
    state.native_view = forms.native_view;
    state.web_page_address = forms.web_page;
    state.browser_address = forms.browser;
    state.up_address = forms.up;
    state.archived_view = forms.archived_view;
    state.archive_address = forms.archive;
}

std::string with_code(std::string name, std::string_view code)
{
    // A name that is only the code itself stands alone; otherwise the result reads like "Deutsch
    // (de)".
    return name == code ? name : concat({name, "  (", code, ")"});
}

std::vector<UiPageLanguage> page_languages(const PageInfo& info)
{
    const std::vector<PageAlternate>& versions = info.links.alternates;
    const bool lists_itself = std::ranges::count(versions, info.address, &PageAlternate::href) > 0;
    // Used only if no version links to the page's own address: the first version in the page's
    // declared language, ignoring case. If none matches, this is the end iterator, which the loop
    // below never compares as equal, so nothing is marked current.
    const auto declared = std::ranges::find_if(versions, [&](const PageAlternate& version) {
        return !info.links.lang.empty() && equals_ci(version.lang, info.links.lang);
    });

    std::vector<UiPageLanguage> languages;
    for (auto version = versions.begin(); version != versions.end(); ++version) {
        // An empty title, or one over 40 characters, gives way to the name found by the language
        // code.
        const bool named = !version->title.empty() && utf8_length(version->title) <= kMaxLanguageNameChars;
        languages.push_back(
            {.url = version->href,
             .native_name = with_code(named ? version->title : language_name(version->lang), version->lang),
             .name = with_code(language_english_name(version->lang), version->lang),
             .current = lists_itself ? version->href == info.address : version == declared});
    }
    // If every version is the current page there is no other to offer, so a lone link to itself
    // gives an empty list.
    if (std::ranges::all_of(languages, &UiPageLanguage::current))
        languages.clear();
    return languages;
}

std::string feed_label(const FeedLink& feed)
{
    return feed.title.empty() ? feed.kind + " feed" : concat({feed.title, " (", feed.kind, ")"});
}

std::vector<UrlBarSuggestion> url_candidates(const App& app)
{
    std::vector<UrlBarSuggestion> candidates;
    for (int tab = 0; const BufferId id : app.tabs) {
        if (const DocBuffer* const buffer = find_buf(app, id); buffer && !buffer->path.empty())
            candidates.push_back({.url = buffer->path,
                                  .label = buffer_tab_label(app, id),
                                  .kind = SuggestionKind::Tab,
                                  .tab = tab});
        // Skipped tabs are counted too, so the number stays the place in `app.tabs`: with an empty
        // second tab, the third still gets 2.
        ++tab;
    }
    for (const Bookmark& bookmark : app.bookmarks | std::views::reverse)
        candidates.push_back(
            {.url = bookmark.address, .label = bookmark_label(bookmark), .kind = SuggestionKind::Bookmark});
    for (const std::string& address : app.url_hist | std::views::reverse)
        candidates.push_back({.url = address, .kind = SuggestionKind::History});
    return candidates;
}

PageEngines page_engines(App& app, const Pane& pane, const std::string& path)
{
    PageEngines found{.made_for = path,
                      .engines_generation = app.engines_generation,
                      .service_bar_shown = pane.service_bar_shown};
    found.site = engine_for_address(path, app.active_engines);
    if (pane.service_bar_shown &&
        found.site == engine_for_address(service_address(app, path), app.active_engines))
        found.site.clear();
    found.site_known = !engine_for_address(path, app.search_engines).empty();
    return found;
}

/// Looked for among the engines' sites only when the page's address, its service bar or the engines change.
const PageEngines& engines_of_page(App& app, const Pane& pane, const std::string& path)
{
    PageEngines& kept = app.chrome_caches.page_engines;
    // The service bar belongs to the key, since showing or hiding it can change `site` on the same
    // page.
    if (kept.made_for != path || kept.engines_generation != app.engines_generation ||
        kept.service_bar_shown != pane.service_bar_shown)
        kept = page_engines(app, pane, path);
    return kept;
}

}  // namespace

void fill_address_state(App& app, UiAddressState& state)
{
    Pane& pane = focused_pane(app);
    const DocBuffer& buffer = buf(app, pane.buffer);
    fill_identity(app, pane, buffer, state);
    fill_other_forms(app, pane, buffer, state);

    state.can_go_back = can_nav_step(app, -1);
    state.can_go_forward = can_nav_step(app, 1);
    // Copied from the back of the visits. The `min` keeps the end within a shorter list: of 3
    // visits all 3 are copied, of 100 the last 25.
    const auto newest = app.session_visits.rbegin();
    state.recent_addresses.assign(newest, newest + std::min(app.session_visits.size(), kRecentAddresses));
    // Only the callable is stored, so the lists are walked when someone asks for them. It holds
    // `app` by reference and must not outlive it.
    state.url_candidates = [&app] { return url_candidates(app); };

    const PageInfo& info = focused_page_info(app);
    state.page_languages = page_languages(info);
    for (const FeedLink& feed : info.feeds)
        state.page_feeds.push_back({.url = feed.url, .title = feed_label(feed)});
}

void fill_search_state(App& app, UiSearchState& state)
{
    state.search_bar_shown = app.search_bar_shown;
    state.search_engine_id = search_engine_id(app);
    state.engine_add_running = app.engine_add != nullptr;
    state.search_engines = app.engine_tiles;

    const Pane& pane = focused_pane(app);
    const std::string& path = path_of(app, pane);
    const PageEngines& engines = engines_of_page(app, pane, path);
    state.site_search_engine = engines.site;
    if (const auto search = parse_search_ref(path))
        state.page_search_engine = search->engine;
    const std::vector<PageSearchLink>& offers = focused_page_info(app).links.search_links;
    // An engine that is known but switched off is enough to hold back the page's own offers.
    if (!offers.empty() && !engines.site_known) {
        for (const PageSearchLink& offer : offers)
            state.offered_search_engines.push_back(
                {.url = offer.href, .title = offer.title.empty() ? url_host(offer.href) : offer.title});
    }
}

}  // namespace quorvel::app
