/*
 * Runs one frame of the chrome. Windows and centre rows are placed, the state is built from the
 * `App` and handed to the UI, and the answer flows back: first sizes, drags and focus, then the
 * command. Some values, such as the dock preview, are kept in the `App` because the next frame
 * compares itself with them.
 */
#include "app/chrome_state/chrome_frame.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "app/chrome_state/build_ui_state.h"
#include "app/commands/command_dispatch.h"
#include "app/library/drafts.h"
#include "app/shell/app.h"
#include "app/shell/status_message.h"
#include "app/views/central_area.h"
#include "app/views/view_slots.h"
#include "app/views/view_style.h"
#include "app/windows/dock_layout.h"
#include "app/windows/hover_help.h"
#include "app/windows/window_hit_test.h"
#include "app/windows/window_stack.h"
#include "ui/core/chrome_metrics.h"
#include "ui/core/ui_frame_result.h"
#include "ui/core/ui_state.h"
#include "ui/ui.h"

namespace quorvel::app {
namespace {

/// With the chrome hidden, the status line appears only for a message or a prompt of its own.
bool status_line_shown(const App& app)
{
    const bool prompting = app.prompt.kind != PromptKind::None && !is_find_prompt(app.prompt.kind);
    return !app.chrome_hidden || prompting || now_ticks() < app.status_until;
}

bool any_over_a_tile(const auto& bars)
{
    // An empty list counts as having none over a tile, since `all_of` holds for it.
    return !std::ranges::all_of(bars, &UiViewBar::in_window);
}

std::vector<UiPanelLayer> panel_order(App& app, const UiState& state)
{
    std::vector<UiPanelLayer> order;
    if (any_over_a_tile(state.edit_bars) || any_over_a_tile(state.service_bars) ||
        any_over_a_tile(state.sheet_bars))
        order.push_back(UiPanelLayer::EditBar);
    if (state.find_bar_shown && is_tile_slot(app.focus))
        order.push_back(UiPanelLayer::FindBar);
    for (const FloatWindow* window : float_stack(app, false)) {
        if (const UiPanelLayer layer = float_ui_layer(app, *window); layer != UiPanelLayer::Main)
            order.push_back(layer);
    }
    return order;
}

void follow_hovered_block(ContextTarget& target, int index)
{
    // The index is signed, so its sign is tested first, and `cmp_less` then compares it correctly
    // with the unsigned size. With three blocks, 0 to 2 are listed, while -1 or 3 gives `kNoNode`.
    const bool listed = index >= 0 && std::cmp_less(index, target.cut_blocks.size());
    target.cut_choice = listed ? target.cut_blocks[index] : kNoNode;
}

void follow_dock_drag(App& app, bool dragging)
{
    if (dragging)
        app.dock_zone =
            compute_dock_zone(app, static_cast<int>(app.pointer_x), static_cast<int>(app.pointer_y));
    else if (app.dock_preview)
        app.dock_zone = Dock::Floating;
    // Updated last, because the test above needs the previous frame's value: the zone is reset to
    // floating once, in the first frame without a drag.
    app.dock_preview = dragging;
}

/// Takes over all but the command, which must see this frame's geometry and focus.
void take_over(App& app, const UiState& state, const UiFrameResult& result)
{
    app.chrome_top_h = result.top_height;
    app.keyboard_h = result.keyboard_height;
    // Placed again, since the heights just taken over may differ from those of the last frame.
    place_centre_rows(app);

    // The find prompt takes the keys itself only when there is no chrome to give it a field.
    if (!state.find_bar_shown || app.ui->ready())
        app.prompt.typing = false;
    follow_hovered_block(app.context_target, result.hover_block);
    follow_dock_drag(app, result.dock_drag);
    // A view that is no longer live is ignored, and so is the one that already has the focus,
    // which leaves the key focus as it is.
    if (result.focus_view != app.focus && view_live(app, result.focus_view)) {
        focus_view(app, result.focus_view);
        app.key_focus = KeyFocus::Document;
    }
}

/// Whether the command comes from a field or a drag that is still in use.
bool keeps_input_capture(const UiFrameResult& result)
{
    switch (result.command) {
    case UiCommand::None:
    case UiCommand::LemmySetFilter:
    case UiCommand::MatrixSetFilter:
    case UiCommand::NostrRefreshCatalogue:
    case UiCommand::SetReplyText:
    case UiCommand::SaveNote:
    case UiCommand::SelectTabByIndex:
    case UiCommand::ReorderTabs:
    case UiCommand::FindSetTexts:
    case UiCommand::FindNext:
    case UiCommand::FindPrevious:
    case UiCommand::ReplaceOne:
    case UiCommand::ToggleSearchEngine: return true;
    case UiCommand::ReplaceAll: return !result.arg.empty();
    default: return false;
    }
}

}  // namespace

void run_chrome(App& app)
{
    // The height of the status line is a shared variable, so it is settled before the windows and
    // rows are placed.
    status_bar_h = status_line_shown(app) ? status_bar_full_h : 0;
    place_windows(app);
    place_centre_rows(app);

    UiState state;
    build_ui_state(app, state);
    // Depends on the bars in the finished state, so it must follow `build_ui_state`.
    state.panel_order = panel_order(app, state);

    const UiFrameResult result = app.ui->begin_frame(state);
    take_over(app, state, result);
    if (result.command != UiCommand::None)
        count_input(app, Input::Command);
    execute_command(app, result.command, result.arg);
    // A style is previewed only in a frame without a command, so it does not act on top of a
    // command's effect.
    if (result.command == UiCommand::None)
        preview_style(app, result.style_preview);
    if (!keeps_input_capture(result))
        app.ui->release_input_capture();
    update_hover_help(app);
}

}  // namespace quorvel::app
