/*
 * Sends a press in a window's client area to the handler for that kind of window, and runs the
 * text selection of the Context window. `press_client` offers the point to the scrollbar first and
 * then switches on the kind; Help, Outline, Backlinks and Context are handled here, the other
 * kinds elsewhere. Points are taken relative to the client's corner, and the scroll offset goes to
 * the hit tests separately. A press that finds a caret in the Context window sets
 * `app.context.selecting`, which sends later motion to `drag_context_selection`.
 */
#include "app/windows/window_client.h"

#include <algorithm>

#include "app/discovery/page_panel_window.h"
#include "app/discovery/sitemap_window.h"
#include "app/downloads/downloads_window.h"
#include "app/history/history_panel_view.h"
#include "app/hypertext/context_links.h"
#include "app/input/cursor_and_blink.h"
#include "app/input/key_press.h"
#include "app/library/revision_panel.h"
#include "app/media/media_panel_input.h"
#include "app/shell/app.h"
#include "app/shell/panel_documents.h"
#include "app/speech/speech_panel.h"
#include "app/views/central_area.h"
#include "app/views/folds.h"
#include "app/views/placement.h"
#include "app/views/scrolling.h"
#include "app/windows/vertical_tabs.h"
#include "app/windows/window_hit_test.h"
#include "app/windows/window_pointer.h"
#include "document/links.h"
#include "layout/caret_geometry.h"
#include "layout/handles.h"

