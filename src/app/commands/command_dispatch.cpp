/*
 * Takes a command from the interface to the family that carries it out. execute_command ends any
 * style preview and refuses edits while browsing, then run_command offers the command to the
 * families in turn until one answers true. Code that calls run_command directly passes by both of
 * those steps.
 */
#include "app/commands/command_dispatch.h"

#include <algorithm>
#include <array>
#include <optional>

#include "app/commands/command_families.h"
#include "app/shell/status_message.h"
#include "app/views/edit_permission.h"
#include "app/views/view_style.h"

namespace quorvel::app {
namespace {

// A family is reached only through this list, so a new one has to be added here as well as
// declared.
constexpr std::array kFamilies{
    run_navigation_command,   run_context_command,         run_panel_command,     run_explorer_command,
    run_bookmark_command,     run_annotation_command,      run_reply_command,     run_tab_command,
    run_document_command,     run_editing_command,         run_find_command,      run_inline_style_command,
    run_insert_command,       run_block_structure_command, run_split_command,     run_tool_and_media_command,
    run_search_command,       run_page_tool_command,       run_view_mode_command, run_help_command,
    run_view_setting_command, run_preference_command,      run_style_command,
};

bool changes_document(UiCommand command)
{
    using enum UiCommand;
    switch (command) {
    case RevertToSaved:
    case Undo:
    case Redo:
    case Cut:
    case Paste:
    case DuplicateBlock:
    case MoveBlockUp:
    case MoveBlockDown:
    case Replace:
    case ReplaceAll:
    case TypeText: return true;
    // Relies on the order of the enumerators in UiCommand: whatever stands from ReplaceOne to
    // ParagraphDemote counts as an edit. Editing commands outside that range have to be listed
    // above.
    default: return command >= ReplaceOne && command <= ParagraphDemote;
    }
}

}  // namespace

bool run_command(App& app, UiCommand command, const std::string& argument)
{
    return std::ranges::any_of(kFamilies, [&](auto family) { return family(app, command, argument); });
}

void execute_command(App& app, UiCommand command, const std::string& argument)
{
    if (command == UiCommand::None)
        return;
    // Comes before the permission check, so a preview ends even when the command is then refused.
    preview_style(app, std::nullopt);
    if (changes_document(command) && browsing(app)) {
        flash_status(app, no_edit_notice(app));
        return;
    }
    // The caller's text may belong to a buffer, a menu or a list that the command is about to change.
    run_command(app, command, std::string(argument));
}

}  // namespace quorvel::app
