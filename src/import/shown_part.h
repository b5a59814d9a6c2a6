#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "document/document.h"

namespace quorvel {

/// Of a file too large to open whole, as much as opens quickly: the beginning of a plain file, the first
/// text of a package.
inline constexpr std::size_t kShownPartBytes = std::size_t{32} << 20;

/// Puts the note that only the first `shown` bytes are shown at the top of the document; `whole` says of
/// what, such as "this 300.0 MiB file".
void note_shown_part(Document& doc, std::uint64_t shown, std::string_view whole);

/// Puts the note that the file is UTF-8 but for `stray` bytes, read as windows-1252, at the top of the
/// document.
void note_stray_bytes(Document& doc, std::size_t stray);

}  // namespace quorvel
