#pragma once

#include <string>

// What the prompts do that read or write a file. Each tells the user how it went.

namespace quorvel::app {

struct App;

/// Writes the focused document to a new file, in the format that its name calls for. Never replaces a file,
/// and leaves none behind when it fails.
bool export_document(App& app, const std::string& path);

/// Copies the prompt's `source_path` to a new file.
bool save_pdf_copy(App& app, const std::string& destination);

/// Shows a file in the focused view, in place of its document.
bool open_in_focused_view(App& app, const std::string& path);

/// The path if anything is there; else the address of the installed file of that name, if there is one.
std::string path_or_installed_file(const std::string& path);

}  // namespace quorvel::app
