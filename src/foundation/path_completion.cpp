/*
 * Completes a partly typed path by listing one directory and keeping the names that start with its
 * last component. The typed folder is kept apart from the directory actually read, so "~/do"
 * searches the home directory yet yields results that still begin with "~/".
 */
#include "foundation/path_completion.h"

#include <algorithm>
#include <cstdlib>

#include "foundation/files.h"
#include "foundation/text.h"
#include "foundation/user_dirs.h"

namespace quorvel {
namespace {

struct TypedPath {
    std::string_view folder;  ///< Up to and including the last slash.
    std::string_view name;
};

TypedPath split_typed_path(std::string_view typed)
{
    // A lone "~" has no slash and would otherwise be matched as a file name in the working
    // directory.
    if (typed == "~")
        return {"~/", ""};
    const std::string_view name = after_last(typed, '/');
    return {typed.substr(0, typed.size() - name.size()), name};
}

std::vector<std::string> list_path_matches(const TypedPath& typed, const std::string& dir)
{
    std::vector<std::string> matches;
    for (const DirectoryEntry& entry : list_directory(dir)) {
        const bool hidden = typed.name.empty() && entry.name.starts_with('.');
        if (!hidden && entry.name.starts_with(typed.name))
            matches.push_back(concat({typed.folder, entry.name, directory_exists(entry.path) ? "/" : ""}));
    }
    std::ranges::sort(matches);
    return matches;
}

}  // namespace

std::string expand_user_path(std::string_view path)
{
    const char* home = std::getenv("HOME");
    if (home && (path == "~" || path.starts_with("~/")))
        return concat({home, path.substr(1)});
    return std::string(path);
}

std::vector<std::string> path_candidates(std::string_view typed)
{
    const TypedPath path = split_typed_path(typed);
    auto matches = list_path_matches(path, path.folder.empty() ? "." : expand_user_path(path.folder));
    // Absolute and home paths name one place only, and empty input stays with the working
    // directory, so none of them tries the other bases.
    if (typed.empty() || is_one_of(typed.front(), "/~"))
        return matches;

    // The bases are tried in order and the first with a match ends the search; results of two
    // bases are not mixed.
    for (const std::string& base : {data_dir(), environment_value("QUORVEL_SOURCE")}) {
        if (matches.empty() && !base.empty())
            matches = list_path_matches(path, concat({base, "/", path.folder}));
    }
    return matches;
}

}  // namespace quorvel
