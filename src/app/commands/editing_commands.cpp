/*
 * Carries out the editing commands: undo and redo, clipboard work, selecting, duplicating and
 * moving blocks, and keys from the virtual keyboard. run_editing_command picks the helper, and
 * most changes to the document reach it as a callback given to edit_focused, whose bool result
 * says whether the edit took place. Undo and redo instead apply a step of the buffer's history
 * directly, so they do the follow-up work on views, layout and notes themselves. Everything acts
 * on the focused pane, except that copying may read the context panel.
 */
#include <string_view>

#include "app/commands/command_families.h"
#include "app/commands/command_steps.h"
#include "app/hypertext/view_address.h"
#include "app/input/cursor_and_blink.h"
#include "app/input/focused_edit.h"
#include "app/input/system_input.h"
#include "app/library/drafts.h"
#include "app/shell/app.h"
#include "app/shell/document_buffers.h"
#include "app/shell/platform_hooks.h"
#include "app/shell/status_message.h"
#include "app/views/folds.h"
#include "app/views/placement.h"
#include "app/views/view_layout.h"
#include "app/views/view_modes.h"
#include "app/views/view_slots.h"
#include "document/text_queries.h"
#include "editing/block_editing.h"
#include "editing/selecting.h"
#include "editing/text_editing.h"
#include "ui/core/clipboard_offer.h"

