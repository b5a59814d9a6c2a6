#pragma once

#include <string>

namespace quorvel::app {

struct App;

/// The local path that a "file:" argument names, with its locator; any other argument as it is.
std::string start_argument_path(const std::string& argument);

/// Opens what the command line names, or the welcome page, in tabs and in the two tiles.
void open_start_documents(App& app);

/// Begins the tiles' histories and shows the split if there are two documents.
void record_start_pages(App& app);

/// Navigates the tiles whose start argument is a network address or a place within a document.
void navigate_start_addresses(App& app);

}  // namespace quorvel::app
