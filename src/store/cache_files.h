#pragma once

#include <string>
#include <string_view>

// How the caches put a file in place: through a temporary sibling, but without waiting for the disk as
// `write_file_atomic` does, since whatever a crash loses can be fetched again.

namespace quorvel {

/// A failure is left for the writing that follows to report.
void create_parent_dirs(const std::string& path);

/// Writes a temporary file. On failure it is removed, and `store` is named on standard error.
bool write_temp_file(std::string_view store, const std::string& temp, std::string_view bytes);

/// Renames a temporary file over its target. Either way the temporary name is gone.
bool move_into_place(const std::string& temp, const std::string& target);

}  // namespace quorvel
