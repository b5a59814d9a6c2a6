#pragma once

#include <string>
#include <string_view>

namespace quorvel::app {

struct App;

void draw_downloads_panel(App& app);
float downloads_max_scroll(const App& app, int client_height);
void click_downloads_panel(App& app, int x, int y);

/// True when the press belongs to this window.
bool right_click_downloads_panel(App& app, int x, int y);

/// Carries out a word of the menu for the download that it was opened on.
void download_action(App& app, std::string_view action);

/// The "file://" address of a path.
std::string file_uri(std::string_view path);

/// Has the system show the folder that holds a file.
void open_folder(App& app, const std::string& path);

}  // namespace quorvel::app
