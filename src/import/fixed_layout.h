#pragma once

#include <string_view>

namespace quorvel {

/// Whether the path names a document of fixed pages, such as a PDF.
bool is_fixed_layout_path(std::string_view path);

}  // namespace quorvel
