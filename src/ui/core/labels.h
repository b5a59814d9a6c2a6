#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace quorvel::chrome {

/// The text with "…" in place of all but about `keep` bytes at either end, if that makes it shorter.
std::string elide_middle(std::string_view text, std::size_t keep);

/// A label that shows outside text as it stands, where Dear ImGui would cut it at "##".
std::string literal_label(std::string_view text);

/// Puts as many whole characters as fit into a field's buffer, and terminates them.
void copy_to_buffer(std::span<char> buffer, std::string_view text);

}  // namespace quorvel::chrome
