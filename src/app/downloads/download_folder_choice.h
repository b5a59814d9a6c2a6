#pragma once

#include <string>

namespace quorvel::app {

struct App;

bool download_folder_dialog_available();

/// Asks where to download an address, and returns at once.
void pick_download_folder(App& app, const std::string& address);

/// Starts the downloads whose folder has been chosen. Called every frame.
void poll_download_folder_picks(App& app);

}  // namespace quorvel::app
