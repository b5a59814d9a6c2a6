/*
 * Opens the find and replace prompts and runs their steps. The stepping and replacing commands
 * carry the search texts in their argument, and find_set_texts must take these in first, so that
 * the step works with them and not with earlier ones.
 */
#include "app/commands/command_families.h"
#include "app/commands/command_steps.h"
#include "app/prompts/find_bar.h"
#include "app/prompts/prompt.h"
#include "app/prompts/prompt_state.h"

namespace quorvel::app {

bool run_find_command(App& app, UiCommand command, const std::string& argument)
{
    using enum UiCommand;
    switch (command) {
    case Find: open_search(app, PromptKind::Find, SearchFocus::Take); break;
    case Replace: open_search(app, PromptKind::FindReplace, SearchFocus::Take); break;
    case FindSetTexts: find_set_texts(app, argument); break;
    // Both directions share this path; the comparison yields true for FindPrevious and false for
    // FindNext.
    case FindNext:
    case FindPrevious:
        find_set_texts(app, argument);
        find_step(app, command == FindPrevious);
        break;
    case ReplaceOne:
        find_set_texts(app, argument);
        find_replace_one(app);
        break;
    case ReplaceAll:
        find_set_texts(app, argument);
        find_replace_all(app);
        break;
    case ClosePrompt:
        close_prompt(app);
        return_keys_to_document(app);
        break;
    default: return false;
    }
    return true;
}

}  // namespace quorvel::app
