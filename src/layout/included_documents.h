#pragma once

#include <string>
#include <string_view>

#include "document/anchor_index.h"
#include "document/document.h"

namespace quorvel {

/// The two halves of a transclusion's source, either of which may be empty.
struct IncludeSource {
    std::string_view path;
    std::string_view fragment;  ///< With its "#".
};

IncludeSource split_include_src(std::string_view src);

/// What is known of an included file.
struct IncludedDocument {
    const Document* doc = nullptr;  ///< Null for what is no regular file, is too large or does not parse.
    /// The index of the document's anchors, kept with it, by which a fragment is found without a walk.
    AnchorIndex* anchors = nullptr;
    bool pending = false;  ///< The file has not answered yet.
};

/// The document in a file, read once on a thread apart within the window's allowance (`window_wait`) and
/// kept until the cache is cleared. A file that does not answer in time is `pending` until it does. For the
/// window's thread only.
IncludedDocument included_document(const std::string& path);

/// Whether a file that had not answered in time has answered since the last call, so that the views that
/// include it are laid out again.
bool poll_included_documents();

/// Makes every included file be read again.
void clear_external_doc_cache();

}  // namespace quorvel
