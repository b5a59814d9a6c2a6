#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

/// The path with `HOME` in place of a leading "~" that stands alone or before a slash.
std::string expand_user_path(std::string_view path);

/// The paths that begin with what was typed, in byte order and in the form typed. Directories end in a
/// slash, and hidden names need their dot typed. A relative path that matches nothing in the working
/// directory is tried below the data directory, then below `QUORVEL_SOURCE`.
std::vector<std::string> path_candidates(std::string_view typed);

}  // namespace quorvel
