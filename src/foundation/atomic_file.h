#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quorvel {

enum class FileAccess {
    Ordinary,   ///< The permissions of the file being replaced, or the user's usual ones for a new file.
    OwnerOnly,  ///< For secrets: closed to other users from the moment the file is created.
};

enum class Durability {
    Synced,    ///< On the disk before it takes the target's place: what a person keeps.
    Unsynced,  ///< Left to the system to write out when it will: a cache's, which can be made again.
};

/// Where replacing a file went wrong.
enum class ReplaceStep {
    Target,     ///< The path holds a zero byte or names no directory.
    Directory,  ///< A missing directory could not be created.
    Temporary,  ///< The sibling that takes the new content could not be created.
    Write,      ///< Writing, syncing or closing the sibling failed.
    Rename,     ///< The sibling could not take the target's place.
};

struct ReplaceFailure {
    ReplaceStep step = ReplaceStep::Write;
    std::string path;    ///< The directory, sibling or target that the step was about.
    std::string reason;  ///< The system's, for the steps that have one.
};

/// Replaces `target` so that neither a reader nor a crash ever meets half a file, creating missing
/// directories, and says nothing. On failure the old file stays and no sibling is left behind; after a
/// crash neither is one, where the file system can make files that have no name yet. An unsynced file is
/// whole for every reader, but a crash of the system may lose it. Asking `no_save` is left to the caller.
/// Safe on any thread.
std::optional<ReplaceFailure> replace_file(const std::string& target, std::string_view data,
                                           FileAccess access = FileAccess::Ordinary,
                                           Durability durability = Durability::Synced);

/// Replaces `target` so that neither a reader nor a crash ever meets half a file, creating missing
/// directories. On failure the old file stays and the reason goes to standard error. A bare file name is
/// refused without a word, and asking `no_save` is left to the caller. Safe on any thread.
bool write_file_atomic(const std::string& target, std::string_view data,
                       FileAccess access = FileAccess::Ordinary);

/// Writes a file where nothing is yet, in a directory that exists, and says what went wrong, if anything.
/// A failure or a crash leaves no file under the name, nor beside it where the file system can make files
/// that have no name yet. The first in a folder in a run removes from it the siblings that killed writers of
/// this machine left there, whichever file they were to replace, once the process that wrote each is gone.
[[nodiscard]] std::optional<ReplaceFailure> create_new_file(const std::string& path, std::string_view data);

/// As `create_new_file`: true once the file is on the disk.
[[nodiscard]] bool write_new_file(const std::string& path, std::string_view data);

}  // namespace quorvel
