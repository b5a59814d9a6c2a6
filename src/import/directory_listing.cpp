/*
 * Turns a folder on disk into the markup of a page that links to its entries. The entries are read
 * and sorted first, then written under a heading: an error message if the reading failed, a link
 * to the parent, and one item per visible entry. The title decides the kind of address: a data
 * address as title gives links of that kind, while other titles give links built from the path on
 * disk.
 */
#include "import/directory_listing.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "foundation/text.h"
#include "foundation/user_dirs.h"
#include "markup/dialect/inline_writer.h"
#include "markup/markup.h"

namespace quorvel {
namespace {

namespace fs = std::filesystem;

struct Entry {
    std::string name;
    bool is_folder = false;
};

/// Folders first, each group by name. An error ends the reading and keeps what was read.
std::vector<Entry> visible_entries(const fs::path& dir, std::error_code& error)
{
    std::vector<Entry> entries;
    // The error is tested before the iterator, so a folder that cannot be opened or a failed step
    // ends the loop without an exception.
    for (fs::directory_iterator it(dir, error); !error && it != fs::directory_iterator();
         it.increment(error)) {
        std::string name = it->path().filename().string();
        // A separate error code, so that a link with no target is listed as a file and does not
        // end the whole reading.
        std::error_code dangling_link;
        if (!name.starts_with('.'))
            entries.push_back({std::move(name), it->is_directory(dangling_link)});
    }
    std::ranges::sort(entries, [](const Entry& a, const Entry& b) {
        return a.is_folder != b.is_folder ? a.is_folder : less_ci(a.name, b.name);
    });
    return entries;
}

std::string with_slash(std::string_view folder)
{
    // "docs" becomes "docs/", while "docs/" stays as it is.
    return concat({folder, folder.ends_with('/') ? "" : "/"});
}

/// Empty at the top.
std::string parent_address(const fs::path& dir, std::string_view title)
{
    if (const auto relative = strip_prefix(title, kDataScheme))
        return relative->empty() ? "" : data_address(with_slash(*relative) + "..");
    // A root is its own parent and a bare relative name such as "docs" has an empty one; both
    // count as the top.
    const fs::path parent = dir.parent_path();
    return parent.empty() || parent == dir ? "" : with_slash(parent.string());
}

std::string entry_prefix(const std::string& dir, std::string_view title)
{
    // The bare scheme is already a complete prefix, and a slash after it would change the address
    // of each entry.
    if (title == kDataScheme)
        return std::string(title);
    return with_slash(title.starts_with(kDataScheme) ? title : dir);
}

std::string list_item(std::string_view label, const std::string& target)
{
    // A target that would break the link syntax, such as "a[1].txt", is still shown, but as code
    // without a link.
    if (!is_linkable_path(target))
        return concat({"- ", markup_code_span(label), "\n"});
    return concat({"- [", escape_markup(label), "]", written_address(target), "\n"});
}

}  // namespace

std::string directory_listing(const std::string& dir, std::string_view title)
{
    std::error_code error;
    const std::vector<Entry> entries = visible_entries(dir, error);

    std::string text = concat({"# ", escape_markup(title), "\n\n"});
    if (error)
        text += concat({"Cannot read directory: ", escape_markup(error.message()), "\n\n"});
    if (const std::string parent = parent_address(dir, title); !parent.empty())
        text += list_item("../", parent);
    const std::string prefix = entry_prefix(dir, title);
    for (const Entry& entry : entries) {
        // The slash goes into both the label and the target, so a folder "b" in "/a" links to
        // "/a/b/".
        const std::string label = entry.is_folder ? entry.name + '/' : entry.name;
        text += list_item(label, prefix + label);
    }
    // Without the blank line the note would continue the item of the parent link.
    if (entries.empty() && !error)
        text += "\n*(empty)*\n";
    return text;
}

bool is_linkable_path(std::string_view address)
{
    // Spaces pass; only control characters, brackets, parentheses and backticks are refused.
    return std::ranges::none_of(address, [](char c) { return is_ascii_control(c) || is_one_of(c, "[]()`"); });
}

std::string markup_code_span(std::string_view text)
{
    const std::string line = replace_bytes(text, "\r\n", ' ');
    const std::string fence = backticks_around(line, 1);
    // A space keeps a backtick at either end of the text from merging with the fence and making it
    // longer.
    const std::string_view gap = line.starts_with('`') || line.ends_with('`') ? " " : "";
    return concat({fence, gap, line, gap, fence});
}

}  // namespace quorvel
