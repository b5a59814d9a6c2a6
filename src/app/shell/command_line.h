#pragma once

#include <iosfwd>
#include <span>
#include <string>
#include <string_view>

namespace quorvel {

/// What the command line asked for; an empty text means the option was not given.
struct CliOptions {
    std::string font;
    std::string cookie_scope;
    bool cookie_bulk = false;  ///< A whole cookie file is to be imported, rather than one cookie.
    std::string open_path;
    std::string open_path2;
    bool fullscreen = false;
    int width = 1024;
    int height = 768;
    float ui_scale = 0;  ///< 0 leaves the scale to the display.
    std::string data_dir;
    std::string config_dir;
    std::string state_dir;
    std::string user_data_dir;
    std::string cache_dir;
    bool portable = false;
    bool no_save = false;
    bool new_session = false;
    bool show_paths = false;
};

/// How start-up goes on after one of its steps. Whatever ends it has already been printed.
enum class StartOutcome { Continue, Finished, Failed };

/// Reads the arguments, the program's name first. Prints the help, the version or the first error itself.
StartOutcome parse_cli(std::span<const char* const> arguments, CliOptions& options);

/// Writes the `--help` text.
void print_usage(std::ostream& out, std::string_view program);

}  // namespace quorvel
