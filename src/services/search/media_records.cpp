/*
 * Decides whether "media:KIND:ID" names a record that can be fetched, and from where. The kind is
 * looked up in a table, and the id must pass a general test of length and characters and then the
 * test of its kind. Only then is it put into the service's address, unescaped, which is why the
 * general test admits so few characters.
 */
#include "services/search/media_records.h"

#include <algorithm>

#include "foundation/text.h"
#include "services/common/forum_values.h"
#include "services/search/results_page.h"

namespace quorvel {
namespace {

using forum::is_uuid;
using results::numeric_id;

// The letter is a template argument so that each variant is a plain function, which the table can
// point to. With 'Q' it accepts "Q42".
template <char letter>
bool lettered_number(std::string_view id)
{
    return id.starts_with(letter) && all_digits(id.substr(1));
}

bool open_library_work(std::string_view id)
{
    // More than three characters means that something stands between "OL" and "W": "OL45W" passes,
    // "OLW" does not.
    return id.size() > 3 && id.starts_with("OL") && id.ends_with('W');
}

bool ifdb_id(std::string_view id)
{
    return id.size() >= 5 && id.size() <= 24 && consists_of(id, is_ascii_alnum);
}

// The general test lets dots through. Refusing them here means that ".." cannot become a step in
// the path.
bool dotless_id(std::string_view id)
{
    return !contains(id, '.');
}

bool zdb_id(std::string_view id)
{
    return id.size() > 2 && contains(id, '-') &&
           consists_of(id, [](char c) { return is_ascii_digit(c) || is_one_of(c, "-Xx"); });
}

struct Catalogue {
    std::string_view kind;
    bool (*accepts)(std::string_view id);
    std::string_view url;  ///< With "%s" for the id, unless that travels in the body of the request.
};

// Kinds also appear in the links of the result pages and in the branches of the record page, so a
// new name has to be changed in all three. The two AniList kinds share an address, and the plan's
// kind is what tells them apart.
constexpr Catalogue kCatalogues[] = {
    {"openlibrary", open_library_work, "https://openlibrary.org/works/%s.json"},
    {"tvmaze", all_digits, "https://api.tvmaze.com/shows/%s"},
    {"musicbrainz", is_uuid, "https://musicbrainz.org/ws/2/release-group/%s?fmt=json"},
    {"wikidata", lettered_number<'Q'>, "https://www.wikidata.org/wiki/Special:EntityData/%s.json"},
    {"openalex", lettered_number<'W'>, "https://api.openalex.org/works/%s"},
    {"ifdb", ifdb_id, "https://ifdb.org/viewgame?json&id=%s"},
    {"bookbrainz-work", is_uuid, "https://api.bookbrainz.org/1/work/%s"},
    {"bookbrainz-edition", is_uuid, "https://api.bookbrainz.org/1/edition/%s"},
    {"steam", numeric_id, "https://store.steampowered.com/api/appdetails?appids=%s&l=english&cc=us"},
    {"igdb", numeric_id, "https://api.igdb.com/v4/games"},
    {"anilist-anime", numeric_id, "https://graphql.anilist.co/"},
    {"anilist-manga", numeric_id, "https://graphql.anilist.co/"},
    {"rawg", numeric_id, "https://api.rawg.io/api/games/%s"},
    {"tmdb-movie", numeric_id, "https://api.themoviedb.org/3/movie/%s"},
    {"tmdb-tv", numeric_id, "https://api.themoviedb.org/3/tv/%s"},
    {"googlebooks", dotless_id, "https://www.googleapis.com/books/v1/volumes/%s"},
    {"loc", dotless_id, "https://www.loc.gov/item/%s/?fo=json"},
    {"zdb", zdb_id, "https://zeitschriftendatenbank.de/api/tit/%s.jsonld"},
    {"gcd", numeric_id, "https://www.comics.org/api/series/%s/"},
    {"discogs", numeric_id, "https://api.discogs.com/releases/%s"},
};

}  // namespace

bool is_media_ref(std::string_view address)
{
    return address.starts_with("media:");
}

std::optional<SearchPlan> media_plan(std::string_view address)
{
    constexpr std::size_t kLongestId = 120;
    // If the scheme or the second colon is missing, both halves are empty and the kind matches no
    // row, so malformed addresses need no exit of their own. "media:rawg:3498" gives "rawg" and
    // "3498".
    const auto [kind, id] =
        split_once(strip_prefix(address, "media:").value_or(""), ':').value_or(TextHalves{});
    const Catalogue* catalogue = std::ranges::find(kCatalogues, kind, &Catalogue::kind);
    const bool well_formed = id.size() <= kLongestId &&
                             consists_of(id, [](char c) { return is_ascii_alnum(c) || is_one_of(c, "-._"); });
    // The test for an unknown kind must come first, because the last one reads the row that was
    // found.
    if (catalogue == std::end(kCatalogues) || !well_formed || !catalogue->accepts(id))
        return std::nullopt;
    return SearchPlan{replace_all(catalogue->url, "%s", id), std::string(kind), std::string(id)};
}

}  // namespace quorvel
