#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "services/search/search_engines.h"

namespace quorvel {

/// "search:ENGINE:QUERY".
struct SearchRef {
    std::string engine;
    std::string query;  ///< Still encoded.
};

/// What must be fetched for a search, and how its answer is read.
struct SearchPlan {
    std::string url;
    std::string kind;
    std::string query;  ///< As plain text.
};

/// A query as it stands in a ref, with its white space collapsed.
std::string search_encode(std::string_view text);
std::string search_decode(std::string_view text);

std::optional<SearchRef> parse_search_ref(std::string_view address);
bool is_search_ref(std::string_view address);

/// Empty for a bad id or a blank query.
std::string search_ref(std::string_view engine_id, std::string_view query);

/// The plain query of a ref; empty for any other address.
std::string search_query_text(std::string_view address);

/// The ref for typed text of the form "KEYWORD words" or, with the default engine, "? words"; else empty.
std::string search_from_keyword(std::string_view text, std::span<const SearchEngine> engines,
                                std::string_view default_engine_id);

/// The id of the engine whose site an address is on, the longest match winning; empty if there is none.
std::string engine_for_address(std::string_view address, std::span<const SearchEngine> engines);

std::optional<SearchPlan> search_plan(std::string_view address, std::span<const SearchEngine> engines);

/// The page or feed that a ref opens; empty where the engine answers in JSON.
std::string search_target(std::string_view address, std::span<const SearchEngine> engines);

}  // namespace quorvel
