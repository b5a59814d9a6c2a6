#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/rgba.h"

namespace quorvel {

/// The largest sheet that can be saved.
inline constexpr std::size_t kMaxStyleSourceBytes = 65536;

/// What a menu shows of a style.
struct StyleEntry {
    std::string name{};
    std::string display_name{};
    std::string path{};       ///< Empty for the built-in style.
    bool user_owned = false;  ///< The file lies in the user's style directory.
    Rgba background{};
    Rgba color{};
    Rgba link_color{};
    std::string body_font{};     ///< Empty when the style names none.
    std::string heading_font{};  ///< Likewise.
};

/// The default style, then all others by display name. Reads every sheet.
std::vector<StyleEntry> list_styles();

/// Whether a name is 1 to 80 ASCII letters, digits, "-" and "_".
bool valid_style_name(std::string_view name);

/// Stores a sheet of the user's, unless reading it gives a warning.
bool save_user_style(std::string_view name, std::string_view source, std::string* error = nullptr);

/// Stores a new sheet of the user's that inherits from `base`.
bool create_user_style(std::string_view name, std::string_view base, std::string* error = nullptr);

/// Removes a sheet of the user's, uncovering any installed one of that name.
bool delete_user_style(std::string_view name, std::string* error = nullptr);

}  // namespace quorvel
