/*
 * Decides what following a link does: show an image, hand it to the split, move to a place in the
 * same document, open an address in the app, or pass it to an external opener. follow_link tries
 * these in that order and stops at the first that applies. follow_link_hit does the same unless
 * Ctrl is held; then it passes over the image and split steps and shows a place in the document in
 * the other tile.
 */
#include "app/input/link_click.h"

#include <iostream>

#include "app/gallery/collection_blocks.h"
#include "app/hypertext/split_history.h"
#include "app/hypertext/split_links.h"
#include "app/input/cursor_and_blink.h"
#include "app/input/key_press.h"
#include "app/navigation/follow_link.h"
#include "app/navigation/link_resolution.h"
#include "app/navigation/open_address.h"
#include "app/navigation/open_in_tab.h"
#include "app/shell/app.h"
#include "app/shell/document_buffers.h"
#include "app/shell/status_message.h"
#include "app/shell/tabs_and_titles.h"
#include "app/views/folds.h"
#include "app/views/placement.h"
#include "app/views/scrolling.h"
#include "app/views/view_layout.h"
#include "app/views/view_slots.h"
#include "audio/media_addresses.h"
#include "document/gallery_items.h"
#include "document/links.h"
#include "services/remote_addresses.h"

namespace quorvel::app {
namespace {

NavLink nav_link_of(const LinkHit& link)
{
    return {.target = link.href, .from = {}, .node = link.node, .span = link.span};
}

std::optional<Caret> place_named_by(App& app, const LinkHit& link)
{
    Pane& pane = focused_pane(app);
    return place_in_page(doc_of(app, pane), link.href, &pane.anchors);
}

void show_place(App& app, Pane& pane, const Caret& place)
{
    pane.sel = selection_at(place);
    scroll_caret_into_view(app, pane);
}

void show_in_other_tile(App& app, const std::string& href, const Caret& place)
{
    expand_ancestors_for_node(app, place.node);
    // A lone tile is split first, so that there is another pane to ask for below.
    if (!app.split && is_tile_slot(app.focus)) {
        app.split = true;
        app.tile_mode = TileMode::Independent;
    }
    // The place is one in the focused document, so that is what the tile has to show.
    const int other = other_pane(app);
    if (const BufferId shown = focused_pane(app).buffer; app.panes[other].buffer != shown)
        select_view_tab(app, other, shown);
    // Laid out before the caret is placed and scrolled to, because the split or the tab change
    // above alters what the panes show.
    layout_panes(app);
    show_place(app, app.panes[other], place);
    flash_status(app, "Link in other pane: " + href);
    std::cout << "Opened link in other pane: " << href << '\n';
    reset_blink(app);
}

void follow_within_page(App& app, const LinkHit& link, const Caret& place)
{
    // While split browsing, or when navigate_anchor_link declines, the caret is moved directly
    // instead.
    if (split_browsing(app) || !navigate_anchor_link(app, app.focus, link.href, nav_link_of(link))) {
        jump_to_place(app, place);
        std::cout << "Followed link: " << link.href << '\n';
    }
    flash_status(app, "Followed " + link.href);
    reset_blink(app);
}

bool opens_as_it_is(App& app, const std::string& target)
{
    // A playable address that is also an in-app document is left out, so that follow_address runs
    // it through resolve_doc_href first.
    return is_in_app_remote_url(target) || target.starts_with("file:") || is_image_address(target) ||
           (is_playable_url(target) && !is_inapp_doc_href(app, target));
}

bool follow_address(App& app, const LinkHit& link)
{
    // Both callers have already failed to find the place in the page, so an empty or # link has
    // nowhere left to lead.
    if (link.href.empty() || link.href.starts_with('#'))
        return false;
    const std::string target = smallnet_link_address(app, app.focus, link.href);
    if (opens_as_it_is(app, target))
        navigate_to_url(app, target, true, nav_link_of(link));
    else if (is_inapp_doc_href(app, target))
        navigate_to_url(app, resolve_doc_href(app, target, {}), true, nav_link_of(link));
    else {
        // The external opener gets the href as the page wrote it, not the target worked out above.
        std::cout << "Opening external link: " << link.href << '\n';
        open_link_externally(app, link.href);
    }
    return true;
}

}  // namespace

bool follow_link(App& app, const LinkHit& link)
{
    if (open_link_image(app, app.focus, link.href))
        return true;
    if (follow_link_split(app, app.focus, link.href)) {
        reset_blink(app);
        return true;
    }
    const auto place = place_named_by(app, link);
    if (!place)
        return follow_address(app, link);
    follow_within_page(app, link, *place);
    return true;
}

bool follow_link_hit(App& app, const LinkHit& link)
{
    // Ctrl is read from the keyboard state at the time of handling, as LinkHit carries no
    // modifiers.
    if (!modifiers_of(SDL_GetModState()).ctrl)
        return follow_link(app, link);
    const auto place = place_named_by(app, link);
    if (!place)
        return follow_address(app, link);
    show_in_other_tile(app, link.href, *place);
    return true;
}

void jump_to_place(App& app, const Caret& place)
{
    go_to_caret(app, app.focus, place);
    // The focused view has moved by now; the other tile follows only if it shows the same
    // document.
    if (app.split && shared_doc(app) && is_tile_slot(app.focus))
        show_place(app, app.panes[other_pane(app)], place);
    reset_blink(app);
}

}  // namespace quorvel::app
