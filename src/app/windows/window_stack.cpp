/*
 * Decides which windows lie over which and which of them has the keys, and closes windows. The
 * order comes from a tier set by the dock, then from the raise number, and for equal numbers from
 * the sequence in which float_stack lists the windows. Raise numbers come from two counters, one
 * running up and one running down. Document windows are stored by value in app.soft_windows, and
 * raising, lowering or closing them moves records there, so pointers and indexes into that list
 * must be fetched again afterwards.
 */
#include "app/windows/window_stack.h"

#include <algorithm>
#include <utility>

#include "app/discovery/page_panel_window.h"
#include "app/discovery/sitemap_panel.h"
#include "app/media/player_transport.h"
#include "app/shell/app.h"
#include "app/shell/tabs_and_titles.h"
#include "app/speech/speech_reader.h"
#include "app/views/view_slots.h"
#include "app/windows/dock_geometry.h"
#include "app/windows/dock_layout.h"
#include "ui/ui.h"

namespace quorvel::app {
namespace {

// The order among windows that were never raised.
constexpr WindowKind kBelowDocuments[] = {
    WindowKind::Outline,       WindowKind::Backlinks,      WindowKind::Sitemap,
    WindowKind::Page,          WindowKind::VerticalTabs,   WindowKind::History,
    WindowKind::Annotations,   WindowKind::Revisions,      WindowKind::NostrExplorer,
    WindowKind::LemmyExplorer, WindowKind::MatrixExplorer, WindowKind::Cookies,
    WindowKind::Certificates,  WindowKind::Identities,     WindowKind::RelatedSites,
    WindowKind::Styles,        WindowKind::StyleManager,   WindowKind::Bookmarks,
    WindowKind::Context,       WindowKind::Subscriptions,  WindowKind::Help,
    WindowKind::HoverHelp};
constexpr WindowKind kAboveDocuments[] = {WindowKind::Downloads, WindowKind::Media, WindowKind::Speech,
                                          WindowKind::Reply};
// A tool window listed in neither table would never enter float_stack. A new kind therefore fails
// to compile until it has a place.
static_assert(std::size(kBelowDocuments) + std::size(kAboveDocuments) == kToolWindowCount);

// Listed from lowest to highest, because stacking_key compares these values.
enum class Tier { Docked, Floating, Maximized };

// A pair compares its first part first: a floating window with raise 1 still lies above a
// side-docked one with raise 50.
std::pair<Tier, int> stacking_key(const FloatWindow* window)
{
    if (is_side_dock(window->dock))
        return {Tier::Docked, window->raise};
    return {window->dock == Dock::Fill ? Tier::Maximized : Tier::Floating, window->raise};
}

// Has to run after the closing view is released, or that view would itself count as still showing
// the buffer.
void keep_edits_reachable(App& app, BufferId id)
{
    const DocBuffer* const buffer = find_buf(app, id);
    if (!buffer || !buffer->dirty || std::ranges::count(app.tabs, id) > 0)
        return;
    if (std::ranges::none_of(live_views(app), [&](int view) { return app.panes[view].buffer == id; }))
        insert_tab(app, id, kNoBuffer);
}

}  // namespace

std::vector<FloatWindow*> float_stack(App& app, bool include_hidden)
{
    std::vector<FloatWindow*> stack;
    const auto add = [&](FloatWindow& window) {
        // The records in soft_windows exist only while their windows do, so the open flag is not
        // asked for them.
        const bool open = window.open || window.kind == WindowKind::Document;
        if (open && (include_hidden || !dock_hidden(app, window.dock)))
            stack.push_back(&window);
    };
    for (const WindowKind kind : kBelowDocuments)
        add(app.tool(kind));
    for (FloatWindow& window : app.soft_windows)
        add(window);
    for (const WindowKind kind : kAboveDocuments)
        add(app.tool(kind));
    // The sort must be stable: windows with equal keys keep the order in which they were added
    // above.
    std::ranges::stable_sort(stack, {}, stacking_key);
    return stack;
}

void raise_float(App& app, FloatWindow& window)
{
    window.raise = ++app.raise_seq;
}

// For a document window the record moves to the front of the list: lowering C in A B C gives C A
// B. The reference passed in then names whichever record took over that slot.
void lower_float(App& app, FloatWindow& window)
{
    window.raise = --app.lower_seq;
    if (window.kind != WindowKind::Document)
        return;
    const auto place = app.soft_windows.begin() + static_cast<std::ptrdiff_t>(soft_index(app, window));
    std::rotate(app.soft_windows.begin(), place, place + 1);
}

void raise_soft(App& app, std::size_t index)
{
    if (index >= app.soft_windows.size())
        return;
    const auto place = app.soft_windows.begin() + static_cast<std::ptrdiff_t>(index);
    // The number is set before the rotation, since afterwards this place holds another record.
    // Raising A in A B C gives B C A.
    raise_float(app, *place);
    std::rotate(place, place + 1, app.soft_windows.end());
}

// Subtracts addresses, so the reference must be to the element inside the list; a copy of a record
// has no index.
std::size_t soft_index(const App& app, const FloatWindow& window)
{
    return static_cast<std::size_t>(&window - app.soft_windows.data());
}

bool rolled_up(const FloatWindow& window)
{
    return window.shaded && is_side_dock(window.dock);
}

KeyFocus float_key_focus(const FloatWindow& window)
{
    return window_traits(window.kind).focus;
}

// A rolled-up window shows no content that could use the keys, so they go to the document. Several
// tool kinds share OtherTool, and key_focus_kind tells them apart.
void focus_float(App& app, const FloatWindow& window)
{
    app.key_focus = rolled_up(window) ? KeyFocus::Document : float_key_focus(window);
    if (app.key_focus == KeyFocus::OtherTool)
        app.key_focus_kind = window.kind;
}

bool float_active(const App& app, const FloatWindow& window)
{
    if (app.key_focus != float_key_focus(window))
        return false;
    // Equal focus values do not settle it: document windows share one value and are told apart by
    // view, the OtherTool kinds by kind.
    switch (app.key_focus) {
    case KeyFocus::Document: return window.view == app.focus;
    case KeyFocus::OtherTool: return window.kind == app.key_focus_kind;
    case KeyFocus::Revisions: return window.open && !rolled_up(window);
    default: return window.open;
    }
}

void unfocus_float(App& app, const FloatWindow& window)
{
    if (float_active(app, window))
        app.key_focus = KeyFocus::Document;
}

void release_keys_of_closed_window(App& app)
{
    if (app.key_focus == KeyFocus::Document)
        return;
    // The open flag is tested here as well, because float_active does not look at it for the
    // OtherTool kinds.
    const auto holds_keys = [&](const FloatWindow& window) {
        return window.open && float_active(app, window);
    };
    if (std::ranges::none_of(app.tool_windows, holds_keys))
        app.key_focus = KeyFocus::Document;
}

void close_window(App& app, FloatWindow& window)
{
    window.let_go();
    // Must come before the open flag is cleared: float_active answers false for most closed tool
    // windows, and the keys would then stay behind.
    unfocus_float(app, window);
    // The kinds that return here leave the closing to their own functions. A document window's
    // record is erased by that call, so the reference must not be used after it. The Sitemap and
    // Page calls are toggles and expect an open window.
    switch (window.kind) {
    case WindowKind::Document: return close_doc_window(app, soft_index(app, window));
    case WindowKind::Sitemap: return toggle_sitemap(app);
    case WindowKind::Page: return toggle_page_panel(app);
    case WindowKind::Media: return close_media_panel(app);
    case WindowKind::Speech: return close_speech_panel(app);
    case WindowKind::Context: app.context.key.clear(); break;
    case WindowKind::HoverHelp: app.ui->set_hover_capture(false); break;
    default: break;
    }
    window.open = false;
}

void close_doc_window(App& app, std::size_t index)
{
    if (index >= app.soft_windows.size())
        return;
    // View and buffer are read first, because the record is gone after the erase and the pane is
    // given up by the release.
    const int view = app.soft_windows[index].view;
    const BufferId shown = app.panes[view].buffer;
    release_view(app, view);
    app.soft_windows.erase(app.soft_windows.begin() + static_cast<std::ptrdiff_t>(index));
    keep_edits_reachable(app, shown);
    app.relayout = true;
}

FloatWindow* window_of_view(App& app, int view)
{
    const auto found = std::ranges::find(app.soft_windows, view, &FloatWindow::view);
    return found == app.soft_windows.end() ? nullptr : &*found;
}

const std::string& soft_path(App& app, const FloatWindow& window)
{
    // Gives the function something lasting to refer to when no buffer is shown.
    static const std::string kNoPath;
    const DocBuffer* const buffer =
        view_live(app, window.view) ? find_buf(app, app.panes[window.view].buffer) : nullptr;
    return buffer ? buffer->path : kNoPath;
}

std::string soft_title(App& app, const FloatWindow& window)
{
    if (!window.title.empty())
        return window.title;
    const std::string& path = soft_path(app, window);
    return path.empty() ? "untitled" : path_title(path);
}

}  // namespace quorvel::app
