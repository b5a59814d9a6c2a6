/*
 * Opens a followed link in the right tile and records it in the history that the tiles share. A
 * link of the left tile opens beside its page, while one of the right tile first moves its page to
 * the left, which begins a new level. Both ways set `split_pending_href` before opening, so that
 * the page noted next takes it as its href. They also read `split_serial` beforehand, from which
 * `set_trail` learns whether opening has noted a page.
 */
#include "app/hypertext/split_links.h"

#include <optional>

#include "app/fetch/page_cache.h"
#include "app/history/nav_history.h"
#include "app/hypertext/hover_preview.h"
#include "app/hypertext/split_history.h"
#include "app/hypertext/tile_pages.h"
#include "app/navigation/link_resolution.h"
#include "app/navigation/notice_pages.h"
#include "app/navigation/open_address.h"
#include "app/navigation/open_in_tab.h"
#include "app/navigation/show_document.h"
#include "app/shell/app.h"
#include "app/shell/document_buffers.h"
#include "app/shell/status_message.h"
#include "app/views/folds.h"
#include "app/views/placement.h"
#include "app/views/scrolling.h"
#include "app/views/view_slots.h"
#include "document/links.h"
#include "services/remote_fetch_support.h"

namespace quorvel::app {
namespace {

/// The place that a link aims at in the right tile's document, if it aims at one.
std::optional<Caret> place_in_right(App& app, const LinkTarget& target)
{
    // The caret of an anchor is already resolved. A fragment is looked up in whatever the right
    // tile shows now, so this must run after the navigation.
    if (target.kind == LinkKind::Anchor)
        return target.caret;
    return target.fragment.empty() ? std::nullopt
                                   : jump_to_href(doc_of(app, view_pane(app, kSplitView)), target.fragment);
}

void open_in_right(App& app, const LinkTarget& target)
{
    const bool anchor = target.kind == LinkKind::Anchor;
    // An anchor lies in a page that is already shown, so nothing is navigated to.
    if (!anchor && !navigate_pane(app, kSplitView, target.address))
        return;
    if (const std::optional<Caret> place = place_in_right(app, target)) {
        // For an anchor the left tile has the page in both cases, since following from the right
        // has moved it there. The right tile then shows the same buffer at another place.
        set_pane_view(app, kSplitView, view_pane(app, anchor ? kMainView : kSplitView).buffer,
                      {*place, *place}, 0);
        // The unfolding takes no view, so the right tile has the focus until the block ends. Folds
        // are opened before the scrolling, which depends on what is laid out above the caret.
        const BorrowedFocus focus(app, kSplitView);
        expand_ancestors_for_node(app, place->node);
        scroll_caret_to_top(app, view_pane(app, kSplitView));
    }
}

/// The right tile's page has just moved away, and the next one will take a while.
void await_in_right(App& app, const std::string& address)
{
    if (find_cached_page(app, address) || !remote_fetch_supported(address))
        return;
    show_doc_in_pane(app, kSplitView, loading_page(address), address);
    DocBuffer& buffer = buf(app, view_pane(app, kSplitView).buffer);
    // The placeholder mark also keeps `keep_trail_true` from taking this page for the link's
    // target.
    buffer.placeholder = buffer.read_only = true;
}

/// Sets the trail to a link just followed. `serial` is that of the history before it was.
void set_trail(App& app, const std::string& href, const LinkTarget& target, std::uint64_t serial)
{
    const std::optional<Caret> place = place_in_right(app, target);
    app.split_trail = {href, tile_path(app, kMainView), {}, place ? place->node : kNoNode};
    // A link to a place in the page already shown may leave the serial as it was. It is noted even
    // though the path repeats, so that there is a position to step back from.
    if (app.split_serial == serial && (target.kind == LinkKind::Anchor || !target.fragment.empty()))
        note_page(app, kSplitView, tile_path(app, kSplitView), Repeat::Note);
    // An unchanged serial means that the current page came from an earlier link, whose node must
    // stay.
    if (SplitHistoryEntry* const page = current_split_page(app); page && app.split_serial != serial)
        page->node = app.split_trail.node;
    // A remote page may be noted only when it arrives, and needs the href then. For the other
    // kinds a leftover would go to some later, unrelated page.
    if (target.kind != LinkKind::Remote)
        app.split_pending_href.clear();
}

void follow_from_left(App& app, const std::string& href, const LinkTarget& target)
{
    app.split_pending_href = href;
    const std::uint64_t serial = app.split_serial;
    // The preview of this very link already shows its page, so it is kept rather than opened
    // again.
    if (app.preview_active && app.split_shown_href == href) {
        commit_split_preview(app);
    } else {
        revert_split_preview(app);
        open_in_right(app, target);
    }
    app.split_shown_href = href;
    set_trail(app, href, target, serial);
}

void follow_from_right(App& app, const std::string& href, const LinkTarget& target)
{
    // The link may be in a previewed page, which has to become the tile's real page before it is
    // moved and noted.
    commit_split_preview(app);
    remember_tile_places(app);
    move_page(app, kSplitView, kMainView);
    const std::string moved = tile_path(app, kMainView);
    // `Repeat::Note` begins a new level even when the left tile's last source had the same path.
    note_page(app, kMainView, moved, Repeat::Note);
    push_nav_history(app, kMainView, moved);

    // Set after the commit and the note above, so that it goes to the page about to open.
    app.split_pending_href = href;
    const std::uint64_t serial = app.split_serial;
    if (target.kind == LinkKind::Remote)
        await_in_right(app, target.address);
    open_in_right(app, target);
    set_trail(app, href, target, serial);
    app.split_shown_href.clear();
    app.hover = {};
}

}  // namespace

bool follow_link_split(App& app, int view, const std::string& link)
{
    if (!follows_split_history(app, view))
        return false;
    const std::string href = link;  // Outlives the page that holds the link.
    const LinkTarget target = resolve_link(app, view, href);
    if (target.kind == LinkKind::None || target.kind == LinkKind::External)
        return false;

    // Must come before anything opens: a history seeded later would take the link's target for the
    // right tile's first page.
    seed_history(app);
    (view == kMainView ? follow_from_left : follow_from_right)(app, href, target);
    focus_view(app, view);
    if (target.kind != LinkKind::Remote)
        flash_status(app, (view == kMainView ? "→ right pane: " : "Trail ← ") + href);
    return true;
}

void open_link_in_trail(App& app, int view, const std::string& href)
{
    const LinkKind kind = resolve_link(app, view, href).kind;
    if (kind == LinkKind::External)
        open_link_in_tab(app, view, href);
    // If the tile already follows the shared history, the last condition does all the work, and
    // the rest only runs when it has refused.
    if (kind == LinkKind::None || kind == LinkKind::External || follow_link_split(app, view, href))
        return;
    // The link's page has to be on the left before the mode is entered, as `enter_tile_trail`
    // compares the history with what the tiles show.
    if (view != kMainView)
        carry_page(app, view, kMainView);
    enter_tile_trail(app);
    follow_link_split(app, kMainView, href);
}

}  // namespace quorvel::app
