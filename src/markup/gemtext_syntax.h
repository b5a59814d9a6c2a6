#pragma once

#include <algorithm>
#include <cstdint>
#include <string_view>

namespace quorvel {

inline constexpr std::string_view kGemtextFence = "```";
inline constexpr int kMaxGemtextHeadingLevel = 3;

/// A line of preformatted text that begins with the fence would close it. Such a line is written with a
/// blank before it, and so is one that already has blanks before the fence, so that the reader can take
/// one blank off each line of blanks and a fence, and leave every other line of code as it was.
constexpr bool fence_after_blanks(std::string_view line)
{
    return line.substr(std::min(line.find_first_not_of(' '), line.size())).starts_with(kGemtextFence);
}

inline constexpr std::string_view kGemtextFenceGuard = " ";

enum class GemtextLine : std::uint8_t { Text, Fence, Link, Heading, Item, Quote };

/// What the first characters make of a line outside preformatted text.
constexpr GemtextLine gemtext_line_kind(std::string_view line)
{
    if (line.starts_with(kGemtextFence))
        return GemtextLine::Fence;
    if (line.starts_with("=>"))
        return GemtextLine::Link;
    if (line.starts_with('#'))
        return GemtextLine::Heading;
    if (line.starts_with("* ") || line.starts_with("*\t"))
        return GemtextLine::Item;
    return line.starts_with('>') ? GemtextLine::Quote : GemtextLine::Text;
}

}  // namespace quorvel
