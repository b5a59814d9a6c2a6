#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "style/doc_style.h"

namespace quorvel {

inline constexpr std::string_view kStyleFolder = "styles";
inline constexpr std::string_view kStyleExtension = ".qss";

/// A base sheet, and the sheets whose colours and fonts are laid over it.
struct StyleChoice {
    std::string base{};    ///< Empty for the default.
    std::string colors{};  ///< Empty for the base's own.
    std::string fonts{};   ///< Likewise.

    bool operator==(const StyleChoice&) const = default;
};

/// The user's style directory; empty until it exists.
std::string user_style_dir();

/// The style directories that exist, the installed one first and the user's last.
std::vector<std::string> style_dirs();

/// The file of a sheet, the user's rather than the installed one; empty when there is none.
std::string find_style_path(std::string_view name);

/// The file of an image that a sheet names, looked for as sheets are; the name itself when not found.
std::string style_asset_path(const std::string& name);

/// Replaces `style` with that of a sheet and its ancestors; on failure, with the built-in style.
bool load_style(std::string_view name, DocStyle& style, std::string* error = nullptr);

/// Loads the base sheet and then its layers. A layer that cannot be loaded is only a warning.
bool load_style(const StyleChoice& choice, DocStyle& style, std::string* error = nullptr);

}  // namespace quorvel
