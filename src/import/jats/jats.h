#pragma once

#include <string_view>

namespace quorvel {

/// Whether the path names a journal article in JATS.
bool path_uses_jats(std::string_view path);

}  // namespace quorvel