namespace quorvel::app {
namespace {

constexpr std::string_view kNoWebAddress = "No web address for this page";

// Undo and redo differ only in the History member passed as step, so both share the same
// follow-up. When the step returns false there was nothing to apply, and the function leaves
// before it touches layouts or notes.
void step_through_edits(App& app, bool (History::*step)(Document&, Selection&))
{
    // A drag that changed the document is a step of its own, the latest.
    finish_drag_edit(app);
    Pane& pane = focused_pane(app);
    DocBuffer& buffer = buf(app, pane.buffer);
    // Built before the step and asked to follow the change after it, so the other views'
    // selections are taken from the document as it was.
    const OtherViewsSelections others(app);
    if (!(buffer.history.*step)(buffer.doc, pane.sel))
        return;
    // The caret is made valid first and the anchor copied from it afterwards, so the selection
    // ends up empty with both ends at one valid place. The pane's layout is then emptied because
    // it was made for the text before the step.
    ensure_valid_caret(buffer.doc, pane.sel.active);
    pane.sel.anchor = pane.sel.active;
    pane.layout = {};
    others.follow_change(app);
    refresh_views_of_buf(app, buffer.id, app.focus, false);
    drop_height_hints_for_buf(app, buffer.id);
    forget_discard_warnings(app);
    note_edit(app, buffer);
    note_undone_to_saved(app, buffer.id);
    reset_blink(app);
    // The caret stands where the change was made: a change out of sight would be undone unseen.
    reveal_edited_node(app, pane.sel.active.node);
    app.relayout = app.caret_into_view = true;
}

void cut_selection(App& app)
{
    const Pane& pane = focused_pane(app);
    const std::string text = selected_text(doc_of(app, pane), pane.sel);
    // Copying comes before deleting: if copy_text reports failure, the selected text stays in the
    // document instead of being lost.
    if (text.empty() || !copy_text(app, text))
        return;
    edit_focused(app, [](Document& doc, Selection& selection) {
        delete_selection(doc, selection);
        return true;
    });
}

void copy_selection(App& app)
{
    const ContextPanel& context = app.context;
    // The context panel is the source only when it has the keys, its window is open, it holds a
    // document and something is selected there. If one of these fails, the focused pane is copied
    // from, even while the panel is open.
    const bool from_context = app.key_focus == KeyFocus::Context && app.tool(WindowKind::Context).open &&
                              context.has_doc && !context.selection.empty();
    const std::string text =
        from_context ? selected_text(context.doc, context.selection) : copied_text(app, focused_pane(app));
    if (!text.empty())
        copy_text(app, text);
}

void copy_or_complain(App& app, const std::string& address, std::string_view complaint)
{
    if (address.empty())
        flash_status(app, complaint);
    else
        copy_address(app, address);
}

void open_in_browser(App& app, const std::string& address)
{
    if (address.empty()) {
        flash_status(app, kNoWebAddress);
        return;
    }
    const bool opened = open_external_url(address) == ExternalOpen::Opened;
    flash_status(app, (opened ? "Opened " : "Could not open ") + address + " in the browser");
}

// Without a copy the result is false and the caret is left alone. For a text block only the node
// of the new caret is given, so its other members take their default values.
bool duplicate_caret_block(Document& doc, Selection& selection)
{
    const auto copy = duplicate_block(doc, selection.active.node);
    // The copy of a table or a figure has no text of its own to start at: the caret stays where it was.
    if (copy && is_text_node_kind(doc.get(*copy).kind))
        selection.active = {.node = *copy};
    return copy.has_value();
}

// The callback hands over just the caret's node and leaves the selection untouched, which goes
// with the KeepSelection passed to edit_focused.
void move_caret_block(App& app, bool (*move)(Document&, NodeId))
{
    edit_focused(
        app, [move](Document& doc, Selection& selection) { return move(doc, selection.active.node); },
        AfterEdit::KeepSelection);
}

/// A key of the virtual keyboard sends its text, a backspace or a line feed.
void type_key(App& app, std::string_view key)
{
    if (key.empty())
        return;
    AnchorIndex& anchors = focused_pane(app).anchors;
    edit_focused(app, [key, &anchors](Document& doc, Selection& selection) {
        // A line feed splits at the block, as the Enter key does; text goes where a typed letter would.
        if (key != "\n" && selection.empty() && !enter_transcluded_passage(doc, selection, anchors))
            return false;
        // Read before the deletion, because afterwards the selection no longer tells whether there
        // was one. A backspace over a selected "abc" removes those three letters and stops there;
        // with nothing selected it goes on to delete_backward. Letters and line feeds are put in
        // after the selected text is gone.
        const bool replacing = !selection.empty();
        if (replacing)
            delete_selection(doc, selection);
        if (key == "\n")
            split_block(doc, selection.active);
        else if (key != "\b")
            insert_text(doc, selection.active, key);
        else if (!replacing)
            delete_backward(doc, selection.active);
        return true;
    });
}

}  // namespace

// True means that the command belongs to this family, not that something changed: Paste with an
// empty clipboard still returns true. The argument is read for TypeText alone.
bool run_editing_command(App& app, UiCommand command, const std::string& argument)
{
    using enum UiCommand;
    Pane& pane = focused_pane(app);
    switch (command) {
    case Undo: step_through_edits(app, &History::undo); break;
    case Redo: step_through_edits(app, &History::redo); break;
    case Cut: cut_selection(app); break;
    case Copy: copy_selection(app); break;
    case CopyPageURL: copy_or_complain(app, pane_address(app, pane), "No page URL"); break;
    case CopyWebPageURL: copy_or_complain(app, pane_web_url(app, pane), kNoWebAddress); break;
    case OpenInBrowser: open_in_browser(app, pane_browser_url(app, pane)); break;
    case Paste:
        if (const std::string text = chrome::read_clipboard_text(); !text.empty())
            paste_into_document(app, text);
        break;
    // The three selecting commands write to the pane's selection directly, without edit_focused,
    // since they leave the document as it is.
    case SelectAll: select_all(doc_of(app, pane), pane.sel); break;
    case SelectBlock: select_node(doc_of(app, pane), pane.sel, pane.sel.active.node); break;
    case ExpandSelection: expand_selection(doc_of(app, pane), pane.sel); break;
    case DuplicateBlock: edit_focused(app, duplicate_caret_block); break;
    case MoveBlockUp: move_caret_block(app, move_block_up); break;
    case MoveBlockDown: move_caret_block(app, move_block_down); break;
    case TypeText: type_key(app, argument); break;
    default: return false;
    }
    return true;
}

}  // namespace quorvel::app
