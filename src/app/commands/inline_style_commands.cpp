/*
 * Maps each inline style command to a call on the selected text, passing the InlineKind for plain
 * styles and using separate functions for links and citations, and returns false for other
 * commands.
 */
#include "app/commands/command_families.h"
#include "app/input/editing_keys.h"
#include "document/node.h"

namespace quorvel::app {

bool run_inline_style_command(App& app, UiCommand command, const std::string& /*argument*/)
{
    using enum UiCommand;
    switch (command) {
    case Bold: style_selected_text(app, InlineKind::Strong); break;
    case Italic: style_selected_text(app, InlineKind::Em); break;
    case Strikethrough: style_selected_text(app, InlineKind::Strike); break;
    case InlineCode: style_selected_text(app, InlineKind::Code); break;
    case Link: link_selected_text(app); break;
    case Citation: cite_selected_text(app); break;
    default: return false;
    }
    return true;
}

}  // namespace quorvel::app
