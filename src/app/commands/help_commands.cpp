/*
 * Carries out the help commands: the help window, hover help, the virtual keyboard, the about page
 * and the bundled documents. Bundled documents are named by a relative path or an example name,
 * which find_data_address turns into an address before it is opened.
 */
#include <iostream>

#include "app/about/about_page.h"
#include "app/commands/command_families.h"
#include "app/commands/command_steps.h"
#include "app/navigation/open_address.h"
#include "app/prompts/file_dialog.h"
#include "app/shell/app.h"
#include "app/shell/document_loading.h"
#include "app/shell/panel_documents.h"
#include "app/shell/status_message.h"
#include "app/shell/tabs_and_titles.h"
#include "app/views/edit_permission.h"
#include "app/views/view_slots.h"
#include "app/windows/hover_help.h"
#include "foundation/text.h"

namespace quorvel::app {
namespace {

void toggle_help(App& app)
{
    // A true result is taken to mean that the window is now open; only then is the help document
    // needed and its layout marked stale.
    if (!toggle_tool_window(app, WindowKind::Help))
        return;
    ensure_help_doc(app);
    app.help_layout_stale = true;
}

void toggle_virtual_keyboard(App& app)
{
    // flip returns the new value, so this branch is the one for switching off. Switching off does
    // not lock the pane again.
    if (!flip(app.virtual_keyboard)) {
        flash_status(app, "Virtual keyboard off");
    } else if (browsing(app) && !focused_read_only(app)) {
        // Reached only while browsing a document that is not read-only. A read-only one gets the
        // keyboard without being unlocked.
        set_pane_locked(app, focused_pane(app), false);
        flash_status(app, "Virtual keyboard — unlocked for editing");
    } else {
        flash_status(app, "Virtual keyboard on");
    }
}

void open_example(App& app, const std::string& name)
{
    if (name.empty())
        return;
    const std::string address = find_data_address(name);
    // An empty address means the example was not found, which is kept apart from one that was
    // found but failed to open. On success the message shows just the part after the last slash,
    // such as "semantic.xml" for "examples/semantic.xml".
    if (address.empty()) {
        flash_status(app, "Example not found: " + name);
        std::cerr << "Example not found: " << name << " (see --data-dir)\n";
    } else if (navigate_to_url(app, address)) {
        flash_status(app, concat({"Opened example: ", after_last(address, '/')}));
    } else {
        flash_status(app, "Failed to open: " + name);
    }
}

}  // namespace

bool run_help_command(App& app, UiCommand command, const std::string& argument)
{
    using enum UiCommand;
    switch (command) {
    case Help: toggle_help(app); break;
    case ToggleHelpPanel: toggle_hover_help(app); break;
    case ToggleVirtualKeyboard: toggle_virtual_keyboard(app); break;
    case OpenInWindow: open_file_dialog(app, PromptKind::OpenInWindow); break;
    case FormatReference: open_browse(app, find_data_address("FORMAT.md"), "FORMAT.md — format spec"); break;
    case About: navigate_to_url(app, std::string(kAboutAddress)); break;
    case OpenBrowse:
        open_browse(app, find_data_address("examples/semantic.xml"), "semantic.xml — demo");
        break;
    case OpenExample: open_example(app, argument); break;
    default: return false;
    }
    return true;
}

}  // namespace quorvel::app
