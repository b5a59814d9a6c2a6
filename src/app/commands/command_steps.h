#pragma once

#include <string>
#include <string_view>

#include "app/shell/ids.h"
#include "app/windows/float_window.h"

namespace quorvel::app {

struct App;

// What several families of commands have in common.

/// Inverts a flag and answers its new value.
inline bool flip(bool& flag)
{
    flag = !flag;
    return flag;
}

/// Shows a tool window and gives it the keys.
void open_tool_window(App& app, WindowKind kind);

/// Shows a tool window in that way, or hides it. True when it is now shown.
bool toggle_tool_window(App& app, WindowKind kind);

/// Takes the keys from the chrome and the panels.
void return_keys_to_document(App& app);

/// Shows a buffer in the tile that the tab strip drives, and focuses that tile.
void show_tab(App& app, BufferId id);

/// False, with the reason in the status line, when the clipboard does not take the text.
bool copy_text(App& app, const std::string& text);

/// Puts an address on the clipboard and says so.
void copy_address(App& app, const std::string& address);

/// Opens an address in the focused view; for an empty one, shows `complaint` instead.
void navigate_or_complain(App& app, const std::string& address, std::string_view complaint);

}  // namespace quorvel::app
