#pragma once

#include <string_view>

#include "app/input/focused_edit.h"
#include "document/node.h"
#include "editing/list_editing.h"

// What the editing keys do. None changes a view that takes no edits.

namespace quorvel::app {

struct App;
struct KeyPress;

// These serve the prompt instead, while one has the keys.
void press_backspace(App& app);
void press_delete(App& app);
void press_return(App& app, const KeyPress& press);
void paste_clipboard(App& app);

/// Indents a list item, moves on in a table, or else passes the focus to the next view, as it always does
/// on a page that takes no edits.
void press_tab(App& app, const KeyPress& press);

/// Makes the caret's block a heading of the digit's level, or for 0 a paragraph.
void set_heading_by_digit(App& app, const KeyPress& press);

using BlockEdit = bool (*)(Document&, Caret);

/// A change of the structure at the caret, with what is said when it is made and when it cannot be.
struct Restructuring {
    BlockEdit edit;
    std::string_view done;  ///< Nothing is said when empty.
    std::string_view refused;
    AfterEdit after = AfterEdit::Collapse;
};

/// Makes the change, and says that it did or that it cannot. True when it changed the document.
bool restructure_at_caret(App& app, const Restructuring& change);

void make_heading_at_caret(App& app);
void wrap_section_at_caret(App& app);
void wrap_article_at_caret(App& app);
void promote_section_at_caret(App& app);
void demote_section_at_caret(App& app);
void insert_block_after_caret(App& app, NodeKind kind);
void toggle_list_at_caret(App& app, ListType type);
void toggle_task_at_caret(App& app);
void toggle_quote_at_caret(App& app);

/// Folds the caret's block behind the selected text.
void wrap_stretch_at_caret(App& app);
void unwrap_stretch_at_caret(App& app);
void ask_for_stretch_summary(App& app);

// These do nothing without a selection. A link or a citation asks for its target first, and the prompt's
// answer styles the selection.
void style_selected_text(App& app, InlineKind kind);
void link_selected_text(App& app);
void cite_selected_text(App& app);

}  // namespace quorvel::app
