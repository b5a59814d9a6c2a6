/*
 * Builds the addresses that name what a view shows: a locator of its page, of one block or of its
 * selection, and a web address for it. They start from `pane_page`, and an empty result means that
 * there is none of that kind. A bookmark takes the view's address, replaces its point with one
 * made from the selection, and quotes the text there.
 */
#include "app/hypertext/view_address.h"

#include <algorithm>

#include "app/discovery/page_info.h"
#include "app/hypertext/pane_locator.h"
#include "app/shell/app.h"
#include "app/shell/document_buffers.h"
#include "app/views/view_slots.h"
#include "document/outline.h"
#include "document/text_queries.h"
#include "document/tree_walk.h"
#include "editing/selecting.h"
#include "foundation/civil_time.h"
#include "foundation/paths.h"
#include "foundation/text.h"
#include "foundation/utf8.h"
#include "hypertext/block_selectors.h"
#include "hypertext/page_address.h"
#include "hypertext/selector_resolution.h"
#include "hypertext/text_quote.h"
#include "hypertext/text_selector.h"
#include "import/format_choice.h"
#include "services/address_mapping.h"
#include "services/search/search_ref.h"

namespace quorvel::app {
namespace {

// These limits are in bytes, so text outside ASCII is cut after fewer characters. The last holds
// for each side of a caret.
constexpr std::size_t kTitleBytes = 80;
constexpr std::size_t kQuoteBytes = 160;
constexpr std::size_t kContextBytes = 60;

std::string one_line(std::string_view text, std::size_t max_bytes)
{
    // Whitespace is collapsed first, so that line breaks and indents do not use up the limit.
    return elide_bytes(collapse_whitespace(text), max_bytes);
}

/// Line numbers where the page is made of lines, and otherwise a quote.
Selector point_of_selection(App& app, Pane& pane, std::string_view page)
{
    const Document& doc = doc_of(app, pane);
    if (path_holds_lines(page, doc)) {
        const auto [first, last] = std::minmax(
            {line_number(doc, pane.sel.anchor, &pane.lines), line_number(doc, pane.sel.active, &pane.lines)});
        // Zero stands for an end without a line number. As the smaller value it shows up here
        // whichever end it came from, and the text selector is used instead.
        if (first != 0)
            return line_selector(first, last);
    }
    return text_selector(doc, pane_cut(app, pane), pane.sel);
}

std::string quote_of(const Document& doc, LineIndex& index, const Selection& selection, const Selector& point)
{
    if (!selection.empty())
        return one_line(selected_text(doc, selection), kQuoteBytes);
    // A bare caret has no text of its own, so its whole line is quoted, or else the text on both
    // sides of it with a mark between.
    if (point.kind == SelectorKind::Line) {
        const std::optional<Selection> lines = resolve_line(doc, kNoNode, point, &index);
        return lines ? one_line(selected_text(doc, *lines), kQuoteBytes) : std::string();
    }
    const std::optional<TextQuote> around = parse_text_quote(point.value);
    return around ? one_line(around->prefix, kContextBytes) + " ‸ " + one_line(around->suffix, kContextBytes)
                  : "";
}

}  // namespace

std::string pane_address(App& app, Pane& pane)
{
    std::string page = page_address(pane_page(app, pane));
    // The locator was set for the buffer it names; once the pane shows another, its cuts and point
    // would not fit the page.
    if (page.empty() || pane.locator_buf != pane.buffer)
        return page;
    return format_locator({std::move(page), pane.locator.cuts, pane.locator.point});
}

std::string block_address(App& app, Pane& pane, NodeId node)
{
    return format_locator(
        {page_address(pane_page(app, pane)), {node_selector(doc_of(app, pane), node, &pane.anchors)}});
}

std::string pane_web_url(App& app, Pane& pane)
{
    const std::string page = pane_page(app, pane);
    if (!is_search_ref(page))
        return page_web_url(page);
    // A search reference has no web address itself, so the configured engines turn it into its
    // target, which may in turn need mapping to one.
    const std::string target = search_target(page, app.search_engines);
    return is_web_url(target) ? target : page_web_url(target);
}

std::string pane_browser_url(App& app, Pane& pane)
{
    if (std::string web = pane_web_url(app, pane); !web.empty())
        return web;
    // Falls back on the page's own address, if that is already one for the web.
    const std::string page = pane_page(app, pane);
    return is_web_url(page) ? page : std::string();
}

Bookmark bookmark_for_view(App& app, Pane& pane, bool with_point)
{
    Bookmark bookmark;
    // `focused_canonical` speaks only for the focused pane, so any other pane uses its own
    // address.
    const std::string canonical = &pane == &focused_pane(app) ? focused_canonical(app) : "";
    bookmark.address = canonical.empty() ? pane_address(app, pane) : canonical;
    bookmark.at = format_local_time(unix_now(), "%Y-%m-%d");
    // Without a selection, or a wish for the caret's place, the bookmark names the page alone and
    // has no title or quote.
    if (bookmark.address.empty() || (pane.sel.empty() && !with_point))
        return bookmark;

    const Document& doc = doc_of(app, pane);
    const NodeId heading = first_heading_child(doc, enclosing_section(doc, pane.sel.active.node));
    bookmark.title = one_line(plain_text(doc, heading), kTitleBytes);

    // Only the point is replaced, so the cuts in the address are kept.
    Locator locator = parse_locator(bookmark.address);
    locator.point = point_of_selection(app, pane, locator.page);
    bookmark.address = format_locator(locator);
    // Uses the same point as the address, so that the quote matches where the bookmark leads.
    bookmark.quote = quote_of(doc, pane.lines, pane.sel, *locator.point);
    return bookmark;
}

}  // namespace quorvel::app
