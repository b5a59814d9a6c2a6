#pragma once

#include <string>
#include <string_view>

#include "app/shell/command_line.h"

namespace quorvel {

/// Puts the directory options, portable mode and `--no-save` into effect, and answers `--show-paths`.
StartOutcome apply_path_options(const CliOptions& options);

/// The `datadir:` address of the welcome page; empty when it is not installed.
std::string find_default_document();

/// The markup of a new document when there is nothing else to show.
std::string fallback_document();

/// Carries out `--import-cookie` or `--import-cookies` and returns the exit status.
int run_cookie_import(const CliOptions& options);

}  // namespace quorvel
