#pragma once

#include <string>
#include <string_view>

#include "document/document.h"

namespace quorvel {

/// The two halves of a transclusion's source, either of which may be empty.
struct IncludeSource {
    std::string_view path;
    std::string_view fragment;  ///< With its "#".
};

IncludeSource split_include_src(std::string_view src);

/// The document in a file, read once and kept until the cache is cleared. Null for what is no regular
/// file, is too large or does not parse. For the main thread only.
const Document* include_document(const std::string& path);

/// Makes every included file be read again.
void clear_external_doc_cache();

}  // namespace quorvel
