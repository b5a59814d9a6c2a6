#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

/// Whether the path names a format that is converted to markup when it is opened.
bool is_pandoc_path(std::string_view path);

/// Whether the converter can be run.
bool pandoc_available();

/// The extensions of the formats that are imported, each with its dot.
std::vector<std::string> pandoc_extensions();

}  // namespace quorvel
