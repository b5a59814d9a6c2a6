#pragma once

#include <string>

#include "document/document.h"

namespace quorvel {

/// Whether an address names a file relative to the document's folder: no scheme, anchor, root or home.
bool is_relative_file_address(std::string_view address);

/// Makes what a copy of the document written into another folder names lead where the document's own
/// addresses lead from `folder`: each relative file address of a picture, page, transclusion or link
/// becomes the file's absolute path. Every other address stays.
void anchor_relative_sources(Document& doc, const std::string& folder);

}  // namespace quorvel
