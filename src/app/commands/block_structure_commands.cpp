/*
 * Carries out the commands that change the structure of the blocks around the caret: lists,
 * quotes, stretches, headings and sections. A command either goes straight to a function that
 * works at the caret, or hands an editing function to one of the helpers here. The helpers differ
 * in what follows the edit: restructure passes on messages for success and refusal,
 * renest_list_item opens folds, and set_block_level does neither.
 */
#include <string_view>

#include "app/commands/command_families.h"
#include "app/input/editing_keys.h"
#include "app/input/focused_edit.h"
#include "app/shell/app.h"
#include "app/shell/status_message.h"
#include "app/views/folds.h"
#include "app/views/view_slots.h"
#include "editing/list_editing.h"
#include "editing/section_editing.h"

namespace quorvel::app {
namespace {

/// The menu's changes of structure say what they did, and also what they could not do.
void restructure(App& app, BlockEdit change, std::string_view done, std::string_view refused)
{
    restructure_at_caret(app, {change, done, refused, AfterEdit::KeepSelection});
}

// `change` is one of the list functions and gets only the active end of the selection, so a
// selection over several items does not pass its other end.
void renest_list_item(App& app, BlockEdit change)
{
    Pane& pane = focused_pane(app);
    // Only a change that took place opens folds. The caret is read from the pane after the edit,
    // so it is the node where the caret ended up that gets revealed.
    if (edit_focused(app,
                     [change](Document& doc, Selection& selection) { return change(doc, selection.active); }))
        reveal_folds(app, pane, pane.sel.active.node);
}

/// Level 0 is a paragraph.
void set_block_level(App& app, int level)
{
    // The result is not used, so a block that cannot take the level gets no message from here,
    // unlike the commands that go through restructure.
    edit_focused(
        app,
        [level](Document& doc, Selection& selection) {
            return set_heading_level(doc, selection.active, level);
        },
        AfterEdit::KeepSelection);
}

}  // namespace

bool run_block_structure_command(App& app, UiCommand command, const std::string& /*argument*/)
{
    using enum UiCommand;
    switch (command) {
    case UnorderedList: toggle_list_at_caret(app, ListType::Bulleted); break;
    case OrderedList: toggle_list_at_caret(app, ListType::Numbered); break;
    case TaskItem: toggle_task_at_caret(app); break;
    case BlockQuote: toggle_quote_at_caret(app); break;
    case IndentListItem: renest_list_item(app, indent_list_item); break;
    case OutdentListItem: renest_list_item(app, outdent_list_item); break;

    case WrapInStretch: wrap_stretch_at_caret(app); break;
    case EditStretchSummary: ask_for_stretch_summary(app); break;
    case UnwrapStretch: unwrap_stretch_at_caret(app); break;

    // Turning a heading back into a paragraph takes the same path as the six depths, with level 0.
    case ParagraphDemote: set_block_level(app, 0); break;
    case HeadingDepth1: set_block_level(app, 1); break;
    case HeadingDepth2: set_block_level(app, 2); break;
    case HeadingDepth3: set_block_level(app, 3); break;
    case HeadingDepth4: set_block_level(app, 4); break;
    case HeadingDepth5: set_block_level(app, 5); break;
    case HeadingDepth6: set_block_level(app, 6); break;
    // Names no depth, leaving that to make_header, and unlike the depth commands it reports a
    // refusal.
    case MakeHeading: restructure(app, make_header, "Heading", "Cannot make a heading of this block"); break;

    case WrapInSection:
        restructure(app, wrap_in_section, "Wrapped in section", "Cannot wrap in section");
        break;
    case WrapInArticle:
        restructure(app, wrap_in_article, "Wrapped in article", "Cannot wrap in article");
        break;
    case UnwrapSectionArticle:
        restructure(app, unwrap_sectioning, "Unwrapped section/article", "No section or article to unwrap");
        break;
    case PromoteSection: promote_section_at_caret(app); break;
    case DemoteSection:
        restructure(app, demote_section, "Section demoted",
                    "Cannot demote section (need previous section sibling)");
        break;
    case MoveSectionUp:
        restructure(app, move_section_up, "Section moved up", "Cannot move section up");
        break;
    case MoveSectionDown:
        restructure(app, move_section_down, "Section moved down", "Cannot move section down");
        break;
    default: return false;
    }
    return true;
}

}  // namespace quorvel::app
