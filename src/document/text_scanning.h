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

/// Where an address lies in a text, counted in code points; `end` is exclusive.
struct UrlRange {
    std::uint32_t start = 0;
    std::uint32_t end = 0;

    friend bool operator==(const UrlRange&, const UrlRange&) = default;
};

/// Finds the bare http and https addresses in running text, leaving out the punctuation around them.
std::vector<UrlRange> find_urls(std::u32string_view text);

}  // namespace quorvel
