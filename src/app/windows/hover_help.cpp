/*
 * Finds a help key for whatever lies under the pointer and keeps the hover help window's text in
 * step with it. Each frame, update_hover_help asks the UI layer for a hovered item first, and
 * otherwise falls back to hit tests over dock splits, windows, the status bar, tile gutters and
 * panes. The answer ends in show, which parses the new text and marks the layout stale;
 * draw_hover_help_window lays it out later, when the window's width is known. All of this state
 * sits in app.hover_help.
 */
#include "app/windows/hover_help.h"

#include <algorithm>
#include <utility>

#include "app/drawing/pane_scrollbar.h"
#include "app/gallery/gallery_view.h"
#include "app/reading/page_bar.h"
#include "app/shell/app.h"
#include "app/views/central_area.h"
#include "app/views/edit_permission.h"
#include "app/views/text_zoom.h"
#include "app/views/view_slots.h"
#include "app/windows/dock_layout.h"
#include "app/windows/help_and_context_windows.h"
#include "app/windows/window_frame.h"
#include "app/windows/window_hit_test.h"
#include "app/windows/window_pointer.h"
#include "app/windows/window_stack.h"
#include "import/format_choice.h"
#include "ui/core/chrome_metrics.h"
#include "ui/core/help_topics.h"
#include "ui/ui.h"

