/*
 * Turns the JSON answer to a search into a markup page, with the mapper chosen by the plan's kind
 * from the table near the end. A mapper here finds the array of results in the body, writes a
 * header with the query, then adds one list line for each result that has what its link needs and
 * skips the rest. Fields are read from `own`, the flattened result, unless the value sits in a
 * nested object or array, for which `raw` is searched. Text from the service is escaped, or passes
 * through link() or metadata(), before it joins the page. The mappers here share no mutable state.
 */
#include "services/search/results_dispatch.h"

#include <algorithm>
#include <functional>
#include <vector>

#include "foundation/ascii.h"
#include "foundation/html_entities.h"
#include "foundation/json_scanners.h"
#include "foundation/text.h"
#include "foundation/utf8.h"
#include "import/html/tag_helpers.h"
#include "services/search/catalog_mappers.h"
#include "services/search/results_page.h"

namespace quorvel {
namespace {

using namespace results;

using Mapper = std::string (*)(const SearchPlan& plan, std::string_view body);

/// A suffix of outside text: " — " and the text escaped, or nothing.
std::string dash_suffix(std::string_view text)
{
    // Unlike metadata(), this neither joins lines nor shortens, so callers pass text that is short
    // already or went through one_line().
    return text.empty() ? std::string{} : std::string{kDash} + search_md_escape(text);
}

// A hit needs both an id and a title. The id makes the address of the discussion, which the
// comment count links to and which also stands in for the title's target when the hit has no
// `url`.
std::string map_hn(const SearchPlan& plan, std::string_view body)
{
    const std::vector<ResultObject> hits = result_objects(body, "hits");
    if (hits.empty())
        return no_results("Hacker News", plan);
    std::string page = header("Hacker News", plan);
    for (const ResultObject& hit : hits) {
        const std::string id = json_str_field(hit.own, "objectID");
        const std::string title = json_str_field(hit.own, "title");
        if (id.empty() || title.empty())
            continue;
        const std::string discussion = "hn:item?id=" + id;
        const std::string url = json_str_field(hit.own, "url");
        page += "- " + link(title, url.empty() ? discussion : url);
        if (!url.empty()) {
            std::string_view host = host_of(url);
            if (host.size() > 3)
                consume_prefix(host, "www.");
            page += concat({" (", search_md_escape(host), ")"});
        }
        page += concat(
            {kDash, plural(json_int_field(hit.own, "points"), "point", "points"), kDot,
             link(plural(json_int_field(hit.own, "num_comments"), "comment", "comments"), discussion)});
        if (const std::string author = json_str_field(hit.own, "author"); !author.empty())
            page += concat({kDot, search_md_escape(author)});
        // Only the date of the timestamp, and escaped all the same: it is the service's text.
        if (const std::string created = json_str_field(hit.own, "created_at"); !created.empty())
            page += concat({kDot, search_md_escape(utf8_cut(created, 10))});
        page += '\n';
    }
    return page;
}

/// Bytes that mark where a match of the query begins and ends, until they turn into bold.
constexpr char kMatchStart = '\x01';
// Both markers are control bytes that search_md_escape() leaves alone and one_line() does not take
// for blanks, so they come through the steps between marking and bold unchanged.
constexpr char kMatchEnd = '\x02';

// Makes the title fit for an address: "C (language)" becomes "C_%28language%29". A "#" would start
// a fragment and a bare "%" would read as the start of an escape, so both are encoded. link()
// leaves "%" as it is, so these escapes are not encoded a second time.
std::string wikipedia_slug(std::string_view title)
{
    std::string slug;
    for (const char c : title) {
        switch (c) {
        case ' ': slug += '_'; break;
        case '#': slug += "%23"; break;
        case '%': slug += "%25"; break;
        case '(': slug += "%28"; break;
        case ')': slug += "%29"; break;
        default: slug += c;
        }
    }
    return slug;
}

// The order of the steps matters. The match tags become marker bytes before html_to_plain() runs,
// since it would otherwise drop them with the rest of the HTML. Bold comes last, because asterisks
// added before the escaping would be escaped too and show up as plain characters.
std::string highlighted_snippet(std::string_view snippet)
{
    static const std::string kMatch = "<span class=\"searchmatch\">";
    std::string marked = replace_all(snippet, kMatch, std::string_view{&kMatchStart, 1});
    marked = replace_all(marked, "</span>", std::string_view{&kMatchEnd, 1});
    // The markers count as characters here, so a snippet with two marked matches spends 4 of its
    // 260 on them.
    std::string line = search_md_escape(one_line(html_to_plain(marked), 260));
    std::string bold;
    for (const char c : line)
        bold += c == kMatchStart || c == kMatchEnd ? std::string{"**"} : std::string(1, c);
    return bold;
}

// The edition comes from the host of the search address: "de.wikipedia.org" gives "de", while a
// host without a dot counts as "en". English results link to "wikipedia:Title", those of another
// edition to "wikipedia:de:Title", and the page title names the language in the same way.
std::string map_wikipedia(const SearchPlan& plan, std::string_view body)
{
    const std::string_view host = host_of(plan.url);
    const std::string_view language = contains(host, '.') ? before_any(host, ".") : "en";
    const std::vector<ResultObject> found = result_objects(body, "search");
    if (found.empty())
        return no_results("Wikipedia", plan);
    const std::string title = language == "en" ? "Wikipedia" : concat({"Wikipedia (", language, ")"});
    std::string page = header(title, plan);
    // The verb is part of both forms given to plural(), so that it agrees with the number: "1
    // article matches", "12 articles match".
    if (const std::int64_t total = json_int_field(body, "totalhits"); total > 0)
        page += plural(total, "article matches", "articles match") + ".\n\n";
    const std::string prefix = language == "en" ? "wikipedia:" : concat({"wikipedia:", language, ":"});
    for (const ResultObject& result : found) {
        const std::string article = json_str_field(result.own, "title");
        if (article.empty())
            continue;
        page += "- " + link(article, prefix + wikipedia_slug(article));
        if (const std::string snippet = highlighted_snippet(json_str_field(result.own, "snippet"));
            !snippet.empty())
            page += concat({kDash, snippet});
        page += '\n';
    }
    // This address is put together without link(), so the query has to go through search_encode()
    // here; a space or a closing parenthesis in it could otherwise end the link early.
    page += concat({"\n[The same search on the website](https://", host,
                    "/w/index.php?search=", search_encode(plan.query), ")\n"});
    return page;
}

// Only the identifier is required, since it makes the "ia:" address and also serves as the label
// when there is no title. Title, creator and description may each be a string or an array of
// strings, so first_string() reads them from `raw`.
std::string map_archive(const SearchPlan& plan, std::string_view body)
{
    const std::vector<ResultObject> docs = result_objects(body, "docs");
    if (docs.empty())
        return no_results("Internet Archive", plan);
    std::string page = header("Internet Archive", plan);
    if (const std::int64_t total = json_int_field(body, "numFound"); total > 0)
        page += plural(total, "item matches", "items match") + ", the most downloaded first.\n\n";
    for (const ResultObject& doc : docs) {
        const std::string identifier = json_str_field(doc.own, "identifier");
        if (identifier.empty())
            continue;
        const std::string title = first_string(doc.raw, "title");
        page += "- " + link(title.empty() ? identifier : title, "ia:" + identifier);
        std::string meta = json_str_field(doc.own, "mediatype");
        // The dot separates two parts and is left out when there is no media type: "texts · Ann"
        // with both, "Ann" with the creator alone.
        if (const std::string creator = first_string(doc.raw, "creator"); !creator.empty())
            meta += concat({meta.empty() ? "" : kDot, one_line(creator, 60)});
        page += dash_suffix(meta);
        // The HTML is removed before the cut, so the 200 characters count visible text and the cut
        // cannot fall inside a tag.
        if (const std::string about = one_line(html_to_plain(first_string(doc.raw, "description")), 200);
            !about.empty())
            page += ". " + search_md_escape(about);
        page += '\n';
    }
    return page;
}

// An entry holds separate objects for the post, its community, its counts and its creator. Each is
// flattened by itself, because post, community and creator all have a "name" that a search of the
// whole entry could mix up.
std::string map_lemmy(const SearchPlan& plan, std::string_view body)
{
    const std::string_view instance = host_of(plan.url);
    const std::vector<ResultObject> posts = result_objects(body, "posts");
    // The instance is part of each link, so without a host in the plan's address no result could
    // be opened, and the page says that there are none.
    if (posts.empty() || instance.empty())
        return no_results("Lemmy", plan);
    std::string page = header(concat({"Lemmy (", instance, ")"}), plan);
    for (const ResultObject& entry : posts) {
        const std::string post = flattened_object(entry.raw, "post");
        const std::int64_t id = json_int_field(post, "id");
        const std::string name = json_str_field(post, "name");
        if (id == 0 || name.empty())
            continue;
        // Post 42 on the instance "a.example" becomes "lemmy:a.example/post/42"; the id alone
        // would not do, as the address also has to name the server.
        page += "- " + link(name, concat({"lemmy:", instance, "/post/", std::to_string(id)}));
        if (const std::string community = json_str_field(flattened_object(entry.raw, "community"), "name");
            !community.empty())
            page += concat({kDash, "c/", search_md_escape(community)});
        const std::string counts = flattened_object(entry.raw, "counts");
        page += concat({kDot, plural(json_int_field(counts, "score"), "point", "points"), kDot,
                        plural(json_int_field(counts, "comments"), "comment", "comments")});
        if (const std::string creator = json_str_field(flattened_object(entry.raw, "creator"), "name");
            !creator.empty())
            page += concat({kDot, search_md_escape(creator)});
        page += '\n';
    }
    return page;
}

// A book needs a title and an id other than 0, from which its address is built. The total and the
// download count are shown only when they are positive.
std::string map_gutendex(const SearchPlan& plan, std::string_view body)
{
    const std::vector<ResultObject> books = result_objects(body, "results");
    if (books.empty())
        return no_results("Project Gutenberg", plan);
    std::string page = header("Project Gutenberg", plan);
    if (const std::int64_t total = json_int_field(body, "count"); total > 0)
        page += plural(total, "book matches", "books match") +
                ", the most downloaded first. A click downloads and opens the book.\n\n";
    for (const ResultObject& book : books) {
        const std::int64_t id = json_int_field(book.own, "id");
        const std::string title = json_str_field(book.own, "title");
        if (id == 0 || title.empty())
            continue;
        page += "- " + link(title, concat({kGutenbergBooks, std::to_string(id)}));
        // Authors are objects, not strings, so first_string() cannot read them. Only the first one
        // is named, and front() needs the check for an empty list.
        const std::vector<std::string> authors = json_object_array_after_key(book.raw, "authors");
        if (!authors.empty())
            page += dash_suffix(json_str_field(json_top_level(authors.front()), "name"));
        if (const std::int64_t downloads = json_int_field(book.own, "download_count"); downloads > 0)
            page += concat({kDot, plural(downloads, "download", "downloads")});
        page += '\n';
    }
    return page;
}

std::string map_crossref(const SearchPlan& plan, std::string_view body)
{
    std::string page = header("Crossref", plan);
    // The search for "items" starts inside "message", so a key of the same name elsewhere in the
    // body is not picked up.
    for (const ResultObject& work : result_objects(json_object_after_key(body, "message"), "items")) {
        const std::string doi = json_str_field(work.own, "DOI");
        const std::string title = first_string(work.raw, "title");
        if (doi.empty() || title.empty())
            continue;
        page += concat({"- ", link(title, concat({kDoiResolver, doi})),
                        metadata(first_string(work.raw, "publisher")), "\n"});
    }
    return page;
}

/// A page of web results: each a title, an address and a line about it.
std::string web_results(const SearchPlan& plan, std::string_view title,
                        const std::vector<ResultObject>& found, std::string_view about_key)
{
    if (found.empty())
        return no_results(title, plan);
    std::string page = header(title, plan);
    for (const ResultObject& result : found) {
        const std::string url = json_str_field(result.own, "url");
        const std::string name = json_str_field(result.own, "title");
        if (url.empty() || name.empty())
            continue;
        // The line about a result is cut to 160 characters; when it is empty, dash_suffix() adds
        // nothing and the link stands alone.
        page += concat(
            {"- ", link(name, url), dash_suffix(one_line(json_str_field(result.own, about_key), 160)), "\n"});
    }
    return page;
}

std::string map_freeserp(const SearchPlan& plan, std::string_view body)
{
    return web_results(plan, "FreeSerp", result_objects(body, "results"), "snippet");
}

// Differs from map_freeserp() in where the list lies, "web" inside "data", and in the key of the
// text about a result.
std::string map_firecrawl(const SearchPlan& plan, std::string_view body)
{
    return web_results(plan, "Firecrawl", result_objects(json_object_after_key(body, "data"), "web"),
                       "description");
}

std::string map_musicbrainz(const SearchPlan& plan, std::string_view body)
{
    std::string page = header("MusicBrainz", plan);
    for (const ResultObject& group : result_objects(body, "release-groups")) {
        const std::string id = json_str_field(group.own, "id");
        const std::string title = json_str_field(group.own, "title");
        if (id.empty() || title.empty())
            continue;
        // The id is read as text, hence media_link() and not numeric_media_link(), which takes
        // only numbers.
        page += concat({"- ", media_link(title, "musicbrainz", id),
                        metadata(json_str_field(group.own, "first-release-date")), "\n"});
    }
    return page;
}

/// The article in Europe PMC's own reader, else its DOI, else its PubMed page; empty when it has none.
std::string europepmc_target(std::string_view article)
{
    // The size check asks for at least one character after "PMC". So "PMC123" gives "pmc:PMC123",
    // while "PMC" alone or "PMC12a" falls through to the DOI and then to the PubMed number.
    const std::string pmcid = json_str_field(article, "pmcid");
    if (pmcid.size() > 3 && pmcid.starts_with("PMC") && all_digits(std::string_view{pmcid}.substr(3)))
        return "pmc:" + pmcid;
    if (const std::string doi = json_str_field(article, "doi"); !doi.empty())
        return concat({kDoiResolver, doi});
    if (const std::string pmid = json_str_field(article, "pmid"); !pmid.empty() && all_digits(pmid))
        return concat({kPubMed, pmid, "/"});
    return {};
}

// Joins authors, journal with year, and the open access note, leaving out what is empty: "Doe J ·
// Some Journal 2020 · open access", or just "2020" when only the year is known. The authors are
// held to 120 characters because metadata() later cuts the whole at 230, and a long list of names
// would push the journal out.
std::string europepmc_details(std::string_view article)
{
    std::string details = one_line(json_str_field(article, "authorString"), 120);
    const auto add = [&](std::string_view part) {
        if (!part.empty())
            details += concat({details.empty() ? "" : kDot, part});
    };
    std::string journal = json_str_field(article, "journalTitle");
    if (const std::string year = json_str_field(article, "pubYear"); !year.empty())
        journal += concat({journal.empty() ? "" : " ", year});
    add(journal);
    if (json_str_field(article, "isOpenAccess") == "Y")
        add("open access");
    return details;
}

// Articles without a title or a target are skipped, so a list that is not empty may still yield no
// line. The count of written lines, not the size of the list, therefore decides whether the page
// says "No results."
std::string map_europepmc(const SearchPlan& plan, std::string_view body)
{
    std::string page = header("Europe PMC", plan);
    int lines = 0;
    for (const ResultObject& article : result_objects(json_object_after_key(body, "resultList"), "result")) {
        // Entities are decoded first, so that a tag sent in escaped form becomes a real tag that
        // html_to_plain() can remove; in the other order it would stay in the title as text.
        const std::string title = html_to_plain(html_decode_entities(json_str_field(article.own, "title")));
        // An empty title leaves the target empty as well, so the one test below covers both cases.
        const std::string target = title.empty() ? std::string{} : europepmc_target(article.own);
        if (target.empty())
            continue;
        page += concat({"- ", link(one_line(title), target), metadata(europepmc_details(article.own)), "\n"});
        ++lines;
    }
    return lines > 0 ? page : page + "No results.\n";
}

std::string map_steam(const SearchPlan& plan, std::string_view body)
{
    std::string page = header("Steam games", plan);
    int lines = 0;
    for (const ResultObject& item : result_objects(body, "items")) {
        const std::int64_t id = json_int_field(item.own, "id");
        const std::string name = json_str_field(item.own, "name");
        // Only entries of type "app" are listed. The id is checked here because
        // numeric_media_link() returns nothing for an id that is not positive, which would leave a
        // bare "- " on the page.
        if (id <= 0 || name.empty() || json_str_field(item.own, "type") != "app")
            continue;
        page += concat({"- ", numeric_media_link(name, "steam", id), "\n"});
        ++lines;
    }
    return lines > 0 ? page : page + "No results.\n";
}

/// A page of records named by number, where only an empty list says that nothing was found.
std::string numbered_records(const SearchPlan& plan, std::string_view title,
                             const std::vector<ResultObject>& found,
                             const std::function<std::string(const ResultObject&)>& name_of)
{
    if (found.empty())
        return header(title, plan) + "No results.\n";
    std::string page = header(title, plan);
    for (const ResultObject& record : found) {
        const std::int64_t id = json_int_field(record.own, "id");
        const std::string name = name_of(record);
        // The plan's kind becomes the catalogue in the address, so record 5 of a plan of kind
        // "anilist-anime" links to "media:anilist-anime:5".
        if (id > 0 && !name.empty())
            page += concat({"- ", numeric_media_link(name, plan.kind, id), "\n"});
    }
    return page;
}

std::string map_igdb(const SearchPlan& plan, std::string_view body)
{
    // The body is a bare array without a key to search for, so it is wrapped first. The results
    // own their strings and do not depend on the temporary wrapped text.
    return numbered_records(plan, "IGDB games", result_objects(wrapped_items(body), "items"),
                            [](const ResultObject& game) { return json_str_field(game.own, "name"); });
}

// Serves both the anime and the manga kind; the plan's kind picks the heading and, through
// numbered_records(), the links. The title is an object with one member per language, so it is
// flattened from `raw`, and the romaji form is used when the English one is empty.
std::string map_anilist(const SearchPlan& plan, std::string_view body)
{
    const std::string_view data = json_object_after_key(body, "data");
    return numbered_records(plan, plan.kind == "anilist-anime" ? "AniList anime" : "AniList manga",
                            result_objects(json_object_after_key(data, "Page"), "media"),
                            [](const ResultObject& media) {
                                const std::string title = flattened_object(media.raw, "title");
                                std::string english = json_str_field(title, "english");
                                return english.empty() ? json_str_field(title, "romaji") : english;
                            });
}

struct KindMapper {
    std::string_view kind;
    Mapper map;
};

// A new kind needs a row here and a function with the signature of `Mapper`. The search takes the
// first row that matches, so a second row with the same kind would never be reached; otherwise the
// order has no effect.
constexpr KindMapper kMappers[] = {
    {"wikipedia", map_wikipedia},
    {"hn", map_hn},
    {"archive", map_archive},
    {"lemmy", map_lemmy},
    {"gutendex", map_gutendex},
    {"openlibrary", map_openlibrary},
    {"tvmaze", map_tvmaze},
    {"musicbrainz", map_musicbrainz},
    {"wikidata", map_wikidata},
    {"openalex", map_openalex},
    {"crossref", map_crossref},
    {"europepmc", map_europepmc},
    {"steam", map_steam},
    {"igdb", map_igdb},
    {"anilist-anime", map_anilist},
    {"anilist-manga", map_anilist},
    {"rawg", map_rawg},
    {"tmdb", map_tmdb},
    {"ifdb", map_ifdb},
    {"bookbrainz", map_bookbrainz},
    {"googlebooks", map_googlebooks},
    {"loc", map_loc},
    {"zdb", map_zdb},
    {"gcd", map_gcd},
    {"discogs", map_discogs},
    {"freeserp", map_freeserp},
    {"firecrawl", map_firecrawl},
};

}  // namespace

std::string search_results_markdown(const SearchPlan& plan, std::string_view body)
{
    // Searches the rows by their `kind` member and returns the end of the table when none matches,
    // so the pointer may be used only after the check below.
    const KindMapper* mapper = std::ranges::find(kMappers, std::string_view{plan.kind}, &KindMapper::kind);
    if (mapper != std::end(kMappers))
        return mapper->map(plan, body);
    // An unknown kind still gives a readable page. The kind comes from the plan, so it is escaped
    // like the query.
    return concat({"# ", search_md_escape(plan.query), "\n\nNo reader for the engine kind ",
                   search_md_escape(plan.kind), ".\n"});
}

}  // namespace quorvel
