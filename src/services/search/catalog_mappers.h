/*
 * Declares the functions that turn the JSON answer of a service into a Markdown page of results.
 * The plan must be the one whose request brought the body, because its address can decide how the
 * body is read.
 */
#pragma once

#include <string>
#include <string_view>

#include "services/search/search_ref.h"

// The results pages of the catalogues, whose lines link to their records ("media:KIND:ID").

namespace quorvel::results {

std::string map_rawg(const SearchPlan& plan, std::string_view body);
// Reads films or television according to the path in the plan's address.
std::string map_tmdb(const SearchPlan& plan, std::string_view body);
std::string map_discogs(const SearchPlan& plan, std::string_view body);
std::string map_openlibrary(const SearchPlan& plan, std::string_view body);
std::string map_wikidata(const SearchPlan& plan, std::string_view body);
std::string map_openalex(const SearchPlan& plan, std::string_view body);
std::string map_ifdb(const SearchPlan& plan, std::string_view body);
// Lists editions when the plan's address asks for them, otherwise works.
std::string map_bookbrainz(const SearchPlan& plan, std::string_view body);
std::string map_googlebooks(const SearchPlan& plan, std::string_view body);
// Results that are not items of the library link to their page on its site.
std::string map_loc(const SearchPlan& plan, std::string_view body);
std::string map_zdb(const SearchPlan& plan, std::string_view body);
std::string map_tvmaze(const SearchPlan& plan, std::string_view body);
std::string map_gcd(const SearchPlan& plan, std::string_view body);

}  // namespace quorvel::results
