/*
 * Works out which links of a view lead to visited pages, to pages open in other tabs and to the
 * audio now loaded. Each update first compares what its marks were found for with the present
 * state and returns early if nothing differs. Otherwise it walks the laid-out glyphs, resolves
 * their links through `target_of` and compares the pages they name. Resolved targets are kept in
 * the pane until its path changes, and verdicts on visits until the visits, the buffer or the path
 * change, so a new layout alone repeats little of that work.
 */
#include "app/navigation/link_marks.h"

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "app/hypertext/view_address.h"
#include "app/navigation/link_resolution.h"
#include "app/shell/app.h"
#include "app/shell/document_buffers.h"
#include "app/views/placement.h"
#include "app/views/view_slots.h"
#include "foundation/paths.h"
#include "foundation/string_map.h"
#include "foundation/user_dirs.h"
#include "hypertext/page_address.h"
#include "layout/glyph_index.h"
#include "store/database.h"

namespace quorvel::app {
namespace {

std::string page_of(std::string_view address)
{
    return page_address(parse_locator(address).page);
}

/// Where a link leads; of kind `None` for one that stays in the page.
const LinkTarget& target_of(App& app, int view, const std::string& href)
{
    Pane& pane = view_pane(app, view);
    ResolvedLinks& known = pane.resolved_links;
    // Relative links mean something else under another path, so all earlier answers go. References
    // returned before this are then no longer valid.
    if (const std::string& base = path_of(app, pane); known.base != base)
        known = {base, {}};
    // The new entry starts with kind `None` and keeps it for a link that begins with "#" or
    // resolves to an anchor, so the map remembers those answers too.
    const auto [entry, fresh] = known.by_href.try_emplace(href);
    if (fresh && !href.starts_with('#'))
        if (LinkTarget target = resolve_link(app, view, href); target.kind != LinkKind::Anchor)
            entry->second = std::move(target);
    return entry->second;
}

/// The address written in the span of a link's glyph, or null.
std::optional<std::string_view> written_href(const Document& doc, const PositionedGlyph& glyph)
{
    const NodeView node = doc.get(glyph.node);
    if (glyph.span >= node.spans.size())
        return std::nullopt;
    return node.spans[glyph.span].href().view();
}

bool link_visited(App& app, int view, const std::string& href)
{
    const std::string page = page_of(target_of(app, view, href).address);
    if (page.empty())
        return false;
    // A page whose address holds a "#" counts as visited under its full text or under the part
    // before the first "#". Without one, both are the same and the second database query is
    // skipped.
    const std::string base = page.substr(0, page.find('#'));
    const auto names_page = [&](const std::string& visited) {
        const std::string visited_page = parse_locator(visited).page;
        return visited_page == page || visited_page == base;
    };
    // The visits of this session are tried first, so the database is asked only when they hold no
    // match.
    return std::ranges::any_of(app.session_visits, names_page) || database()->page_visited(page) ||
           (base != page && database()->page_visited(base));
}

bool glyph_visited(App& app, int view, const PositionedGlyph& glyph)
{
    Pane& pane = view_pane(app, view);
    const std::vector<std::string>& found_in_text = pane.layout.links;
    // `glyph.link` counts from 1: a value of 1 picks `found_in_text[0]`. For 0, or a number past
    // the end, the address comes from the glyph's span.
    const std::optional<std::string_view> href = glyph.link != 0 && glyph.link <= found_in_text.size()
                                                     ? found_in_text[glyph.link - 1]
                                                     : written_href(doc_of(app, pane), glyph);
    if (!href)
        return false;
    // Looked up by the view, so that a link already judged, as most are, makes no string.
    StringMap<bool>& judged = pane.visited_links.by_target;
    auto found = judged.find(*href);
    if (found == judged.end()) {
        // The entry goes in before the verdict is known, so that its own key can serve as the
        // string that `link_visited` needs.
        found = judged.emplace(std::string(*href), false).first;
        found->second = link_visited(app, view, found->first);
    }
    return found->second;
}

/// Starts the marks afresh if the layout or the key has changed. True when there is then anything to find.
bool restart(LinkMarks& marks, const Pane& pane, const std::string& key)
{
    // An unchanged state returns false with the links kept. An empty key also returns false, but
    // only after the old links are cleared and the marks made valid, so callers fill the list just
    // when this is true.
    if (marks.valid && marks.layout == pane.layout.generation && marks.key == key)
        return false;
    marks = {pane.layout.generation, key, true, {}};
    return !key.empty();
}

/// The laid-out links of a view whose targets pass a test.
std::vector<LinkKey> links_where(App& app, int view, auto test)
{
    Pane& pane = view_pane(app, view);
    std::set<std::pair<NodeId, std::uint32_t>> seen;
    std::vector<LinkKey> links;
    for (const PositionedGlyph& glyph : pane.layout.glyphs) {
        // A link has a glyph for each of its characters, so node and span together let it through
        // once.
        if (glyph.kind != InlineKind::Link || !seen.emplace(glyph.node, glyph.span).second)
            continue;
        if (const std::optional<std::string_view> href = written_href(doc_of(app, pane), glyph);
            href && test(target_of(app, view, std::string(*href))))
            links.push_back({glyph.node, glyph.span});
    }
    return links;
}

/// The player knows its files by their paths.
std::string media_source_of(std::string_view address)
{
    const std::string page = parse_locator(address).page;
    if (page.starts_with("file:"))
        return file_url_path(page);
    return page.starts_with(kDataScheme) ? data_address_path(page) : page;
}

}  // namespace

void update_visited_links(App& app, int view)
{
    Pane& pane = view_pane(app, view);
    VisitedMarks& marks = pane.visited_links;
    const std::vector<PositionedGlyph>& glyphs = pane.layout.glyphs;
    // This and the test of `base` below must run before the fields are overwritten with the
    // present state.
    const bool same_visits = marks.visit_generation == app.visit_generation && marks.buffer == pane.buffer;
    if (marks.valid && same_visits && marks.layout == pane.layout.generation &&
        marks.glyph_count == glyphs.size())
        return;
    // A new layout alone keeps the verdicts, since moving glyphs about changes no visit.
    if (!same_visits || marks.base != path_of(app, pane))
        marks.by_target.clear();
    marks.buffer = pane.buffer;
    marks.base = path_of(app, pane);
    marks.layout = pane.layout.generation;
    marks.visit_generation = app.visit_generation;
    marks.glyph_count = glyphs.size();
    marks.valid = true;

    // Flags end after the last visited glyph, so a page whose links are all new to the reader makes none.
    std::vector<std::uint8_t> flags;
    const PositionedGlyph* previous = nullptr;
    bool visited = false;
    for (const GlyphRun& run : link_runs_of(pane.layout)) {
        for (std::size_t i = run.first; i < run.end; ++i) {
            const PositionedGlyph& glyph = glyphs[i];
            if (glyph.node == kNoNode)
                continue;
            // Neighbouring glyphs of one link share a verdict, so the lookup runs only where node,
            // span or link number changes.
            if (!previous || previous->node != glyph.node || previous->span != glyph.span ||
                previous->link != glyph.link)
                visited = glyph_visited(app, view, glyph);
            previous = &glyph;
            if (visited) {
                // With glyphs 4 and 5 visited out of 100, the flags end up 6 long and only the
                // last two are 1. Readers must take a missing flag as not visited.
                flags.resize(std::max(flags.size(), i + 1));
                flags[i] = 1;
            }
        }
    }
    // The generation stays put when a recalculation yields the same flags, so that whatever
    // follows it has nothing to redo.
    if (flags != marks.glyphs) {
        marks.glyphs = std::move(flags);
        ++marks.generation;
    }
}

void update_open_tab_links(App& app, int view)
{
    Pane& pane = view_pane(app, view);
    std::vector<const DocBuffer*> others;
    std::string key;
    for (const BufferId tab : app.tabs) {
        if (const DocBuffer* buffer = find_buf(app, tab);
            buffer && tab != pane.buffer && !buffer->path.empty()) {
            others.push_back(buffer);
            // The key is cheap to build on each call; the paths are parsed into pages only once it
            // or the layout has changed. Reordering the tabs changes it as well.
            key += buffer->path + '\n';
        }
    }
    if (!restart(pane.open_tab_links, pane, key))
        return;

    std::set<std::string> open_pages;
    for (const DocBuffer* const buffer : others)
        open_pages.insert(page_of(buffer->path));
    // Another tab may show the same page as this one, and links back to the page itself are not to
    // be marked.
    open_pages.erase(page_of(pane_address(app, pane)));
    pane.open_tab_links.links = links_where(app, view, [&](const LinkTarget& target) {
        return target.kind != LinkKind::External && open_pages.contains(page_of(target.address));
    });
}

void update_playing_links(App& app, int view)
{
    Pane& pane = view_pane(app, view);
    const std::string source = app.audio.state == AudioState::Idle ? "" : app.audio.address;
    // Idle audio gives an empty key, which clears the marks and skips the search, so `source` is
    // not empty when links are compared with it.
    if (restart(pane.playing_links, pane, source))
        pane.playing_links.links = links_where(
            app, view, [&](const LinkTarget& target) { return media_source_of(target.address) == source; });
}

}  // namespace quorvel::app
