/*
 * Builds the page for a single catalogue record. The plan and the body are bundled with the body's
 * flattened top level, the kind picks the reader that suits the service, and the title,
 * description and source it finds are laid out as Markdown. A reader leaves a field empty when the
 * answer lacks it; the page then shows the id as the title or goes without a description. A kind
 * added to the table of catalogues needs a branch here too, or its page has no source address.
 */
#include <string>
#include <vector>

#include "foundation/ascii.h"
#include "foundation/json_scanners.h"
#include "foundation/text.h"
#include "import/html/tag_helpers.h"
#include "services/search/media_records.h"
#include "services/search/results_page.h"

namespace quorvel {
namespace {

using namespace results;

/// What a record page shows of the record.
struct Record {
    std::string title;
    std::string description;
    std::string source;  ///< The record on the service's own web site.
};

/// The answer of a service for one record.
struct Answer {
    // The plan and the body are borrowed and must outlive the answer, which is built and used up
    // within one call.
    const SearchPlan& plan;
    std::string_view body;
    std::string own;  ///< The body flattened.

    // Readers put this straight into addresses. They rely on media_plan having limited it to
    // letters, digits, hyphens, dots and underscores.
    const std::string& id() const { return plan.query; }
    std::string field(std::string_view key) const { return json_str_field(own, key); }
};

// The markup goes before the text is cut, so the limit counts the words a reader sees and cannot
// split a tag.
std::string plain_line(std::string_view html, std::size_t max = kWhole)
{
    return one_line(html_to_plain(html), max);
}

// Turns a year that is absent into an empty text, so the page leaves out the paragraph and does
// not print a zero.
std::string positive_number(std::int64_t n)
{
    return n > 0 ? std::to_string(n) : std::string{};
}

// Guards text from an answer that is about to become part of an address. An empty slug fails,
// since it would name no page.
bool is_slug(std::string_view text)
{
    return !text.empty() &&
           consists_of(text, [](char c) { return is_ascii_alnum(c) || c == '_' || c == '-'; });
}

Record open_library(const Answer& a)
{
    // The service sends the description either as a plain string or as an object with the text
    // under "value", so an empty first lookup leads to the second.
    std::string description = a.field("description");
    if (description.empty())
        description = json_str_field(flattened_object(a.body, "description"), "value");
    return {a.field("title"), description, "https://openlibrary.org/works/" + a.id()};
}

Record wikidata(const Answer& a)
{
    // The answer files the entity under its own id, so for Q42 the path is "entities", "Q42",
    // "labels", "en", "value". If the id is not found there, both texts stay empty and the page is
    // headed by the id.
    const std::string_view entity = json_object_after_key(json_object_after_key(a.body, "entities"), a.id());
    const auto english = [&](std::string_view part) {
        return json_str_field(flattened_object(json_object_after_key(entity, part), "en"), "value");
    };
    return {english("labels"), english("descriptions"), "https://www.wikidata.org/wiki/" + a.id()};
}

Record steam(const Answer& a)
{
    // The body is keyed by the number of the app, and the useful fields are one level further
    // down, under "data".
    const std::string data = flattened_object(json_object_after_key(a.body, a.id()), "data");
    return {json_str_field(data, "name"), plain_line(json_str_field(data, "short_description")),
            concat({"https://store.steampowered.com/app/", a.id(), "/"})};
}

Record igdb(const Answer& a)
{
    constexpr std::string_view kSite = "https://www.igdb.com/";
    // The answer is a bare array, so it is wrapped to be readable, and its first game is taken. An
    // empty array still gives a source, the front page of the site.
    const std::vector<ResultObject> games = result_objects(wrapped_items(a.body), "items");
    if (games.empty())
        return {{}, {}, std::string{kSite}};
    const std::string& game = games.front().own;
    const std::string url = json_str_field(game, "url");
    // The address comes from the answer, so it is used only if it lies in the games section of the
    // site. Anything else is replaced by the front page.
    return {json_str_field(game, "name"), json_str_field(game, "summary"),
            url.starts_with(concat({kSite, "games/"})) ? url : std::string{kSite}};
}

Record anilist(const Answer& a)
{
    const std::string_view media = json_object_after_key(json_object_after_key(a.body, "data"), "Media");
    const std::string title = flattened_object(media, "title");
    std::string name = json_str_field(title, "english");
    // Not every work has an English title, so the romanised Japanese one stands in.
    if (name.empty())
        name = json_str_field(title, "romaji");
    // Only the two AniList kinds lead here, so whatever is not anime is manga.
    const std::string_view section = a.plan.kind == "anilist-anime" ? "anime/" : "manga/";
    return {name, plain_line(json_str_field(json_top_level(media), "description"), 1000),
            concat({"https://anilist.co/", section, a.id()})};
}

Record rawg(const Answer& a)
{
    const std::string slug = a.field("slug");
    // Game pages are addressed by slug, not by the number in the plan. Without a usable slug the
    // link goes to the front page.
    return {a.field("name"), plain_line(a.field("description"), 1000),
            is_slug(slug) ? "https://rawg.io/games/" + slug : "https://rawg.io/"};
}

Record bookbrainz(const Answer& a)
{
    std::string name = json_str_field(flattened_object(a.body, "defaultAlias"), "name");
    if (name.empty())
        name = a.field("name");
    const std::string_view section = a.plan.kind == "bookbrainz-work" ? "work/" : "edition/";
    return {name, {}, concat({"https://bookbrainz.org/", section, a.id()})};
}

Record loc(const Answer& a)
{
    // The whole record lies under "item". Its title is a plain field, while the description is
    // fetched with first_string from the unflattened object.
    const std::string_view item = json_object_after_key(a.body, "item");
    return {json_str_field(json_top_level(item), "title"), first_string(item, "description"),
            concat({"https://www.loc.gov/item/", a.id(), "/"})};
}

Record record_of(const Answer& a)
{
    // The names compared below must match the kinds in the table of media_records.cpp letter for
    // letter.
    const std::string& kind = a.plan.kind;
    const std::string& id = a.id();
    if (kind == "openlibrary")
        return open_library(a);
    if (kind == "tvmaze")
        return {a.field("name"), plain_line(a.field("summary")), "https://www.tvmaze.com/shows/" + id};
    // There is no description to show, so the date of first release takes its place. OpenAlex,
    // ZDB, the Grand Comics Database and Discogs fill that slot with a date or a year in the same
    // way.
    if (kind == "musicbrainz")
        return {a.field("title"), a.field("first-release-date"),
                "https://musicbrainz.org/release-group/" + id};
    if (kind == "wikidata")
        return wikidata(a);
    if (kind == "openalex")
        return {a.field("display_name"), positive_number(json_int_field(a.own, "publication_year")),
                "https://openalex.org/" + id};
    if (kind == "steam")
        return steam(a);
    if (kind == "igdb")
        return igdb(a);
    if (kind == "anilist-anime" || kind == "anilist-manga")
        return anilist(a);
    if (kind == "rawg")
        return rawg(a);
    if (kind == "tmdb-movie")
        return {a.field("title"), a.field("overview"), "https://www.themoviedb.org/movie/" + id};
    if (kind == "tmdb-tv")
        return {a.field("name"), a.field("overview"), "https://www.themoviedb.org/tv/" + id};
    // Title and description are nested one level down, so the flattened body does not hold them.
    if (kind == "ifdb") {
        const std::string bibliographic = flattened_object(a.body, "bibliographic");
        return {json_str_field(bibliographic, "title"),
                plain_line(json_str_field(bibliographic, "description"), 1000),
                "https://ifdb.org/viewgame?id=" + id};
    }
    if (kind == "bookbrainz-work" || kind == "bookbrainz-edition")
        return bookbrainz(a);
    if (kind == "googlebooks") {
        const std::string volume = flattened_object(a.body, "volumeInfo");
        return {json_str_field(volume, "title"), plain_line(json_str_field(volume, "description"), 1000),
                "https://books.google.com/books?id=" + id};
    }
    if (kind == "loc")
        return loc(a);
    // The source is the very address that was fetched, not a page built from the id.
    if (kind == "zdb")
        return {a.field("title"), a.field("temporal"), a.plan.url};
    if (kind == "gcd")
        return {a.field("name"), positive_number(json_int_field(a.own, "year_began")),
                concat({"https://www.comics.org/series/", id, "/"})};
    if (kind == "discogs")
        return {a.field("title"), a.field("released"), "https://www.discogs.com/release/" + id};
    return {};
}

}  // namespace

std::string media_results_markdown(const SearchPlan& plan, std::string_view body)
{
    // The body is flattened once here, and the readers share the result.
    Record record = record_of(Answer{plan, body, json_top_level(body)});
    if (record.title.empty())
        record.title = plan.query;
    std::string page = concat({"# ", search_md_escape(record.title), "\n\n"});
    // The description may run over several lines; the escape guards each of their starts.
    if (!record.description.empty())
        page += search_md_escape(record.description) + "\n\n";
    return page + concat({"**Source:** ", search_md_escape(plan.kind), kDot,
                          link("View original record", record.source), "\n"});
}

}  // namespace quorvel
