/*
 * Carries out what the editing keys and commands ask for at the caret of the focused view. A
 * change is written as a function handed to edit_focused, directly or through edit_block; it
 * reports whether it changed anything, and AfterEdit settles what becomes of the selection. Keys
 * that a prompt can claim are offered to it before they touch the text. Links, citations and
 * stretch summaries only open a prompt here. Moving to another cell or view goes round
 * edit_focused, so that code resets the blink itself.
 */
#include "app/input/editing_keys.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "app/input/cursor_and_blink.h"
#include "app/input/focused_edit.h"
#include "app/input/key_press.h"
#include "app/input/system_input.h"
#include "app/prompts/commit_prompt.h"
#include "app/prompts/prompt.h"
#include "app/shell/app.h"
#include "app/shell/document_buffers.h"
#include "app/shell/status_message.h"
#include "app/views/edit_permission.h"
#include "app/views/folds.h"
#include "app/views/view_slots.h"
#include "app/windows/window_stack.h"
#include "editing/block_editing.h"
#include "editing/section_editing.h"
#include "editing/selecting.h"
#include "editing/span_targets.h"
#include "editing/table_editing.h"
#include "editing/text_editing.h"
#include "ui/core/clipboard_offer.h"

namespace quorvel::app {
namespace {

// A BlockEdit gets the caret by value, so it cannot move the selection; what happens to that is
// left to the last argument.
bool edit_block(App& app, BlockEdit change, AfterEdit after = AfterEdit::Collapse)
{
    return edit_focused(
        app, [&](Document& doc, Selection& selection) { return change(doc, selection.active); }, after);
}

void erase(App& app, void (*erase_character)(Document&, Caret&))
{
    AnchorIndex& anchors = focused_pane(app).anchors;
    edit_focused(app, [&](Document& doc, Selection& selection) {
        // With nothing selected, a character is erased only if enter_transcluded_passage agrees;
        // otherwise false ends the edit with nothing erased. A selection skips that question and
        // is deleted whole, whichever key was pressed.
        if (selection.empty() && !enter_transcluded_passage(doc, selection, anchors))
            return false;
        if (selection.empty())
            erase_character(doc, selection.active);
        else
            delete_selection(doc, selection);
        return true;
    });
}

std::string focused_selection_text(App& app)
{
    const Pane& pane = focused_pane(app);
    return selected_text(doc_of(app, pane), pane.sel);
}

/// The selection is styled once the prompt is answered, so that cancelling it leaves the document as it was.
void ask_for_target(App& app, PromptKind question, std::string suggestion)
{
    if (focused_pane(app).sel.empty())
        return;
    // Refused before the prompt opens, so that nobody types an answer that could not be used.
    if (browsing(app)) {
        flash_status(app, no_edit_notice(app));
        return;
    }
    open_prompt(app, question, std::move(suggestion));
}

void step_to_cell(App& app, Pane& pane, CellStep step)
{
    if (!table_move_cell(doc_of(app, pane), pane.sel.active, step))
        return;
    // The anchor follows the caret, or the text between the old cell and the new one would be
    // selected.
    pane.sel.anchor = pane.sel.active;
    app.relayout = true;
    app.caret_into_view = true;
    reset_blink(app);
}

void focus_next_view(App& app)
{
    const std::vector<int> views = live_views(app);
    if (views.size() < 2)
        return;
    // With views 3, 5 and 8 and the focus on 8, the place is 2 and the next view is 3. A focus
    // that is not in the list gives 3, which the remainder turns into 0, so the next view is 5.
    // The check above keeps the divisor from being zero.
    const auto place =
        static_cast<std::size_t>(std::ranges::find(views, app.focus) - views.begin()) % views.size();
    const int next = views[(place + 1) % views.size()];
    focus_view(app, next);
    // The index is the window's distance from the start of app.soft_windows, so window_of_view has
    // to return a pointer into that vector.
    if (const FloatWindow* window = window_of_view(app, next))
        raise_soft(app, static_cast<std::size_t>(window - app.soft_windows.data()));
    reset_blink(app);
}

}  // namespace

void press_backspace(App& app)
{
    if (prompt_has_keys(app))
        erase_in_prompt(app);
    else
        erase(app, delete_backward);
}

void press_delete(App& app)
{
    // While a prompt has the keys, Delete does nothing, and so cannot erase text in the document
    // behind it.
    if (!prompt_has_keys(app))
        erase(app, delete_forward);
}

void press_return(App& app, const KeyPress& press)
{
    // The prompt comes first, even with Ctrl held, and gets the modifiers to judge for itself.
    if (commit_prompt(app, press.held))
        return;
    // Ctrl adds a paragraph after the caret's block and leaves the block whole, where a plain
    // Return splits it.
    if (press.held.ctrl) {
        insert_block_after_caret(app, NodeKind::Paragraph);
        return;
    }
    edit_focused(app, [](Document& doc, Selection& selection) {
        // The selection goes first, so the block is split where the selected text stood.
        if (!selection.empty())
            delete_selection(doc, selection);
        split_block(doc, selection.active);
        return true;
    });
}

void paste_clipboard(App& app)
{
    std::string text = chrome::read_clipboard_text();
    if (text.empty())
        return;
    if (prompt_has_keys(app)) {
        // Line breaks are removed, not turned into spaces: two lines "ab" and "cd" arrive in the
        // prompt as "abcd".
        std::erase_if(text, [](char c) { return c == '\r' || c == '\n'; });
        type_into_prompt(app, text);
    } else {
        paste_into_document(app, text);
    }
}

void press_tab(App& app, const KeyPress& press)
{
    // The caret of a page that takes no edits is hidden, and Tab has nothing to do with it there.
    if (browsing(app)) {
        focus_next_view(app);
        return;
    }
    Pane& pane = focused_pane(app);
    // Shift reverses the step in a list or a table. In a code block it moves on to the next view
    // instead, since a plain Tab types a tab there and would otherwise leave no way out. List
    // items and code stay unchanged while a prompt has the keys.
    switch (doc_of(app, pane).get(pane.sel.active.node).kind) {
    case NodeKind::ListItem:
        // Folds are opened only after the item has moved, because its new place may lie inside a
        // closed one and hide the caret.
        if (!prompt_has_keys(app) && edit_block(app, press.held.shift ? outdent_list_item : indent_list_item))
            reveal_folds(app, pane, pane.sel.active.node);
        break;
    case NodeKind::Cell:
        step_to_cell(app, pane, press.held.shift ? CellStep::Previous : CellStep::Next);
        break;
    case NodeKind::CodeBlock:
        // Code is indented with tabs as often as with spaces, and a pasted tab stays as it is.
        if (press.held.shift)
            focus_next_view(app);
        else if (!prompt_has_keys(app))
            type_into_document(app, "\t");
        break;
    default: focus_next_view(app); break;
    }
}

void set_heading_by_digit(App& app, const KeyPress& press)
{
    // SDL's digit keys have consecutive codes, so SDLK_3 less SDLK_0 gives level 3. The key is not
    // checked here; the caller must pass a digit.
    const auto set_level = [level = static_cast<int>(press.key - SDLK_0)](Document& doc,
                                                                          Selection& selection) {
        return set_heading_level(doc, selection.active, level);
    };
    edit_focused(app, set_level, AfterEdit::KeepSelection);
}

bool restructure_at_caret(App& app, const Restructuring& change)
{
    if (edit_block(app, change.edit, change.after)) {
        if (!change.done.empty())
            flash_status(app, change.done);
        return true;
    }
    // On a page that takes no edits the edit has said why already.
    if (!browsing(app))
        flash_status(app, change.refused);
    return false;
}

void make_heading_at_caret(App& app)
{
    edit_block(app, make_header, AfterEdit::KeepSelection);
}

void wrap_section_at_caret(App& app)
{
    restructure_at_caret(app, {wrap_in_section, "", "Cannot wrap in section", AfterEdit::KeepSelection});
}

void wrap_article_at_caret(App& app)
{
    restructure_at_caret(app, {wrap_in_article, "", "Cannot wrap in article", AfterEdit::KeepSelection});
}

void promote_section_at_caret(App& app)
{
    // The last field is left out and takes its default, so the selection collapses here, unlike
    // after the two wraps above.
    restructure_at_caret(app, {promote_section, "Section promoted", "Cannot promote section"});
}

void demote_section_at_caret(App& app)
{
    restructure_at_caret(app, {demote_section, "Section demoted", "Cannot demote section"});
}

void insert_block_after_caret(App& app, NodeKind kind)
{
    edit_focused(app, [kind](Document& doc, Selection& selection) {
        return insert_sibling_after(doc, selection.active, kind).has_value();
    });
}

void toggle_list_at_caret(App& app, ListType type)
{
    edit_focused(app, [type](Document& doc, Selection& selection) {
        return toggle_list(doc, selection.active, type);
    });
}

void toggle_task_at_caret(App& app)
{
    edit_block(app, toggle_task_item);
}

void toggle_quote_at_caret(App& app)
{
    edit_block(app, toggle_quote, AfterEdit::KeepSelection);
}

void wrap_stretch_at_caret(App& app)
{
    const auto wrap = [](Document& doc, Selection& selection) {
        // Only the block at the selection's active end is handed over, even when the selection
        // runs across several.
        return wrap_block_in_stretch(doc, selection.active.node, selected_text(doc, selection));
    };
    edit_focused(app, wrap, AfterEdit::KeepSelection);
}

void unwrap_stretch_at_caret(App& app)
{
    edit_focused(app, [](Document& doc, Selection& selection) {
        const auto first_block = unwrap_stretch(doc, selection.active.node);
        // The caret's old place may have gone with the stretch, so it moves to the first block
        // that came out, with its other fields at their defaults. When nothing was unwrapped it
        // stays where it was.
        if (first_block)
            selection.active = {.node = *first_block};
        return first_block.has_value();
    });
}

void ask_for_stretch_summary(App& app)
{
    const Pane& pane = focused_pane(app);
    const Document& doc = doc_of(app, pane);
    const NodeId stretch = enclosing_stretch(doc, pane.sel.active.node);
    if (stretch == kNoNode)
        return;
    open_prompt(app, PromptKind::StretchSummary, std::string(doc.get(stretch).summary()));
    // Set after open_prompt, so that opening the prompt cannot overwrite it. It holds the stretch
    // found now, wherever the caret goes while the prompt is open.
    app.prompt.node = stretch;
}

void style_selected_text(App& app, InlineKind kind)
{
    const auto apply = [kind](Document& doc, Selection& selection) {
        apply_style_to_selection(doc, selection, kind);
        return true;
    };
    // Tested outside the edit, so that a key pressed with nothing selected does not start one; the
    // function itself reports a change each time.
    if (!focused_pane(app).sel.empty())
        edit_focused(app, apply, AfterEdit::KeepSelection);
}

void link_selected_text(App& app)
{
    // The suggestion is worked out even with nothing selected; ask_for_target then drops it.
    ask_for_target(app, PromptKind::LinkHref, suggest_link_target(focused_selection_text(app)));
}

void cite_selected_text(App& app)
{
    ask_for_target(app, PromptKind::CitationKey, suggest_citation_key(focused_selection_text(app)));
}

}  // namespace quorvel::app
