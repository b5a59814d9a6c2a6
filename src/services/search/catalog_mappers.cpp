/*
 * Turns the JSON answers of search services into Markdown lists, one function to a service. A
 * mapper walks the array of results in the body and writes a line for each entry with a usable id
 * and title, followed by details such as a date or an author. Other entries are dropped without
 * notice. Fields of the entry itself are read from its flattened `own` text, nested objects and
 * arrays from `raw`. Where an id might not have the right form, the mapper asks media_plan, so
 * that a listed link is one a record page can be planned for.
 */
#include "services/search/catalog_mappers.h"

#include <vector>

#include "foundation/ascii.h"
#include "foundation/json_scanners.h"
#include "foundation/text.h"
#include "services/search/media_records.h"
#include "services/search/results_page.h"

namespace quorvel::results {
namespace {

// Shortens a path or an address to the id at its end, so "/works/OL45W" gives "OL45W". A text
// without a slash comes back whole, and one that ends in a slash gives nothing. The result points
// into the argument, which must outlive it.
std::string_view after_last_slash(std::string_view text)
{
    const std::size_t slash = text.rfind('/');
    return slash == std::string_view::npos ? text : text.substr(slash + 1);
}

// Builds the address that the link would carry and runs it through the check used for opening a
// record, so the list and the record page cannot disagree about which ids are fit.
bool media_ref_accepted(std::string_view kind, std::string_view id)
{
    return media_plan(concat({"media:", kind, ":", id})).has_value();
}

/// " — " and a year, when there is one.
std::string year_suffix(std::int64_t year)
{
    return year > 0 ? concat({kDash, std::to_string(year)}) : std::string{};
}

/// A page of records named by a positive number, with a dated line for each.
std::string dated_numbered(const SearchPlan& plan, std::string_view title, std::string_view label_key,
                           std::string_view kind, std::string_view date_key, std::string_view body)
{
    std::string page = header(title, plan);
    for (const ResultObject& entry : result_objects(body, "results")) {
        const std::int64_t id = json_int_field(entry.own, "id");
        const std::string label = json_str_field(entry.own, label_key);
        // An id of zero or less drops the entry, as does an empty label, which would leave a link
        // with no text.
        if (id > 0 && !label.empty())
            page += concat({"- ", numeric_media_link(label, kind, id),
                            metadata(json_str_field(entry.own, date_key)), "\n"});
    }
    return page;
}

}  // namespace

std::string map_rawg(const SearchPlan& plan, std::string_view body)
{
    return dated_numbered(plan, "RAWG games", "name", "rawg", "released", body);
}

std::string map_tmdb(const SearchPlan& plan, std::string_view body)
{
    // Both TMDB searches arrive here, and only the path of the request tells them apart. The kind
    // has to change along with the field names, since films and series are numbered separately and
    // the same number can name one of each.
    if (contains(plan.url, "/search/tv"))
        return dated_numbered(plan, "TMDB TV", "name", "tmdb-tv", "first_air_date", body);
    return dated_numbered(plan, "TMDB movies", "title", "tmdb-movie", "release_date", body);
}

std::string map_discogs(const SearchPlan& plan, std::string_view body)
{
    std::string page = header("Discogs releases", plan);
    for (const ResultObject& entry : result_objects(body, "results")) {
        const std::int64_t id = json_int_field(entry.own, "id");
        const std::string title = json_str_field(entry.own, "title");
        // A Discogs search can also return artists, labels and masters. Their numbers belong to
        // other series, while the "discogs" kind leads to the address of a release, so anything
        // else is left out.
        if (id > 0 && !title.empty() && json_str_field(entry.own, "type") == "release")
            page += concat({"- ", numeric_media_link(title, "discogs", id), "\n"});
    }
    return page;
}

std::string map_openlibrary(const SearchPlan& plan, std::string_view body)
{
    const std::vector<ResultObject> docs = result_objects(body, "docs");
    // The page without results is for an empty array. If there are entries but none has both a key
    // and a title, the page is the header alone.
    if (docs.empty())
        return no_results("Open Library", plan);
    std::string page = header("Open Library", plan);
    for (const ResultObject& doc : docs) {
        const std::string key = json_str_field(doc.own, "key");
        const std::string title = json_str_field(doc.own, "title");
        if (key.empty() || title.empty())
            continue;
        // The authors form an array, so they are looked up in the raw text, and the first one
        // stands for all. The line is put together in steps because the year may be absent, and
        // the line break has to come last.
        page += "- " + media_link(title, "openlibrary", after_last_slash(key)) +
                metadata(first_string(doc.raw, "author_name"));
        if (const std::int64_t year = json_int_field(doc.own, "first_publish_year"); year > 0)
            page += concat({kDot, std::to_string(year)});
        page += '\n';
    }
    return page;
}

std::string map_wikidata(const SearchPlan& plan, std::string_view body)
{
    std::string page = header("Wikidata", plan);
    for (const ResultObject& entry : result_objects(body, "search")) {
        const std::string id = json_str_field(entry.own, "id");
        const std::string label = json_str_field(entry.own, "label");
        if (!id.empty() && !label.empty())
            page += concat({"- ", media_link(label, "wikidata", id),
                            metadata(json_str_field(entry.own, "description")), "\n"});
    }
    return page;
}

std::string map_openalex(const SearchPlan& plan, std::string_view body)
{
    std::string page = header("OpenAlex", plan);
    for (const ResultObject& entry : result_objects(body, "results")) {
        const std::string id = json_str_field(entry.own, "id");
        const std::string name = json_str_field(entry.own, "display_name");
        // The id is a full address that ends in something like "/W2741809997", and just that last
        // part fits the link.
        if (!id.empty() && !name.empty())
            page += concat({"- ", media_link(name, "openalex", after_last_slash(id)),
                            year_suffix(json_int_field(entry.own, "publication_year")), "\n"});
    }
    return page;
}

std::string map_ifdb(const SearchPlan& plan, std::string_view body)
{
    std::string page = header("IFDB interactive fiction", plan);
    for (const ResultObject& entry : result_objects(body, "games")) {
        const std::string tuid = json_str_field(entry.own, "tuid");
        const std::string title = json_str_field(entry.own, "title");
        // No separate test for an empty `tuid` is needed, because the check for this kind asks for
        // at least five letters or digits.
        if (!title.empty() && media_ref_accepted("ifdb", tuid))
            page += concat(
                {"- ", media_link(title, "ifdb", tuid), metadata(json_str_field(entry.own, "author")), "\n"});
    }
    return page;
}

std::string map_bookbrainz(const SearchPlan& plan, std::string_view body)
{
    // The kind holds for the whole page and comes from the type that was asked for. Works and
    // editions both have UUIDs, so the id could not tell them apart.
    const bool editions = contains(plan.url, "type=edition");
    const std::string_view kind = editions ? "bookbrainz-edition" : "bookbrainz-work";
    std::string page = header(editions ? "BookBrainz editions" : "BookBrainz works", plan);
    for (const ResultObject& entry : result_objects(body, "searchResult")) {
        const std::string bbid = json_str_field(entry.own, "bbid");
        // The preferred name sits in a nested object, hence the raw text. The entry's plain "name"
        // is used when that object gives none.
        std::string label = json_str_field(flattened_object(entry.raw, "defaultAlias"), "name");
        if (label.empty())
            label = json_str_field(entry.own, "name");
        if (!label.empty() && media_ref_accepted(kind, bbid))
            page += concat({"- ", media_link(label, kind, bbid), "\n"});
    }
    return page;
}

std::string map_googlebooks(const SearchPlan& plan, std::string_view body)
{
    std::string page = header("Google Books", plan);
    for (const ResultObject& entry : result_objects(body, "items")) {
        const std::string id = json_str_field(entry.own, "id");
        // Title and date lie inside this object, not in the entry itself. The slice is kept beside
        // its flattened form because the authors are an array, which is looked up in the slice.
        const std::string_view volume = json_object_after_key(entry.raw, "volumeInfo");
        const std::string info = json_top_level(volume);
        const std::string title = json_str_field(info, "title");
        // The test for an empty id matters here: the check for this kind refuses ids with a dot,
        // and an empty one has none.
        if (id.empty() || title.empty() || !media_ref_accepted("googlebooks", id))
            continue;
        page += "- " + media_link(title, "googlebooks", id) + metadata(first_string(volume, "authors"));
        // The date is text from the service, so it is escaped, unlike the years that other mappers
        // print from a number.
        if (const std::string date = json_str_field(info, "publishedDate"); !date.empty())
            page += concat({kDot, search_md_escape(date)});
        page += '\n';
    }
    return page;
}

namespace {

// The slash at the end is part of the test. Without it, a longer host name that merely begins the
// same way would pass as this site.
constexpr std::string_view kLocRoot = "https://www.loc.gov/";
// Equal to the longest id that media_plan takes. Raising this one alone would list links that
// cannot be opened.
constexpr std::size_t kLongestLocItem = 120;

/// The record of a result of the Library of Congress, else its page on the site; empty when it is elsewhere.
std::string loc_link(std::string_view title, std::string_view id)
{
    // The prefix is taken off a copy, so `id` stays whole for the plain link below. What follows
    // "item/", as in "item/2014717546/", becomes "2014717546" once the closing slash is gone.
    if (std::string_view item = id; consume_prefix(item, concat({kLocRoot, "item/"}))) {
        consume_suffix(item, "/");
        // The dot is left out because media_plan refuses it for this kind. A slash inside the
        // rest, as in "abc/def", fails as well, and the result gets a plain link instead.
        const bool usable = !item.empty() && item.size() <= kLongestLocItem && consists_of(item, [](char c) {
            return is_ascii_alnum(c) || c == '-' || c == '_';
        });
        if (usable)
            return media_link(title, "loc", item);
    }
    // Other pages of the site keep an ordinary link. An address elsewhere gives an empty text,
    // which map_loc takes as the sign to drop the result.
    return id.starts_with(kLocRoot) ? link(title, id) : std::string{};
}

}  // namespace

std::string map_loc(const SearchPlan& plan, std::string_view body)
{
    std::string page = header("Library of Congress", plan);
    for (const ResultObject& entry : result_objects(body, "results")) {
        const std::string title = json_str_field(entry.own, "title");
        const std::string target =
            title.empty() ? std::string{} : loc_link(title, json_str_field(entry.own, "id"));
        if (!target.empty())
            page += concat({"- ", target, metadata(json_str_field(entry.own, "date")), "\n"});
    }
    return page;
}

std::string map_zdb(const SearchPlan& plan, std::string_view body)
{
    std::string page = header("ZDB periodicals", plan);
    // This is the number the service reports for the whole search, so it can be larger than the
    // number of lines below it.
    if (const std::int64_t total = json_int_field(json_top_level(body), "totalItems"); total > 0)
        page += plural(total, "record", "records") + ".\n\n";
    const std::vector<ResultObject> members = result_objects(body, "member");
    if (members.empty())
        return page + "No results.\n";
    for (const ResultObject& entry : members) {
        const std::string identifier = json_str_field(entry.own, "identifier");
        const std::string title = json_str_field(entry.own, "title");
        // The identifier must be digits with a hyphen, where X may stand for a digit. An empty one
        // fails that check too.
        if (!title.empty() && media_ref_accepted("zdb", identifier))
            page += concat({"- ", media_link(title, "zdb", identifier),
                            metadata(json_str_field(entry.own, "temporal")), "\n"});
    }
    return page;
}

std::string map_tvmaze(const SearchPlan& plan, std::string_view body)
{
    std::string page = header("TVmaze", plan);
    // The answer is a bare array with no key to look it up by, so it is first wrapped to make it
    // reachable as "items".
    for (const ResultObject& entry : result_objects(wrapped_items(body), "items")) {
        // An entry only surrounds the show, and the id, name and date of the premiere belong to
        // the nested object.
        const std::string show = flattened_object(entry.raw, "show");
        const std::int64_t id = json_int_field(show, "id");
        const std::string name = json_str_field(show, "name");
        if (id > 0 && !name.empty())
            page += concat({"- ", media_link(name, "tvmaze", std::to_string(id)),
                            metadata(json_str_field(show, "premiered")), "\n"});
    }
    return page;
}

std::string map_gcd(const SearchPlan& plan, std::string_view body)
{
    // Two shapes are accepted: an object with a "results" array, or a bare array, which is wrapped
    // and read as "items". Only when both come up empty is the search reported as having no
    // results.
    std::vector<ResultObject> series = result_objects(body, "results");
    if (series.empty())
        series = result_objects(wrapped_items(body), "items");
    if (series.empty())
        return no_results("Grand Comics Database", plan);
    std::string page = header("Grand Comics Database", plan);
    for (const ResultObject& entry : series) {
        const std::int64_t id = json_int_field(entry.own, "id");
        const std::string name = json_str_field(entry.own, "name");
        if (id > 0 && !name.empty())
            page += concat({"- ", numeric_media_link(name, "gcd", id),
                            year_suffix(json_int_field(entry.own, "year_began")), "\n"});
    }
    return page;
}

}  // namespace quorvel::results
