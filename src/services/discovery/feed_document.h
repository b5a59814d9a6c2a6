#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "document/document.h"

namespace quorvel {

/// The page of an RSS, RDF or Atom reply that came from `address`: articles, or a thread when no entry
/// has a title. Nothing, with the reason, for a reply that is no feed.
std::optional<Document> parse_feed(std::string_view text, std::string_view address, std::string* error);

}  // namespace quorvel