namespace quorvel::app {
namespace {

constexpr float kHelpJumpMargin = 24;
constexpr float kSelectionScrollStep = 20;
constexpr int kMarkerReachBefore = 4;
constexpr int kMarkerReachAfter = 2;

/// A point measured from the corner of a window's client area.
struct ClientPoint {
    float x = 0;
    float y = 0;
};

// The far edges are included: with a client from 100 to 300, x = 300 gives 200. A client of
// negative size rejects every point. Scroll is not added here.
std::optional<ClientPoint> client_point(App& app, const FloatWindow& window, int x, int y)
{
    const Rect client = float_client_rect(app, window);
    if (x < client.x || x > client.right() || y < client.y || y > client.bottom())
        return std::nullopt;
    return ClientPoint{static_cast<float>(x - client.x), static_cast<float>(y - client.y)};
}

// Changes only the document. The result tells the caller that the layout no longer matches it and
// has to be marked stale.
bool flip_fold_at(Document& doc, const LayoutResult& layout, ClientPoint at, float scroll)
{
    const auto node = hit_test_fold(layout, at.x, at.y, scroll);
    if (node)
        doc.edit(*node).expanded = !doc.get(*node).expanded;
    return node.has_value();
}

void press_help(App& app, FloatWindow& window, int x, int y)
{
    const auto at = client_point(app, window, x, y);
    if (!at)
        return;
    // A flipped fold ends the press, since the link test below would read a layout that is now out
    // of date.
    if (flip_fold_at(app.help_doc, app.help_layout, *at, window.scroll)) {
        app.help_layout_stale = true;
        return;
    }
    const auto href = hit_test_link(app.help_doc, app.help_layout, at->x, at->y, window.scroll);
    // Only links within the help text are followed; others do nothing.
    if (!href || !href->starts_with('#'))
        return;
    // Leaves a margin above the target: a caret at 500 scrolls to 476, one at 10 to 0. An unknown
    // target leaves the scroll as it is.
    if (const auto place = jump_to_href(app.help_doc, *href))
        window.scroll = static_cast<float>(
            std::max(0.0, caret_screen_pos(app.help_layout, *place, 0, 0).y - kHelpJumpMargin));
}

std::optional<int> list_row_at(App& app, const FloatWindow& window, int y, std::size_t rows)
{
    // With rows 20 high, a point 30 below the client's top and a scroll of 50, the offset is 80
    // and the row is 4.
    const auto offset = static_cast<float>(y - float_client_rect(app, window).y) + window.scroll;
    const auto row = static_cast<int>(offset / outline_row_step(app));
    return row >= 0 && static_cast<std::size_t>(row) < rows ? std::optional(row) : std::nullopt;
}

void press_outline(App& app, const FloatWindow& window, int x, int y)
{
    const Rect client = float_client_rect(app, window);
    const auto row = list_row_at(app, window, y, app.outline.size());
    // The row comes from y alone, and an offset slightly above the list truncates to row 0, so the
    // point itself is tested too.
    if (!row || !client.contains(x, y))
        return;
    // `jump_outline_sel` is given no row, so the selection has to be set before it runs.
    app.outline_sel = *row;
    const OutlineEntry& entry = app.outline[*row];
    const OutlineRowGeom geom = outline_row_geom(app, entry.level);
    const int marker_x = client.x + geom.indent;
    // The marker takes presses a little beside it: at 100 and 10 wide, it answers from 96 to 111.
    const bool on_marker =
        x >= marker_x - kMarkerReachBefore && x < marker_x + geom.marker_w + kMarkerReachAfter;
    // On an entry without subsections the marker acts like the rest of the row and jumps.
    if (on_marker && entry.has_subsections && entry.section != kNoNode)
        toggle_section_fold(app, entry.section);
    else
        jump_outline_sel(app);
}

void press_backlinks(App& app, const FloatWindow& window, int y)
{
    const auto row = list_row_at(app, window, y, app.backlinks.size());
    if (!row)
        return;
    app.backlinks_sel = *row;
    go_to_caret(app, app.focus, {app.backlinks[*row].node});
    reset_blink(app);
    app.key_focus = KeyFocus::Document;
}

// Has to succeed before `app.context.layout` is hit-tested, because it brings that layout up to
// date.
bool context_ready(App& app)
{
    if (!context_shows_document(app))
        return false;
    ensure_context_layout(app);
    return true;
}

std::optional<Caret> context_caret_at(const App& app, ClientPoint at)
{
    const float scroll = app.tool(WindowKind::Context).scroll;
    const auto caret = hit_test(app.context.layout, at.x, at.y, scroll);
    // `hit_test` takes the scroll as an argument, while `nearest_caret` wants it added: 30 down
    // the client at a scroll of 200 is 230.
    return caret ? caret : nearest_caret(app.context.layout, at.x, at.y + scroll);
}

void press_context(App& app, const FloatWindow& window, int x, int y)
{
    const auto at = client_point(app, window, x, y);
    if (!at || !context_ready(app))
        return;
    ContextPanel& panel = app.context;
    // With Shift held, links and folds are passed over, so that a press on one extends the
    // selection instead.
    const bool extends = modifiers_of(SDL_GetModState()).shift;
    if (const auto link = extends ? std::nullopt : context_link_at(app, x, y))
        return follow_context_link(app, link->href);
    // `middle_click_float` sets this flag around its press, which may follow a link but must leave
    // folds and the selection alone.
    if (app.open_in_new_tab)
        return;

    const bool folded = !extends && flip_fold_at(panel.doc, panel.layout, *at, window.scroll);
    // After a fold has flipped, the layout is out of date, so no caret is sought: the selection is
    // emptied and no drag begins.
    const auto caret = folded ? std::nullopt : context_caret_at(app, *at);
    panel.relayout |= folded;
    panel.selecting = caret.has_value();
    // Extending moves only the active end. Without an earlier anchor, the press starts a new
    // selection.
    if (caret && extends && panel.selection.anchor.node != kNoNode)
        panel.selection.active = *caret;
    else
        panel.selection = selection_at(caret.value_or(Caret{}));
}

}  // namespace

void press_client(App& app, FloatWindow& window, int x, int y)
{
    // Comes before the switch for every kind, so that taking the thumb does not also press the
    // content beside it.
    if (press_client_scrollbar(app, window, x, y))
        return;
    switch (window.kind) {
    case WindowKind::Help: return press_help(app, window, x, y);
    case WindowKind::Outline: return press_outline(app, window, x, y);
    case WindowKind::Backlinks: return press_backlinks(app, window, y);
    case WindowKind::Context: return press_context(app, window, x, y);
    case WindowKind::VerticalTabs: return click_vertical_tabs(app, window, x, y);
    case WindowKind::History: return click_history_panel(app, window, y);
    case WindowKind::Sitemap: return click_sitemap(app, x, y);
    case WindowKind::Page: return click_page(app, x, y);
    case WindowKind::Downloads: return click_downloads_panel(app, x, y);
    case WindowKind::Revisions: return click_revision_panel(app, x, y);
    case WindowKind::Media: return click_media_panel(app, x, y);
    case WindowKind::Speech: return click_speech_panel(app, x, y);
    default: return;
    }
}

bool drag_context_selection(App& app, int x, int y)
{
    // Checked again on each motion, as the window may have closed or lost its document during the
    // drag.
    app.context.selecting = context_ready(app);
    if (!app.context.selecting)
        return false;
    FloatWindow& window = app.tool(WindowKind::Context);
    const Rect client = float_client_rect(app, window);
    // Above or below the client, each call scrolls one step, so the selection can grow past what
    // is visible.
    if (y < client.y || y > client.bottom()) {
        window.scroll += y < client.y ? -kSelectionScrollStep : kSelectionScrollStep;
        clamp_window_scroll(app, window);
    }
    // Pulls the point back into the client: with a length of 300, 350 becomes 300 and -5 becomes
    // 0. Taking the maximum last gives 0 even for a negative length.
    const auto within = [](int offset, int length) {
        return static_cast<float>(std::max(0, std::min(offset, length)));
    };
    if (const auto caret =
            context_caret_at(app, {within(x - client.x, client.w), within(y - client.y, client.h)}))
        app.context.selection.active = *caret;
    return true;
}

bool context_shows_document(const App& app)
{
    return app.tool(WindowKind::Context).open && app.context.has_doc;
}

std::optional<LinkHit> context_link_at(App& app, int x, int y)
{
    const FloatWindow& window = app.tool(WindowKind::Context);
    const auto at = client_point(app, window, x, y);
    // The Context window must also be the topmost one at the point, or a link covered by another
    // window would answer.
    if (!at || float_at(app, x, y) != &window || !context_ready(app))
        return std::nullopt;
    return hit_test_link_ex(app.context.doc, app.context.layout, at->x, at->y, window.scroll);
}

}  // namespace quorvel::app
