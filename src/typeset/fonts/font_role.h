#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace quorvel {

/// What a font of a `FontSet` is for.
enum class FontRole : std::uint8_t {
    regular,
    bold,
    italic,
    bold_italic,
    heading,
    mono,
    small,
    small_bold,
    small_italic,
    small_bold_italic,
    small_mono,
};

inline constexpr std::size_t kFontRoleCount = static_cast<std::size_t>(FontRole::small_mono) + 1;

/// The small counterpart of a role: small bold for a heading, and itself for a small role.
FontRole small_role(FontRole role);

/// The families that a style asks for, most preferred first; "serif", "sans-serif" and "monospace" count.
struct FontFamilies {
    std::vector<std::string> body;
    std::vector<std::string> heading;
    std::vector<std::string> code;
    bool heading_bold = true;

    bool operator==(const FontFamilies&) const = default;
};

}  // namespace quorvel
