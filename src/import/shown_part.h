#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "document/document.h"

namespace quorvel {

/// Of a file too large to open whole, as much as opens quickly: the beginning of a plain file, the first
/// text of a package.
inline constexpr std::size_t kShownPartBytes = std::size_t{32} << 20;

/// That only the first `shown` bytes are shown; `whole` says of what, such as "this 300.0 MiB file".
SourceNotice shown_part_notice(std::uint64_t shown, std::string_view whole);

/// That the file is UTF-8 but for `stray` bytes, read as windows-1252.
SourceNotice stray_bytes_notice(std::size_t stray);

}  // namespace quorvel
