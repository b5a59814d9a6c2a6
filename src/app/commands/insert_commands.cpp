/*
 * Inserts new blocks and objects at or after the caret. Plain blocks need only a NodeKind, while
 * tables, definition lists, columns and bibliography entries go through insert_at_caret, which
 * wraps an insertion function in edit_focused. Images, figures and transclusions open a dialog or
 * prompt first, so here they change nothing in the document.
 */
#include <string_view>

#include "app/commands/command_families.h"
#include "app/input/editing_keys.h"
#include "app/input/focused_edit.h"
#include "app/prompts/file_dialog.h"
#include "app/prompts/prompt.h"
#include "app/shell/app.h"
#include "app/shell/document_buffers.h"
#include "app/views/view_slots.h"
#include "editing/block_editing.h"
#include "editing/object_insertion.h"
#include "editing/selecting.h"
#include "editing/span_targets.h"
#include "editing/table_editing.h"
#include "foundation/text.h"

namespace quorvel::app {
namespace {

constexpr int kInsertedColumns = 2;
// Serves twice: as the key the new entry is inserted with and as the text the prompt starts from,
// so the two agree until the user changes it.
constexpr std::string_view kProvisionalKey = "key";

// The insertion function takes the document, the caret and then the extra arguments, and its
// result must offer has_value(). An empty result becomes false, which tells edit_focused that
// nothing was inserted.
template <typename Insert, typename... Arguments>
bool insert_at_caret(App& app, Insert insert, Arguments... arguments)
{
    return edit_focused(app, [&](Document& doc, Selection& selection) {
        return insert(doc, selection.active, arguments...).has_value();
    });
}

void insert_reference(App& app)
{
    // Without an inserted entry there is no key to ask for, so no prompt opens.
    if (!insert_at_caret(app, insert_biblio_entry, kProvisionalKey))
        return;
    open_prompt(app, PromptKind::CitationKey, std::string(kProvisionalKey));
    // Taken after the insertion, so the prompt holds the node where the caret stands now, not
    // where it stood before. It is set once open_prompt has started the new prompt.
    app.prompt.node = focused_pane(app).sel.active.node;
}

/// The selected text is offered as the name of a place in this document.
void ask_what_to_include(App& app)
{
    const Pane& pane = focused_pane(app);
    const std::string text = selected_text(doc_of(app, pane), pane.sel);
    // Text that already starts with '#' is kept as a target, with only its whitespace collapsed;
    // other text is turned into one by suggest_link_target. With nothing selected the prompt
    // starts empty.
    open_prompt(app, PromptKind::Include,
                text.empty() || text.starts_with('#') ? collapse_whitespace(text)
                                                      : suggest_link_target(text));
}

}  // namespace

bool run_insert_command(App& app, UiCommand command, const std::string& /*argument*/)
{
    using enum UiCommand;
    switch (command) {
    case InsertParagraph: insert_block_after_caret(app, NodeKind::Paragraph); break;
    case InsertHorizontalRule: insert_block_after_caret(app, NodeKind::Rule); break;
    case InsertNote: insert_block_after_caret(app, NodeKind::Note); break;
    case InsertCodeBlock: insert_block_after_caret(app, NodeKind::CodeBlock); break;
    case InsertTable: insert_at_caret(app, insert_table); break;
    case InsertDefinitionList: insert_at_caret(app, insert_deflist); break;
    case InsertColumns: insert_at_caret(app, insert_columns, kInsertedColumns); break;
    case InsertBibliographyEntry: insert_reference(app); break;
    case InsertImage: open_file_dialog(app, PromptKind::ImagePath); break;
    case InsertFigure: open_file_dialog(app, PromptKind::FigureImagePath); break;
    case InsertTransclude: ask_what_to_include(app); break;
    default: return false;
    }
    return true;
}

}  // namespace quorvel::app
