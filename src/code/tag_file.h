#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The index of definitions that ctags writes: one "name<TAB>file<TAB>address" line for each.

namespace quorvel {

/// One line of a tags file.
struct TagDef {
    std::string name{};
    std::string file{};       ///< A relative one starts from the directory of the tags file.
    std::string pattern{};    ///< What the defining line begins with; empty when only its number is given.
    bool whole_line = false;  ///< Nothing follows the pattern on that line.
    std::uint32_t line = 0;   ///< Counted from 1; 0 when not given.
    std::string kind{};

    bool operator==(const TagDef&) const = default;
};

/// The identifier that holds character `offset` of the text, or ends just before it; empty for none.
std::string identifier_at(std::string_view text, std::size_t offset, std::string_view language);

/// The nearest "tags" or ".tags" file above a local path or "file:" address, within its repository;
/// empty for none.
std::string find_tags_file(std::string_view source);

/// The definitions of a name, in the order of the file.
std::vector<TagDef> find_tags(std::string_view tags, std::string_view name);

/// The line on which a definition now stands in its file's text, counted from 1; 0 when it is gone.
std::uint32_t tag_line(const TagDef& def, std::string_view source);

}  // namespace quorvel