namespace quorvel::app {
namespace {

constexpr std::string_view kOwnKey = "@panel:hover-help";
// Floor for the layout, not for the window: a client area 80 wide still gets text laid out at 120.
constexpr int kMinLayoutWidth = 120;

/// An element to explain. `text` is what it says about itself.
struct Element {
    // These are views, so the strings behind them must outlive the call to show, which copies the
    // key and text that it keeps.
    std::string_view key;
    std::string_view label;
    std::string_view text{};
};

void show(App& app, const Element& element)
{
    HoverHelp& help = app.hover_help;
    // This runs every frame while the pointer rests, so an unchanged element must leave the parsed
    // text and the reader's scroll offset alone.
    if (help.key == element.key && help.text == element.text)
        return;
    help.key = element.key;
    help.text = element.text;
    // A chrome item without a topic comes here with its label as key, so find_ui_help may give
    // null; label and text are then all there is to explain it.
    help.doc = parse_document(ui_help_markdown(find_ui_help(element.key), element.label, element.text), {});
    help.relayout = true;
    app.tool(WindowKind::HoverHelp).scroll = 0;
}

void show_key(App& app, std::string_view key)
{
    show(app, {.key = key, .label = key});
}

// Uses the first of the label's keys that has a topic, so the order from ui_help_keys decides.
// With none, it returns false and leaves the shown text as it was.
bool show_topic_of(App& app, std::string_view label, std::string_view text)
{
    const std::vector<std::string> keys = ui_help_keys(label);
    const auto known =
        std::ranges::find_if(keys, [](const std::string& key) { return find_ui_help(key) != nullptr; });
    if (known != keys.end())
        show(app, {*known, label, text});
    return known != keys.end();
}

bool show_chrome_item(App& app, const HoveredItem& item)
{
    if (item.label.empty())
        return false;
    if (show_topic_of(app, item.label, item.text))
        return true;
    // With neither a text nor a visible label there is nothing to say, and false lets the caller
    // go on to its hit tests.
    if (item.text.empty() && ui_help_visible_label(item.label).empty())
        return false;
    show(app, {item.label, item.label, item.text});
    return true;
}

const char* hovered_element_key(const HoverState& hover)
{
    // The order is the priority, since several of these can hold at once: an image inside a link
    // gives "@image", because its row stands before "@link".
    const std::pair<bool, const char*> elements[] = {
        {hover.column_border, "@col-gap"},
        {hover.image_handle, "@image-handle"},
        {hover.handle_block != kNoNode, "@grip"},
        {!hover.bookmark_key.empty(), "@bookmark-mark"},
        {!hover.annotation_key.empty(), "@annotation-tab"},
        {hover.quote >= 0, "@quote-arrow"},
        {hover.reader_notice, "@reader-notice"},
        {hover.task_node != kNoNode, "@task"},
        {hover.stretch_node != kNoNode, "@stretch"},
        {hover.fold_node != kNoNode, "@list-fold"},
        {hover.image != kNoNode, hover.image_thumb ? "@image-card" : "@image"},
        {!hover.link_href.empty(), "@link"},
        {hover.include_node != kNoNode, "@transclude"},
    };
    for (const auto& [hovered, key] : elements)
        if (hovered)
            return key;
    return nullptr;
}

// Goes from the most specific part to the least, and always ends with a key, because the document
// itself is the last resort.
const char* pane_key(App& app, int view, int x, int y)
{
    Pane& pane = app.panes[view];
    if (const char* const key = gallery_help_key(app, view, x, y))
        return key;
    if (!pane.paged_live && pane_scrollbar_track(pane).contains(x, y))
        return "@scrollbar";
    if (const char* const key = hovered_element_key(app.hover))
        return key;
    if (pane_gallery(pane))
        return "@gallery";
    return pane_refuses_edits(app, pane) ? "@document" : "@document-edit";
}

const char* title_key(App& app, const FloatWindow& window, int x)
{
    switch (title_part_at(app, window, x)) {
    case TitlePart::Close: return "@float-close";
    case TitlePart::Maximize: return "@float-max";
    case TitlePart::Shade: return "@float-shade";
    // One title part stands for a different button in each kind of window; kinds not listed here
    // get the plain title key.
    case TitlePart::Button:
        if (window.kind == WindowKind::Sitemap)
            return "@sitemap-page";
        if (window.kind == WindowKind::Outline)
            return "@outline-focus";
        if (window.kind == WindowKind::History)
            return "@history-this-tab";
        break;
    case TitlePart::Bar: break;
    }
    return window.kind == WindowKind::Document ? "@doc-window-title" : "@float-title";
}

std::string window_key(App& app, const WindowHit& hit, int x, int y)
{
    const FloatWindow& window = *hit.window;
    // Edges go before the title bar, so a point that belongs to both is explained as a place to
    // resize.
    if (hit.edges != 0)
        return is_side_dock(window.dock) ? "@dock-edge" : "@float-resize";
    if (title_bar_rect(window).contains(x, y))
        return title_key(app, window, x);
    if (window.kind == WindowKind::Document)
        return over_float_chrome(app, x, y) ? "@float-title" : pane_key(app, window.view, x, y);
    // The reply box is never saved, and so has no name among the traits.
    return "@panel:" +
           std::string(window.kind == WindowKind::Reply ? "reply" : window_traits(window.kind).name);
}

void lay_out_text(App& app, int width)
{
    HoverHelp& help = app.hover_help;
    // The panel's fonts apply only while this object lives, so it must stay named and stand before
    // the layout call.
    const FontScope fonts(app, panel_fonts(app, ZoomTarget::Help));
    help.layout =
        app.layout.layout(help.doc, {.width = static_cast<float>(std::max(width, kMinLayoutWidth))});
    // Keeps the width asked for, not the raised one. If 120 were stored for a window 80 wide, the
    // comparison in draw_hover_help_window would fail every frame and lay the text out again.
    help.laid_w = width;
    help.relayout = false;
}

}  // namespace

void toggle_hover_help(App& app)
{
    FloatWindow& window = app.tool(WindowKind::HoverHelp);
    if (window.open)
        return close_window(app, window);
    window.open = true;
    show_key(app, kOwnKey);
    app.ui->set_hover_capture(true);
}

void update_hover_help(App& app)
{
    const FloatWindow& own = app.tool(WindowKind::HoverHelp);
    // Set before any return, so that capture also ends after the window was closed, which
    // toggle_hover_help leaves to this line.
    app.ui->set_hover_capture(own.open);
    const auto x = static_cast<int>(app.pointer_x);
    const auto y = static_cast<int>(app.pointer_y);
    if (!own.open || x < 0 || y < 0 || x > app.window_w || y > app.window_h)
        return;

    // The text stays while it is being read or scrolled.
    const FloatWindow* const window = float_at(app, x, y);
    // Only the inside of the help window is exempt; its own title bar and resize edges are still
    // explained.
    if (window == &own && !title_bar_rect(own).contains(x, y) && float_resize_at(app, x, y) == 0)
        return;
    const HoveredItem& item = app.ui->hovered_item();
    if (show_chrome_item(app, item))
        return;
    // A point that the UI layer holds, with no floating window there, can only be explained by the
    // name of the UI window, and keeps the old text if that has no topic.
    if (window || !app.ui->captures_point(app.pointer_x, app.pointer_y, std::nullopt))
        show_key(app, hover_help_key_at(app, x, y));
    else if (!item.window.empty())
        show_topic_of(app, item.window, {});
}

std::string hover_help_key_at(App& app, int x, int y)
{
    if (dock_split_at(app, x, y) != DockSplit::None)
        return "@dock-split";
    if (const WindowHit hit = window_hit_at(app, x, y); hit.window)
        return window_key(app, hit, x, y);
    // The bar sits above the on-screen keyboard: with window_h 800, keyboard_h 300 and a bar 24
    // high, it covers y from 476 to 499.
    if (const int bottom = app.window_h - static_cast<int>(app.keyboard_h);
        y >= bottom - status_bar_h && y < bottom)
        return "@status-bar";

    switch (gutter_part_at(app, x, y)) {
    case GutterPart::ModeButton: return "@tile-mode";
    case GutterPart::DiffTrack: return "@tile-diff-track";
    case GutterPart::Divider: return "@tile-divider";
    case GutterPart::None: break;
    }
    for (const int view : live_views(app))
        if (const char* const key = page_help_key(app, view, x, y))
            return key;
    return pane_key(app, pane_at(app, static_cast<float>(x), static_cast<float>(y)), x, y);
}

void draw_hover_help_window(App& app)
{
    FloatWindow& window = app.tool(WindowKind::HoverHelp);
    const WindowTraits& traits = window_traits(window.kind);
    grow_floating(app, window, traits.min_w, traits.min_h);

    const HoverHelp& help = app.hover_help;
    // Must come before the width test, because show sets relayout.
    if (help.key.empty())
        show_key(app, kOwnKey);
    if (const int width = float_client_rect(app, window).w; help.relayout || width != help.laid_w)
        lay_out_text(app, width);
    if (draw_floating_frame(app, window, "Help", float_active(app, window), 0))
        draw_window_document(app, window, help.layout, {});
}

}  // namespace quorvel::app
