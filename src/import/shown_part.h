#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "document/document.h"

namespace quorvel {

/// Of a file too large to open whole, as much as opens quickly: the beginning of a plain file, the first
/// text of a package.
inline constexpr std::size_t kShownPartBytes = std::size_t{32} << 20;

/// How much of a text to show within `budget` bytes: all of it if it fits; else up to its last `boundary`
/// within the budget, such as a line's end, where that keeps most of the budget; else as many whole
/// characters as fit.
std::size_t shown_part_end(std::string_view text, std::size_t budget, char boundary);

/// That only the first `shown` bytes are shown; `whole` says of what, such as "this 300.0 MiB file".
SourceNotice shown_part_notice(std::uint64_t shown, std::string_view whole);

/// That the file is UTF-8 but for `stray` bytes, read as windows-1252.
SourceNotice stray_bytes_notice(std::size_t stray);

}  // namespace quorvel
