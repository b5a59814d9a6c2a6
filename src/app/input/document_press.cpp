/*
 * Offers a left press to a fixed list of receivers, and the first that returns true ends the
 * search. When they all decline, the press places the caret or selects text. A receiver can leave
 * its mark even when it declines, because some clear state or show a message before they answer.
 * Drags are only begun here: a receiver sets the drag's flag in App and records what the drag
 * starts from. Receivers that would change the document decline on a page that takes no edits, so
 * the press passes on to the later ones.
 */
#include "app/input/document_press.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "app/code/go_to_definition.h"
#include "app/gallery/collection_blocks.h"
#include "app/input/cursor_and_blink.h"
#include "app/input/key_press.h"
#include "app/input/link_click.h"
#include "app/input/view_targets.h"
#include "app/navigation/open_address.h"
#include "app/navigation/open_in_tab.h"
#include "app/reading/footnote_overlay_drawing.h"
#include "app/shell/app.h"
#include "app/shell/document_buffers.h"
#include "app/shell/platform_hooks.h"
#include "app/shell/status_message.h"
#include "app/views/edit_permission.h"
#include "app/views/folds.h"
#include "app/views/view_modes.h"
#include "app/views/view_slots.h"
#include "document/links.h"
#include "editing/selecting.h"
#include "layout/handles.h"

