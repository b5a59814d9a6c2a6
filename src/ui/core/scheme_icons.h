#pragma once

#include <string_view>

namespace quorvel {

/// The name of the built-in icon for an address that has no picture of its own.
std::string_view pseudo_favicon(std::string_view address, bool is_directory);

}  // namespace quorvel
