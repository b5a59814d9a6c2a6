#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "foundation/text.h"

// The families of elements that more than one stage of the importer knows. Names are in lower case.

namespace quorvel {

/// A few element names. Most names that a page asks about are none of them, and a name of a length and
/// first letter that none has is told so without comparing it to each.
class NameSet {
public:
    constexpr explicit NameSet(WordList names) : names_(names)
    {
        for (const std::string_view name : names)
            if (!name.empty() && name.size() < kLengths)
                firsts_[name.size()] |= letter_bit(name.front());
    }

    bool holds(std::string_view name) const
    {
        if (!name.empty() && name.size() < kLengths && (firsts_[name.size()] & letter_bit(name.front())) == 0)
            return false;
        return is_one_of(name, names_);
    }

private:
    static constexpr std::size_t kLengths = 16;

    /// Letters that share a bit only cost a comparison.
    static constexpr std::uint64_t letter_bit(char c)
    {
        return std::uint64_t{1} << (static_cast<unsigned char>(c) % 64);
    }

    WordList names_;
    std::array<std::uint64_t, kLengths> firsts_{};
};

/// Elements that only set their text apart from what surrounds it.
inline constexpr std::string_view kBlockTags[] = {
    "p",       "div",      "section", "article", "header", "footer",  "aside",  "nav",
    "main",    "figure",   "dl",      "dt",      "dd",     "address", "center", "details",
    "summary", "fieldset", "legend",  "caption", "body",   "html",
};

/// Elements that have neither content nor an end tag.
inline constexpr std::string_view kVoidTags[] = {
    "br",  "hr",  "img",  "meta", "link",  "input", "source",
    "wbr", "col", "area", "base", "embed", "param", "track",
};

/// 1 to 6 for "h1" to "h6", and 0 for any other name.
constexpr int heading_tag_level(std::string_view name)
{
    return name.size() == 2 && name[0] == 'h' && name[1] >= '1' && name[1] <= '6' ? name[1] - '0' : 0;
}

constexpr bool is_heading_tag(std::string_view name)
{
    return heading_tag_level(name) > 0;
}

constexpr bool is_cell_tag(std::string_view name)
{
    return name == "td" || name == "th";
}

constexpr bool is_script_or_style(std::string_view name)
{
    return name == "script" || name == "style";
}

}  // namespace quorvel
