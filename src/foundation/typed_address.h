#pragma once

#include <string>
#include <string_view>

namespace quorvel {

/// The address meant by typed text: a `file:` address for a path, which may be relative to the directory
/// `base`, and an `https:` address for a bare host. Anything else is answered as it is.
std::string complete_typed_address(std::string_view text, std::string_view base);

}  // namespace quorvel
