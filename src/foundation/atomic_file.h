#pragma once

#include <string>
#include <string_view>

namespace quorvel {

enum class FileAccess {
    Ordinary,   ///< The permissions of the file being replaced, or the user's usual ones for a new file.
    OwnerOnly,  ///< For secrets: closed to other users from the moment the file is created.
};

/// Replaces `target` so that neither a reader nor a crash ever meets half a file, creating missing
/// directories. On failure the old file stays and the reason goes to standard error. A bare file name is
/// refused, and asking `no_save` is left to the caller. Safe on any thread.
bool write_file_atomic(const std::string& target, std::string_view data,
                       FileAccess access = FileAccess::Ordinary);

/// Writes a file where nothing is yet, in a directory that exists. True once it is on the disk; a failure
/// leaves no file behind.
[[nodiscard]] bool write_new_file(const std::string& path, std::string_view data);

}  // namespace quorvel
