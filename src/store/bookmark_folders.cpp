#include "store/bookmark_folders.h"

#include <algorithm>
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

/// Ends each name in a sort key. No normalised name holds it, and it sorts below every byte that one does.
constexpr char kEndOfName = '\0';

/// A key whose byte order is the tree order of normalised paths: each name in lower case, then as it is.
std::string tree_order_key(std::string_view path)
{
    std::string key;
    key.reserve(2 * path.size() + 2);
    for (const std::string_view name : split(path, '/')) {
        for (const char c : name)
            key += ascii_lower(c);
        key += kEndOfName;
        key += name;
        key += kEndOfName;
    }
    return key;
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

    std::vector<std::pair<std::string, std::string>> keyed;
    keyed.reserve(listed.size());
    for (auto node = listed.begin(); node != listed.end();) {
        auto path = std::move(listed.extract(node++).value());
        keyed.emplace_back(tree_order_key(path), std::move(path));
    }
    std::ranges::sort(keyed);
    std::vector<std::string> list;
    list.reserve(keyed.size());
    for (auto& [key, path] : keyed)
        list.push_back(std::move(path));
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
