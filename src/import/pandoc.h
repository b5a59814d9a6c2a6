#pragma once

#include <string_view>

namespace quorvel {

/// Whether the path names a format that is converted to markup when it is opened.
bool is_pandoc_path(std::string_view path);

}  // namespace quorvel
