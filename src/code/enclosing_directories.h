#pragma once

#include <filesystem>
#include <string_view>
#include <vector>

namespace quorvel {

/// The directories in which to look for the project of a file: its own and then those above it, up to the
/// top of its repository or of the file system, and 64 at most.
std::vector<std::filesystem::path> enclosing_directories(std::string_view file);

}  // namespace quorvel
