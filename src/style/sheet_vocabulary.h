#pragma once

#include <optional>
#include <string_view>

#include "style/doc_style.h"

// What the words of a sheet stand for. Case counts.

namespace quorvel {

/// The part of a style that a word names; null when it names none of that sort.
BlockStyle* named_block_style(DocStyle& style, std::string_view word);
InlineStyle* named_inline_style(DocStyle& style, std::string_view word);
Rgba* named_page_color(PageLook& page, std::string_view word);
Length* named_length(BlockStyle& block, std::string_view word);

std::optional<FontRole> parse_font_role(std::string_view word);
std::optional<FloatSide> parse_float_side(std::string_view word);
std::optional<Placement> parse_placement(std::string_view word);
std::optional<BlockAlign> parse_block_align(std::string_view word);

/// Reads "#rgb", "#rrggbb", "#rrggbbaa" or the name of a colour.
std::optional<Rgba> parse_style_color(std::string_view text);

/// Reads a number followed by "em", "px" or nothing.
std::optional<Length> parse_style_length(std::string_view text);

/// Reads the number that a text begins with, if a float can hold it.
std::optional<float> parse_style_scale(std::string_view text);

}  // namespace quorvel
