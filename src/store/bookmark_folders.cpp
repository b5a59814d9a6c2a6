#include "store/bookmark_folders.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "foundation/ascii.h"
#include "foundation/text.h"

namespace quorvel {

namespace {

bool name_less(std::string_view a, std::string_view b)
{
    return equals_ci(a, b) ? a < b : less_ci(a, b);
}

/// Moves everything within `source` to the same place within `target`. Both are normalised.
void refolder(std::vector<Bookmark>& bookmarks, std::vector<std::string>& folders, std::string_view source,
              std::string_view target, std::vector<std::uint32_t>* changed)
{
    const auto move_if_within = [&](std::string& folder) {
        if (!bookmark_folder_within(folder, source))
            return false;
        folder = normalize_bookmark_folder(folder.replace(0, source.size(), target));
        return true;
    };
    for (std::string& folder : folders)
        move_if_within(folder);
    for (std::uint32_t index = 0; index < bookmarks.size(); ++index)
        if (move_if_within(bookmarks[index].folder) && changed)
            changed->push_back(index);
}

}  // namespace

std::string normalize_bookmark_folder(std::string_view path)
{
    std::string printable(path);
    std::ranges::replace_if(
        printable, [](unsigned char byte) { return byte < ' '; }, ' ');
    std::string normal;
    for (const std::string_view name : split(printable, '/'))
        append_separated(normal, "/", trimmed(name));
    return normal;
}

std::string bookmark_folder_parent(std::string_view path)
{
    return std::string(split_last(path, '/').value_or(TextHalves{}).before);
}

std::string_view bookmark_folder_leaf(std::string_view path)
{
    return after_last(path, '/');
}

bool bookmark_folder_within(std::string_view folder, std::string_view root)
{
    return root.empty() || (consume_prefix(folder, root) && (folder.empty() || folder.front() == '/'));
}

bool bookmark_folder_less(std::string_view a, std::string_view b)
{
    return std::ranges::lexicographical_compare(split(a, '/'), split(b, '/'), name_less);
}

std::vector<std::string> bookmark_folder_list(const std::vector<Bookmark>& bookmarks,
                                              const std::vector<std::string>& folders)
{
    // A path met before brought its ancestors with it, so the climb stops there: a deep tree costs each of
    // its folders once rather than once for every bookmark below it.
    std::unordered_set<std::string> listed;
    const auto add_with_ancestors = [&](const std::string& folder) {
        // Most bookmarks share their folder with others, and a folder that is listed as it stands is normal.
        if (listed.contains(folder))
            return;
        for (std::string path = normalize_bookmark_folder(folder);
             !path.empty() && listed.insert(path).second; path = bookmark_folder_parent(path)) {
        }
    };
    std::ranges::for_each(folders, add_with_ancestors);
    std::ranges::for_each(bookmarks, add_with_ancestors, &Bookmark::folder);

    // Every ancestor of a listed path is listed too, so the tree order is the walk of the tree from the top,
    // each folder's subfolders in the order of their names: no path is compared with more than its siblings.
    std::vector<std::string> paths;
    paths.reserve(listed.size());
    for (auto node = listed.begin(); node != listed.end();)
        paths.push_back(std::move(listed.extract(node++).value()));
    std::unordered_map<std::string_view, std::uint32_t> index_of;
    index_of.reserve(paths.size());
    for (std::uint32_t index = 0; index < paths.size(); ++index)
        index_of.emplace(paths[index], index);
    std::vector<std::uint32_t> top;
    std::vector<std::vector<std::uint32_t>> children(paths.size());
    for (std::uint32_t index = 0; index < paths.size(); ++index) {
        const std::optional<TextHalves> halves = split_last(paths[index], '/');
        (halves ? children[index_of.at(halves->before)] : top).push_back(index);
    }
    const auto by_name = [&](std::uint32_t a, std::uint32_t b) {
        return name_less(bookmark_folder_leaf(paths[a]), bookmark_folder_leaf(paths[b]));
    };
    std::vector<std::string> list;
    list.reserve(paths.size());
    std::vector<std::uint32_t> to_walk;
    const auto push_sorted = [&](std::vector<std::uint32_t>& level) {
        std::ranges::sort(level, by_name);
        to_walk.insert(to_walk.end(), level.rbegin(), level.rend());
        level = {};
    };
    push_sorted(top);
    while (!to_walk.empty()) {
        const std::uint32_t index = to_walk.back();
        to_walk.pop_back();
        push_sorted(children[index]);
        list.push_back(std::move(paths[index]));
    }
    return list;
}

bool bookmark_folder_move(std::vector<Bookmark>& bookmarks, std::vector<std::string>& folders,
                          std::string_view source, std::string_view target,
                          std::vector<std::uint32_t>* changed)
{
    const std::string from = normalize_bookmark_folder(source);
    const std::string to = normalize_bookmark_folder(target);
    if (from.empty() || bookmark_folder_within(to, from))
        return false;
    refolder(bookmarks, folders, from, to, changed);
    folders.push_back(to);
    folders = bookmark_folder_list(bookmarks, folders);
    return true;
}

void bookmark_folder_remove(std::vector<Bookmark>& bookmarks, std::vector<std::string>& folders,
                            std::string_view path, std::vector<std::uint32_t>* changed)
{
    const std::string removed = normalize_bookmark_folder(path);
    if (removed.empty())
        return;
    refolder(bookmarks, folders, removed, bookmark_folder_parent(removed), changed);
    folders = bookmark_folder_list(bookmarks, folders);
}

}  // namespace quorvel
