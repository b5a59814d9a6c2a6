#pragma once

#include <string>
#include <string_view>

// How the caches put a file in place: whole, through a temporary sibling of the program's naming that the
// next start clears away should a kill leave it, but without waiting for the disk as `write_file_atomic`
// does, since whatever a crash loses can be fetched again.

namespace quorvel {

/// A failure is left for the writing that follows to report.
void create_parent_dirs(const std::string& path);

/// Replaces `target` whole, creating its directories. On failure the old file stays, and `store` is named
/// on standard error with the file that could not be written.
bool write_cache_file(std::string_view store, const std::string& target, std::string_view bytes);

/// Renames a temporary sibling over its target. Either way the temporary name is gone.
bool move_into_place(const std::string& temp, const std::string& target);

}  // namespace quorvel
