#pragma once

#include <string>
#include <string_view>

#include "app/shell/ids.h"
#include "foundation/string_map.h"

namespace quorvel::app {

struct App;

/// Gives a buffer a tab after that of its opener and the opener's descendants; at the end for opener 0.
void insert_tab(App& app, BufferId id, BufferId opener);

/// Shows a buffer in a view, at the place where it was left.
void select_view_tab(App& app, int view, BufferId id);

/// Takes a buffer's tab away and keeps the buffer. The last tab is replaced by an untitled one.
void leave_tab(App& app, BufferId id);

/// Removes a buffer with its tab and its windows.
void drop_buffer(App& app, BufferId id);

/// As `drop_buffer`, but a buffer whose tab was closed earlier can still be reopened.
void remove_buffer(App& app, BufferId id);

/// Closes a tab and remembers it among the last ten.
void close_tab(App& app, BufferId id);

/// Reopens the most recently closed tab. False when there is none.
bool restore_closed_tab(App& app);

/// Moves a tab into a new document window dropped at a point of the main window.
void tear_tab(App& app, BufferId id, int x, int y);

/// Opens a file in a document window. An empty title leaves the window its usual one.
void open_browse(App& app, const std::string& path, std::string_view title);

/// The short name of a path: its file name, or its folder's name and a slash.
std::string path_title(std::string_view path);

std::string buffer_tab_label(const App& app, BufferId id);
/// The same, with the names of paths kept in `names` from one call to the next: finding what an address
/// names takes every service's parser.
std::string buffer_tab_label(const App& app, BufferId id, StringMap<std::string>& names);

/// Renames the main window after the open buffers.
void update_title(App& app);

}  // namespace quorvel::app
