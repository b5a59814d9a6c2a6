#pragma once

#include <string_view>

#include "document/document.h"

namespace quorvel {

/// Whether the path names a journal article in JATS.
bool path_uses_jats(std::string_view path);

/// Whether XML text is a journal article in JATS, judged by its beginning.
bool looks_like_jats(std::string_view text);

/// Converts a journal article. Accepts any text.
Document jats_document(std::string_view xml, std::string_view address);

}  // namespace quorvel
