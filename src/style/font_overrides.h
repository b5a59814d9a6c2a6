#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "style/doc_style.h"

namespace quorvel {

/// The longest sheet that the style editor holds.
inline constexpr std::size_t kMaxEditedStyleBytes = 65535;

/// One font family for each face of a style.
struct FontOverrides {
    std::string body = "sans-serif";
    std::string heading = "sans-serif";
    std::string code = "monospace";

    bool operator==(const FontOverrides&) const = default;
};

/// The families that a style prefers, or generic ones where it names none.
FontOverrides preferred_fonts(const DocStyle& style);

/// The text of a sheet with a last form that chooses these fonts; nothing when the editor cannot hold it.
std::optional<std::string> with_font_overrides(std::string_view source, const FontOverrides& fonts);

}  // namespace quorvel
