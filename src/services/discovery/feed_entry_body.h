#pragma once

#include <string_view>

#include "document/document.h"
#include "services/discovery/feed_entries.h"

namespace quorvel::feed {

/// Appends under `parent` an entry's thumbnail, media line, text and attachments. A short summary of a
/// much longer text is shown with the text folded behind it.
void append_entry_body(Document& doc, NodeId parent, const Entry& entry, std::string_view source,
                       std::string_view address);

}  // namespace quorvel::feed
