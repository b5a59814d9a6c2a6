/*
 * Climbs from a file's absolute path one parent at a time, gathering directories nearest first.
 */
#include "code/enclosing_directories.h"

#include <cstddef>
#include <system_error>

#include "foundation/files.h"

namespace quorvel {

std::vector<std::filesystem::path> enclosing_directories(std::string_view file)
{
    constexpr std::size_t kMaxDirectories = 64;
    std::error_code error;
    std::filesystem::path path = std::filesystem::absolute(file, error).lexically_normal();

    std::vector<std::filesystem::path> directories;
    // The root has no relative path, so it is the last one pushed: "/a/b.c" gives "/a", then "/".
    while (path.has_relative_path() && directories.size() < kMaxDirectories) {
        path = path.parent_path();
        directories.push_back(path);
        if (path_exists(path / ".git"))
            break;
    }
    return directories;
}

}  // namespace quorvel
