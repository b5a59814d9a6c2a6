#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The small texts that the pages of the file and video hosts are made of.

namespace quorvel {

/// Whether the text is `shortest` to `longest` characters of the URL-safe Base64 alphabet.
bool b64_word(std::string_view text, std::size_t shortest, std::size_t longest);

/// "512 bytes", "1.5 KB", "2.0 MB", "3.1 GB".
std::string human_size(std::int64_t bytes);

/// The text made safe to stand in a heading or paragraph of markup: line ends become spaces and what
/// markup would read is escaped.
std::string esc(std::string_view text);

}  // namespace quorvel
