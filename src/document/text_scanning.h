#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

/// Maps any spelling of a horizontal alignment to "left", "center", "right" or "decimal"; empty if unknown.
std::string canonical_align(std::string_view word);

/// Whether the text reads as a number: digits among nothing but signs, separators and currency symbols.
bool numeric_text(std::string_view utf8);

/// The words that begin in `text`, where a word is a run of bytes other than spaces of XML; `after_space`
/// says whether the text before it ended on a space (or began the block), and is left saying whether this
/// text did. Eight bytes at a time, as a long paragraph is counted again after each letter typed into it.
std::uint32_t count_words(std::string_view text, bool& after_space);

/// Where an address lies in a text, counted in code points; `end` is exclusive.
struct UrlRange {
    std::uint32_t start = 0;
    std::uint32_t end = 0;

    friend bool operator==(const UrlRange&, const UrlRange&) = default;
};

/// Finds the bare http and https addresses in running text, leaving out the punctuation around them.
std::vector<UrlRange> find_urls(std::u32string_view text);

}  // namespace quorvel
