/*
 * Opens, closes, orders and restores tabs, and moves documents between tabs and windows of their
 * own. app.tabs holds buffer ids in strip order; commands name a tab by its index in that list, or
 * a document by its buffer id. Closing goes through close_unless_edits_are_lost, so unsaved edits
 * are stashed or confirmed before a tab disappears. Arguments that cannot be read mostly end the
 * command without a message, and it still counts as handled.
 */
#include <algorithm>
#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/commands/command_families.h"
#include "app/commands/command_steps.h"
#include "app/library/drafts.h"
#include "app/prompts/prompt.h"
#include "app/shell/app.h"
#include "app/shell/document_buffers.h"
#include "app/shell/status_message.h"
#include "app/shell/tabs_and_titles.h"
#include "app/views/view_slots.h"
#include "app/windows/document_windows.h"
#include "foundation/numbers.h"
#include "foundation/text.h"
#include "import/format_choice.h"
#include "ui/ui.h"

namespace quorvel::app {
namespace {

// Indexes start at zero: with three tabs, "2" names the last one and "3" names none.
std::optional<std::size_t> named_tab(const App& app, std::string_view argument)
{
    const auto index = parse_digits<std::size_t>(argument);
    return index && *index < app.tabs.size() ? index : std::nullopt;
}

// Goes by the tile last used and not by the focus, so a tab is found even while a document window
// is focused. There is none if that tile's buffer has no tab.
std::optional<std::size_t> current_tab(const App& app)
{
    const auto found = std::ranges::find(app.tabs, app.panes[app.last_tiled].buffer);
    if (found == app.tabs.end())
        return std::nullopt;
    return static_cast<std::size_t>(found - app.tabs.begin());
}

void open_new_tab(App& app)
{
    const BufferId id = add_buffer(app, parse_document({}, {}), {});
    buf(app, id).new_tab = true;
    app.tabs.push_back(id);
    show_tab(app, id);
    leave_prompt(app);
    app.ui->release_input_capture();
    // Comes last, after the prompt and the input capture have been let go, so that typing goes to
    // the address.
    app.ui->focus_url_bar();
}

bool close_unless_edits_are_lost(App& app, BufferId id)
{
    if (!stash_or_confirm(app, id, Discarding::Closing))
        return false;
    close_tab(app, id);
    return true;
}

/// Without an argument, or for a number that names no tab, it is the current one.
void close_one_tab(App& app, std::string_view argument)
{
    // Text that is no number must not close the current tab. With three tabs, "7" passes this
    // test, names no tab below and so closes the current one.
    if (!argument.empty() && !parse_int(argument))
        return;
    const auto named = named_tab(app, argument);
    const auto index = named ? named : current_tab(app);
    if (index && close_unless_edits_are_lost(app, app.tabs[*index]))
        flash_status(app, "Tab closed");
}

/// Closes the tabs whose index stands in a relation to that of the named one, up to the first that refuses.
template <typename Relation>
void close_tabs(App& app, std::string_view argument, Relation related)
{
    const auto kept = named_tab(app, argument);
    if (!kept)
        return;
    // A copy, because closing changes app.tabs and would shift the indexes being compared. With
    // four tabs and the argument "1", std::greater picks 2 and 3, std::less picks 0, and
    // std::not_equal_to picks 0, 2 and 3.
    const std::vector<BufferId> tabs = app.tabs;
    for (std::size_t index = 0; index < tabs.size(); ++index)
        if (related(index, *kept) && !close_unless_edits_are_lost(app, tabs[index]))
            return;
}

void sort_tabs_by_title(App& app)
{
    // Labels are made once per buffer beforehand, leaving the comparison only lookups.
    std::unordered_map<BufferId, std::string> titles;
    for (const BufferId id : app.tabs) {
        std::string& title = titles[id] = ascii_lower(buffer_tab_label(app, id));
        // The asterisk in front of an edited document's label would sort it away from its title,
        // so "*notes" is sorted as "notes". On a buffer without edits an asterisk is part of the
        // title and stays.
        if (const DocBuffer* buffer = find_buf(app, id); buffer && buffer->dirty && title.starts_with('*'))
            title.erase(0, 1);
    }
    // Stable, so tabs with equal titles keep their order.
    std::ranges::stable_sort(app.tabs, [&](BufferId a, BufferId b) { return titles[a] < titles[b]; });
}

void reopen_tab(App& app)
{
    if (!restore_closed_tab(app)) {
        flash_status(app, "No closed tabs to restore");
        return;
    }
    // An open prompt would hold on to the keys, so it is closed before they go back to the
    // document.
    if (app.prompt.kind != PromptKind::None)
        close_prompt(app);
    return_keys_to_document(app);
    flash_status(app, "Tab restored");
}

void step_through_tabs(App& app, int step)
{
    const std::ptrdiff_t count = std::ssize(app.tabs);
    if (count == 0)
        return;
    // If the current tile has no tab, the step counts from the first one.
    const auto current = static_cast<std::ptrdiff_t>(current_tab(app).value_or(0));
    // Adding the count keeps the sum from going negative, and the remainder wraps at both ends:
    // with three tabs, a step of -1 from 0 gives (0 + 3 - 1) % 3 = 2, and a step of 1 from 2 gives
    // 0.
    show_tab(app, app.tabs[static_cast<std::size_t>((current + count + step) % count)]);
}

void reorder_tabs(App& app, std::string_view ids)
{
    std::vector<BufferId> order;
    for (const std::string_view id : split(ids, ','))
        order.push_back(parse_digits<BufferId>(id).value_or(kNoBuffer));
    // The new order is taken only if it holds exactly the buffers that are open as tabs, each as
    // often. A list drawn up before a tab was opened or closed is dropped whole.
    if (std::ranges::is_permutation(order, app.tabs))
        app.tabs = std::move(order);
}

/// The argument is "buffer,x,y".
void tear_tab_off(App& app, std::string_view argument)
{
    // Each take_until also removes what it returns, so the three reads must stay in this order:
    // "12,300,40" is buffer 12 at x 300 and y 40.
    const auto id = parse_digits<BufferId>(take_until(argument, ','));
    const auto x = parse_int(take_until(argument, ','));
    const auto y = parse_int(argument);
    if (!id || !x || !y)
        return;
    app.dock_zone = Dock::Floating;
    tear_tab(app, *id, *x, *y);
}

/// The topmost document window that shows a buffer; without a buffer, the focused one, or else the topmost.
std::optional<std::size_t> window_to_move(const App& app, BufferId id)
{
    // Runs from the end, where the topmost window is. The index is lowered within the test, so the
    // body sees size - 1 down to 0 and the unsigned value does not wrap inside it.
    for (std::size_t index = app.soft_windows.size(); index-- > 0;) {
        const int view = app.soft_windows[index].view;
        if (id == kNoBuffer ? view == app.focus : app.panes[view].buffer == id)
            return index;
    }
    // Only a request that names no buffer falls back to the topmost window; a named buffer that no
    // window shows gives nothing.
    if (id == kNoBuffer && !app.soft_windows.empty())
        return app.soft_windows.size() - 1;
    return std::nullopt;
}

void move_window_to_tab(App& app, std::string_view argument)
{
    // Two kinds of nothing: no argument becomes kNoBuffer and leaves the choice to window_to_move,
    // while an unreadable one leaves the optional empty and ends the command.
    const std::optional<BufferId> id = argument.empty() ? kNoBuffer : parse_digits<BufferId>(argument);
    if (!id)
        return;
    if (const auto index = window_to_move(app, *id))
        pop_in_soft(app, *index);
    else
        flash_status(app, "No document window to move to a tab");
}

}  // namespace

bool run_tab_command(App& app, UiCommand command, const std::string& argument)
{
    using enum UiCommand;
    switch (command) {
    case NewTab: open_new_tab(app); break;
    case CloseTab: close_one_tab(app, argument); break;
    case CloseOtherTabs: close_tabs(app, argument, std::not_equal_to{}); break;
    case CloseTabsToTheRight: close_tabs(app, argument, std::greater{}); break;
    case CloseTabsToTheLeft: close_tabs(app, argument, std::less{}); break;
    case SortTabsByTitle: sort_tabs_by_title(app); break;
    case RestoreClosedTab: reopen_tab(app); break;
    case NextTab: step_through_tabs(app, 1); break;
    case PreviousTab: step_through_tabs(app, -1); break;
    case SelectTabByIndex:
        if (const auto index = named_tab(app, argument))
            show_tab(app, app.tabs[*index]);
        break;
    case ReorderTabs: reorder_tabs(app, argument); break;
    case TearTab: tear_tab_off(app, argument); break;
    case PopOutToWindow: pop_out_focused(app); break;
    case MoveWindowToTab: move_window_to_tab(app, argument); break;
    default: return false;
    }
    return true;
}

}  // namespace quorvel::app
