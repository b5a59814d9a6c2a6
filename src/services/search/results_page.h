#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "services/search/search_ref.h"

// The pieces of the markup pages that show the JSON answers of search engines and catalogues.

namespace quorvel {

/// Outside text with the markup characters escaped, so that it opens no block and no inline construct.
std::string search_md_escape(std::string_view text);

namespace results {

/// The web sites to which results link beyond their own service.
inline constexpr std::string_view kDoiResolver = "https://doi.org/";
inline constexpr std::string_view kPubMed = "https://pubmed.ncbi.nlm.nih.gov/";
inline constexpr std::string_view kGutenbergBooks = "https://www.gutenberg.org/ebooks/";

inline constexpr std::string_view kDash = " — ";
inline constexpr std::string_view kDot = " · ";

/// "# TITLE: QUERY" and an empty line. The title is ours, never a service's.
std::string header(std::string_view title, const SearchPlan& plan);
std::string no_results(std::string_view title, const SearchPlan& plan);

/// A markup link that neither the label nor the address can break out of.
std::string link(std::string_view label, std::string_view url);

inline constexpr std::size_t kWhole = SIZE_MAX;

/// The text on one line, its blanks collapsed, cut with "…" after `max` characters.
std::string one_line(std::string_view text, std::size_t max = kWhole);

/// " — " and the text on one shortened line; nothing for an empty text.
std::string metadata(std::string_view text);

/// The string under `key`, or the first string of the array under it.
std::string first_string(std::string_view json, std::string_view key);

/// "1 ONE", "2 MANY", "0 MANY".
std::string plural(std::int64_t n, std::string_view one, std::string_view many);

/// What stands between "://" and the path, as written; empty when there is no "://".
std::string_view host_of(std::string_view url);

/// A positive decimal number.
bool numeric_id(std::string_view id);

/// The link to the record "media:KIND:ID" of a catalogue.
std::string media_link(std::string_view label, std::string_view kind, std::string_view id);

/// `media_link` for a number; empty unless the id is positive.
std::string numeric_media_link(std::string_view label, std::string_view kind, std::int64_t id);

/// A result object as it came, and flattened, so that a key finds only the result's own members.
struct ResultObject {
    std::string raw;
    std::string own;
};

/// The objects that lead the array under `key`.
std::vector<ResultObject> result_objects(std::string_view json, std::string_view key);

/// The object under `key`, flattened; empty when there is none.
std::string flattened_object(std::string_view json, std::string_view key);

/// A body that is a bare array, as an object whose "items" it is.
std::string wrapped_items(std::string_view body);

}  // namespace results
}  // namespace quorvel
