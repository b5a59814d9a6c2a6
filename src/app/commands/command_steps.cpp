/*
 * Small steps shared by the command families: showing and hiding tool windows, moving the key
 * focus, copying text and opening addresses.
 */
#include "app/commands/command_steps.h"

#include <SDL3/SDL_clipboard.h>
#include <SDL3/SDL_error.h>

#include "app/input/cursor_and_blink.h"
#include "app/navigation/open_address.h"
#include "app/shell/app.h"
#include "app/shell/status_message.h"
#include "app/shell/tabs_and_titles.h"
#include "app/views/view_slots.h"
#include "app/windows/window_stack.h"
#include "foundation/text.h"
#include "ui/ui.h"

namespace quorvel::app {

void open_tool_window(App& app, WindowKind kind)
{
    app.tool(kind).open = true;
    focus_float(app, app.tool(kind));
}

bool toggle_tool_window(App& app, WindowKind kind)
{
    FloatWindow& window = app.tool(kind);
    if (!window.open) {
        open_tool_window(app, kind);
        return true;
    }
    // The keys are given up before the window is marked as closed, the reverse of the order in
    // open_tool_window.
    unfocus_float(app, window);
    window.open = false;
    return false;
}

void return_keys_to_document(App& app)
{
    app.ui->release_input_capture();
    app.key_focus = KeyFocus::Document;
    reset_blink(app);
}

void show_tab(App& app, BufferId id)
{
    // Works on the last tiled view, not on `app.focus`, and focuses it before its tab changes.
    focus_view(app, app.last_tiled);
    select_view_tab(app, app.last_tiled, id);
}

bool copy_text(App& app, const std::string& text)
{
    if (SDL_SetClipboardText(text.c_str()))
        return true;
    // SDL keeps only the latest error, so it is read before any other SDL call is made.
    flash_status(app, concat({"Could not copy to the clipboard: ", SDL_GetError()}));
    return false;
}

void copy_address(App& app, const std::string& address)
{
    // On failure copy_text has already put the reason in the status line, and it must not be
    // overwritten.
    if (copy_text(app, address))
        flash_status(app, "Copied " + address);
}

void navigate_or_complain(App& app, const std::string& address, std::string_view complaint)
{
    if (address.empty())
        flash_status(app, complaint);
    else
        navigate_to_url(app, address);
}

}  // namespace quorvel::app
