/*
 * Carries out reloads, links within a page and the activation of whatever is at the caret. The
 * first two start from the locator of the pane's address, change only the part that differs and
 * open the result, so the rest of the place is kept.
 */
#include "app/navigation/follow_link.h"

#include <utility>

#include "app/fetch/fetch_jobs.h"
#include "app/fetch/page_cache.h"
#include "app/hypertext/pane_locator.h"
#include "app/hypertext/view_address.h"
#include "app/input/link_click.h"
#include "app/navigation/open_address.h"
#include "app/shell/app.h"
#include "app/shell/document_buffers.h"
#include "app/views/folds.h"
#include "app/views/placement.h"
#include "app/views/view_slots.h"
#include "hypertext/resolve_locator.h"
#include "layout/caret_geometry.h"

namespace quorvel::app {

void refetch_page(App& app, int view)
{
    Pane& pane = view_pane(app, view);
    Locator locator = parse_locator(pane_address(app, pane));
    locator.page = pane_page(app, pane);
    // This must come before opening, or the page could be served from the cache again.
    forget_cached_page(app, locator.page);
    open_at(app, view, std::move(locator), false);
    // The visit is marked as a reload only if opening has left a fetch for the view.
    if (pane_fetch(app, view))
        view_nav(app, view).visit.kind = VisitKind::Reload;
}

bool navigate_anchor_link(App& app, int view, const std::string& href, NavLink link)
{
    if (!href.starts_with('#'))
        return false;
    Pane& pane = view_pane(app, view);
    Locator locator = parse_locator(pane_address(app, pane));
    if (href == "#" && !locator.page.empty())
        return navigate_pane(app, view, locator.page + href, true, std::move(link));
    // The word "page" is only a placeholder that gives the fragment a page to follow, so that it
    // parses as a locator; just the point is taken from it.
    locator.point = parse_locator("page" + href).point;
    if (!locator.point || locator.page.empty())
        return false;
    // If the point can't be found inside the part of the page that the pane is cut down to, the
    // cuts are dropped so that the link can lead outside it. Without a cut there is nothing to
    // test.
    if (const NodeId cut = pane_cut(app, pane);
        cut != kNoNode && !resolve_one(doc_of(app, pane), cut, *locator.point, &pane.anchors, &pane.lines))
        locator.cuts.clear();
    return navigate_pane(app, view, format_locator(locator), true, std::move(link));
}

void activate_at_caret(App& app)
{
    if (toggle_stretch_at_caret(app))
        return;
    Pane& pane = focused_pane(app);
    // The link is found by a hit test at the caret's screen position, so both calls must be given
    // the same `scroll_y`.
    const CaretScreenPos caret = caret_screen_pos(pane.layout, pane.sel.active, pane.scroll_y, 0);
    if (!caret.valid)
        return;
    if (const auto link = hit_test_link_ex(doc_of(app, pane), pane.layout, caret.x, caret.y, pane.scroll_y))
        follow_link(app, *link);
}

}  // namespace quorvel::app