namespace quorvel::app {
namespace {

constexpr float kColumnPressReach = 8;
constexpr float kLeastImageScale = 0.05f;
constexpr float kLeastColumnWeight = 0.1f;
constexpr Ticks kMultiClickMs = 400;
constexpr float kMultiClickDistance = 4;

Modifiers held()
{
    return modifiers_of(SDL_GetModState());
}

bool press_footnote_strip(App& app, const ViewPoint& at)
{
    if (!in_footnote_overlay(app, at.view, at.x, at.y))
        return false;
    // A link that follow_link_hit declines falls through to a plain click on the strip. Either way
    // the strip takes the press, so it does not reach the text beneath.
    if (auto link = footnote_overlay_link(app, at.view, at.x, at.y)) {
        // Its place is one in the strip's own document, which means nothing to the history.
        link->node = kNoNode;
        link->span = 0;
        if (follow_link_hit(app, *link))
            return true;
    }
    click_footnote_overlay(app, at.view, at.x, at.y);
    reset_blink(app);
    return true;
}

bool press_collection_card(App& app, const ViewPoint& at)
{
    // Both are cleared by each press that gets this far, card or no card, so a node from an
    // earlier press does not linger.
    app.collection_target = app.context_node = kNoNode;
    return click_collection_card(app, at.view, at.x, at.y);
}

bool press_image_handle(App& app, const ViewPoint& at)
{
    const auto image = std::ranges::find_if(at.layout.images, [&at](const PositionedImage& candidate) {
        return on_resize_handle(candidate, at);
    });
    if (image == at.layout.images.end() || browsing(app))
        return false;
    const float scale = doc_of(app, at.pane).get(image->node).scale();
    app.image_drag = true;
    app.image_node = image->node;
    app.image_start_x = at.window_x;
    app.image_start_w = static_cast<float>(std::max(image->w, 1.0));
    // A recorded scale under 0.05 is replaced by 1, so 0 becomes 1 while 0.5 stays 0.5. The width
    // above has a floor of 1 in the same spirit, which keeps the drag from starting at zero.
    app.image_start_scale = scale < kLeastImageScale ? 1 : scale;
    begin_drag_edit(app);
    return true;
}

bool press_column_border(App& app, const ViewPoint& at)
{
    const ColumnHandle* const border = column_border_under(at, kColumnPressReach);
    if (!border || browsing(app))
        return false;
    const NodeId table = border->node;
    app.column_drag = true;
    app.column_left = border->left;
    app.column_right = border->right;
    app.column_start_x = at.window_x;
    // The drag works on the two columns beside the border together: widths of 120 and 80 give a
    // span of 200. The floor of 1 keeps the span above zero.
    app.column_span_w = static_cast<float>(std::max(border->left_width + border->right_width, 1.0));
    begin_drag_edit(app);

    // The table takes the weights measured here only once the border moves, so that a press alone changes
    // nothing.
    const Document& doc = doc_of(app, at.pane);
    app.column_seeds = measured_table_weights(doc, at.layout, table);
    app.column_seeded = false;
    // Prefers the weight just measured for the cell, and falls back on the cell's own scale when
    // there is none. Either one is replaced by 1 when it is below 0.1, so 0.05 gives 1 and 0.4 is
    // kept.
    const auto weight = [&](NodeId cell) {
        const auto seed = std::ranges::find(app.column_seeds, cell, &CellWeight::cell);
        const float scale = seed != app.column_seeds.end() ? seed->weight : doc.get(cell).scale();
        return scale < kLeastColumnWeight ? 1 : scale;
    };
    app.column_left_weight = weight(app.column_left);
    app.column_right_weight = weight(app.column_right);
    return true;
}

bool press_block_handle(App& app, const ViewPoint& at)
{
    const NodeId block = block_handle_under(doc_of(app, at.pane), at);
    if (block == kNoNode || browsing(app))
        return false;
    app.block_drag = true;
    app.block_node = block;
    // The drag begins with no place to drop, so that one left from an earlier drag is not taken
    // for its own.
    app.drop_target = kNoNode;
    app.drop_y = -1;
    return true;
}

bool press_fold_marker(App& app, const ViewPoint& at)
{
    const auto node = hit_test_fold(at.layout, at.x, at.y, at.pane.scroll_y);
    if (!node)
        return false;
    toggle_fold(app, at.view, *node);
    // Folding changes what lies under the pointer, so the old hover no longer holds. The
    // bookmark's fields go as well, which clear_interaction_hover would have kept.
    app.hover = {};
    reset_blink(app);
    return true;
}

bool press_reader_notice(App& app, const ViewPoint& at)
{
    if (!on_reader_notice(at))
        return false;
    set_reader(app, at.pane, false);
    return true;
}

bool press_link(App& app, const ViewPoint& at)
{
    const auto link = link_under(doc_of(app, at.pane), at);
    if (!link)
        return false;
    // Cleared before the link is tried, so it is gone even when follow_link_hit declines and the
    // press moves on.
    app.quote_press = {};
    return follow_link_hit(app, *link);
}

bool press_name_in_code(App& app, const ViewPoint& at)
{
    // Without Ctrl no caret is looked up and the press passes on. It also passes on when
    // go_to_definition declines, so a Ctrl press in code can still place the caret.
    const auto caret = held().ctrl ? caret_under(at) : std::nullopt;
    if (!caret)
        return false;
    const NodeView block = doc_of(app, at.pane).get(caret->node);
    return block.kind == NodeKind::CodeBlock && !block.src().empty() &&
           go_to_definition(app, at.view, *caret);
}

bool press_task_box(App& app, const ViewPoint& at)
{
    const NodeId item = task_box_under(doc_of(app, at.pane), at);
    if (item == kNoNode || browsing(app))
        return false;
    edit(app);
    // The node is fetched after edit(app), so no reference to it is held across that call.
    Node& node = doc_of(app, at.pane).edit(item);
    node.set_label(node.label() == kOpenTask ? kDoneTask : kOpenTask);
    app.relayout = true;
    reset_blink(app);
    return true;
}

/// The existing file that an inclusion names; empty when there is none.
std::string included_file(App& app, const Pane& pane, std::string_view src)
{
    // The part from '#' on is dropped first: "notes/a.md#intro" looks for "notes/a.md" in the
    // folder of the document's file. A bare "intro" has neither a dot nor a slash and is not
    // looked up. An absolute target replaces the folder, as the path operator does.
    const std::string_view target = src.substr(0, src.find('#'));
    if (target.find_first_of("./") == std::string_view::npos)
        return {};
    const auto path = std::filesystem::path(content_file(buf(app, pane.buffer))).parent_path() / target;
    std::error_code error;
    return std::filesystem::exists(path, error) ? path.string() : std::string();
}

bool press_include(App& app, const ViewPoint& at)
{
    const Document& doc = doc_of(app, at.pane);
    const NodeId include = include_under(doc, at);
    if (include == kNoNode)
        return false;
    // Copied, so that the message after the jump does not depend on the document still being as it
    // was.
    const std::string src(doc.get(include).src().view());
    if (held().alt) {
        at.pane.sel = selection_at({include});
        open_transclude_in_other_pane(app);
    } else if (const auto place = jump_to_href(doc, src)) {
        jump_to_place(app, *place);
        flash_status(app, "Followed include " + src);
    } else if (const std::string file = included_file(app, at.pane, src); !file.empty()) {
        navigate_to_url(app, file);
    } else {
        flash_status(app, "Broken include: " + src);
        // False after the message lets the press go on to press_text, so a broken include can
        // still take the caret.
        return false;
    }
    return true;
}

int count_click(PointerState& pointer, const ViewPoint& at)
{
    const Ticks now = now_ticks();
    // Each press is measured from the one before, not from the first. Presses on one spot at 1000,
    // 1300 and 1600 ms count 1, 2 and 3; the next at 2000 counts 1 again, since 400 is not below
    // the limit.
    const bool repeats = now - pointer.last_click_tick < kMultiClickMs &&
                         std::abs(at.window_x - pointer.last_click_x) < kMultiClickDistance &&
                         std::abs(at.y - pointer.last_click_y) < kMultiClickDistance;
    pointer.last_click_tick = now;
    pointer.last_click_x = at.window_x;
    pointer.last_click_y = at.y;
    pointer.click_count = repeats ? pointer.click_count + 1 : 1;
    return pointer.click_count;
}

void press_text(App& app, const ViewPoint& at)
{
    const auto caret = click_caret_under(doc_of(app, at.pane), at);
    if (!caret)
        return;
    Selection& selection = at.pane.sel;
    selection.active = *caret;
    // Counted only once there is a caret, so presses that a receiver took or that missed the text
    // do not add to a double click.
    const int clicks = count_click(app, at);
    // The third click and those after it select the whole block. A single press with Shift leaves
    // the anchor alone, so the selection stretches from there to the new caret.
    if (clicks > 2)
        select_node(doc_of(app, at.pane), selection, caret->node);
    else if (clicks == 2)
        select_word_at(doc_of(app, at.pane), selection);
    else if (!held().shift)
        selection.anchor = *caret;

    app.drag_select = true;
    at.pane.goal_x = at.x;
    reset_blink(app);
    if (!browsing(app))
        platform_request_keyboard(app.window);
}

using Receiver = bool (*)(App&, const ViewPoint&);

/// In the order in which they are offered a press.
constexpr Receiver kReceivers[] = {
    press_footnote_strip, press_collection_card, press_image_handle,  press_column_border,
    press_block_handle,   press_fold_marker,     press_reader_notice, press_link,
    press_name_in_code,   press_task_box,        press_include,
};

}  // namespace

void press_document(App& app, const ViewPoint& at)
{
    // none_of stops at the first receiver that returns true, so the order of kReceivers settles
    // which of two overlapping targets wins: a column border comes before a link.
    if (std::ranges::none_of(kReceivers, [&](Receiver takes) { return takes(app, at); }))
        press_text(app, at);
}

}  // namespace quorvel::app
