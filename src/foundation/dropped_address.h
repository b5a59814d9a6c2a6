#pragma once

#include <string>
#include <string_view>

namespace quorvel {

/// The first address in dropped text, which is read as a list of URIs; empty when it holds none. A "file://"
/// address gives its local path.
std::string dropped_navigation_target(std::string_view text);

}  // namespace quorvel
