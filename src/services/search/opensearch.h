#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "services/search/search_engines.h"

namespace quorvel {

/// The engine that an OpenSearch description offers: its first GET template for pages, else for feeds.
/// `source` is where the description was found; only its host counts. The reason for no engine goes to
/// `error`, if that is given.
std::optional<SearchEngine> parse_opensearch(std::string_view text, std::string_view source,
                                             std::string* error = nullptr);

/// An engine id made from a host: lower-case letters, digits and "-", never empty.
std::string engine_id_for_host(std::string_view host);

}  // namespace quorvel
