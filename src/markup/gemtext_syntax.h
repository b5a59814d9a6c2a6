#pragma once

#include <cstdint>
#include <string_view>

namespace quorvel {

inline constexpr std::string_view kGemtextFence = "```";
inline constexpr int kMaxGemtextHeadingLevel = 3;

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
