/*
 * Puts cache files in place by replacing them whole or by renaming a finished one.
 */
#include "store/cache_files.h"

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <system_error>

#include "foundation/atomic_file.h"
#include "foundation/files.h"
#include "foundation/text.h"

namespace quorvel {

void create_parent_dirs(const std::string& path)
{
    std::error_code ignored;
    // With an error code passed in, a directory that cannot be made sets `ignored` instead of
    // throwing.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
}

bool write_cache_file(std::string_view store, const std::string& target, std::string_view bytes)
{
    const std::optional<ReplaceFailure> failure =
        replace_file(target, bytes, FileAccess::Ordinary, Durability::Unsynced);
    if (failure)
        std::cerr << concat({store, ": cannot write ", failure->path, "\n"});
    return !failure;
}

bool move_into_place(const std::string& temp, const std::string& target)
{
    // The answer is taken before the clean-up below, so `remove_file` has no say in it.
    const bool moved = std::rename(temp.c_str(), target.c_str()) == 0;
    // Even a success leaves the name behind when both were links to one file.
    remove_file(temp);
    return moved;
}

}  // namespace quorvel
