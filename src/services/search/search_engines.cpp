/*
 * Holds the table of built-in search engines and the rules for finding engines, switching them on
 * and colouring them. The literal rows are turned once, on first use, into a shared list of
 * SearchEngine values. Colours stay behind in the table: a list entry has 0, and engine_color
 * finds the table's colour by id. The table also settles which kinds exist, as is_search_kind
 * refuses a kind that no row uses. Whether an engine is on follows from its own flag and two lists
 * of ids passed in by the caller.
 */
#include "services/search/search_engines.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

#include "foundation/numbers.h"
#include "foundation/string_map.h"
#include "foundation/text.h"

namespace quorvel {
namespace {

// Rows are filled by position. A field added in the middle would shift the values after it, and
// several neighbours share a type, so the compiler might not object. New fields belong at the end,
// with a default.
struct Builtin {
    const char* id;
    const char* name;
    const char* keyword;
    const char* badge;
    std::uint32_t color;
    const char* kind;
    const char* url;
    const char* sites;  ///< Between blanks.
    // Takes the place of each "+" of the encoded query in search_plan. With "%20", the words
    // spider man fill the Grand Comics Database address as name/spider%20man/.
    const char* space = "+";
};

// The order is kept in the list, and engine_for_address gives a tie to the earlier row, so
// anilist.co belongs to "anilist-anime", not "anilist-manga". Ids must be unique, since lookups
// stop at the first. Each address needs its "%s", without which search_plan makes no plan.
constexpr Builtin kBuiltins[] = {
    {"wikipedia", "Wikipedia", "w", "W", 0x3A3D40, "wikipedia",
     "https://en.wikipedia.org/w/api.php?action=query&list=search&srsearch=%s&srlimit=30&format=json&"
     "formatversion=2",
     "wikipedia: wikipedia.org"},
    {"wikipedia-de", "Wikipedia (Deutsch)", "wd", "Wd", 0x3A3D40, "wikipedia",
     "https://de.wikipedia.org/w/api.php?action=query&list=search&srsearch=%s&srlimit=30&format=json&"
     "formatversion=2",
     "wikipedia:de: de.wikipedia.org"},
    {"hn", "Hacker News", "hn", "HN", 0xFF6600, "hn",
     "https://hn.algolia.com/api/v1/search?query=%s&tags=story&hitsPerPage=30",
     "hn: news.ycombinator.com hn.algolia.com"},
    {"arxiv", "arXiv", "ax", "arX", 0xB31B1B, "feed",
     "https://export.arxiv.org/api/query?search_query=all:%s&max_results=50", "arxiv.org", "+AND+all:"},
    {"archive", "Internet Archive", "ia", "IA", 0x4A4A4A, "archive",
     "https://archive.org/advancedsearch.php?q=%s&fl%5B%5D=identifier&fl%5B%5D=title&"
     "fl%5B%5D=description&fl%5B%5D=mediatype&fl%5B%5D=creator&sort%5B%5D=downloads+desc&rows=40&"
     "output=json",
     "ia: archive.org"},
    {"openlibrary", "Open Library", "ol", "OL", 0x0376B8, "openlibrary",
     "https://openlibrary.org/search.json?q=%s&limit=30", "openlibrary.org"},
    {"tvmaze", "TVmaze", "tv", "TV", 0x3C948B, "tvmaze", "https://api.tvmaze.com/search/shows?q=%s",
     "tvmaze.com api.tvmaze.com"},
    {"musicbrainz", "MusicBrainz (releases)", "mb", "MB", 0xBA478F, "musicbrainz",
     "https://musicbrainz.org/ws/2/release-group/?query=%s&fmt=json&limit=25", "musicbrainz.org"},
    {"wikidata", "Wikidata", "wdt", "WD", 0x006699, "wikidata",
     "https://www.wikidata.org/w/api.php?action=wbsearchentities&search=%s&language=en&limit=30&"
     "format=json",
     "wikidata.org"},
    {"openalex", "OpenAlex", "oa", "OA", 0x4F46E5, "openalex",
     "https://api.openalex.org/works?search=%s&per-page=25", "openalex.org"},
    {"crossref", "Crossref", "cr", "CR", 0xD8323C, "crossref",
     "https://api.crossref.org/works?query=%s&rows=25", "crossref.org doi.org"},
    {"europepmc", "Europe PMC", "pmc", "PMC", 0x20558A, "europepmc",
     "https://www.ebi.ac.uk/europepmc/webservices/rest/search?query=%s&format=json&pageSize=25&"
     "resultType=lite",
     "pmc: europepmc.org pmc.ncbi.nlm.nih.gov"},
    {"steam", "Steam games", "st", "St", 0x1B2838, "steam",
     "https://store.steampowered.com/api/storesearch/?term=%s&l=english&cc=us",
     "store.steampowered.com steamcommunity.com"},
    {"igdb", "IGDB games", "ig", "IG", 0x9147FF, "igdb", "https://api.igdb.com/v4/games?search=%s",
     "igdb.com"},
    {"anilist-anime", "AniList anime", "anime", "An", 0x02A9FF, "anilist-anime",
     "https://graphql.anilist.co/?search=%s", "anilist.co"},
    {"anilist-manga", "AniList manga", "manga", "Mn", 0x0B84C6, "anilist-manga",
     "https://graphql.anilist.co/?search=%s", "anilist.co"},
    {"rawg", "RAWG games", "rw", "Rw", 0x262626, "rawg",
     "https://api.rawg.io/api/games?search=%s&page_size=25", "rawg.io"},
    {"tmdb-movie", "TMDB movies", "tm", "Tm", 0x0D253F, "tmdb",
     "https://api.themoviedb.org/3/search/movie?query=%s", "themoviedb.org"},
    {"tmdb-tv", "TMDB series", "tt", "Tt", 0x0D253F, "tmdb",
     "https://api.themoviedb.org/3/search/tv?query=%s", "themoviedb.org"},
    {"ifdb", "IFDB interactive fiction", "if", "IF", 0x6B4E9B, "ifdb",
     "https://ifdb.org/search?json&game&searchfor=%s", "ifdb.org"},
    {"bookbrainz-work", "BookBrainz works", "bw", "Bw", 0xEB743B, "bookbrainz",
     "https://api.bookbrainz.org/1/search?q=%s&type=work&size=25&from=0", "bookbrainz.org"},
    {"bookbrainz-edition", "BookBrainz editions", "be", "Be", 0xEB743B, "bookbrainz",
     "https://api.bookbrainz.org/1/search?q=%s&type=edition&size=25&from=0", "bookbrainz.org"},
    {"googlebooks", "Google Books", "gb", "Gb", 0x4285F4, "googlebooks",
     "https://www.googleapis.com/books/v1/volumes?q=%s&maxResults=25", "books.google.com"},
    {"loc-books", "Library of Congress books", "lc", "LC", 0x0F3D63, "loc",
     "https://www.loc.gov/books/?q=%s&fo=json&c=25", "loc.gov"},
    {"loc-newspapers", "Library of Congress newspapers", "ln", "Ln", 0x0F3D63, "loc",
     "https://www.loc.gov/newspapers/?q=%s&fo=json&c=25", "loc.gov"},
    {"loc-films", "Library of Congress film", "lf", "Lf", 0x0F3D63, "loc",
     "https://www.loc.gov/film-and-videos/?q=%s&fo=json&c=25", "loc.gov"},
    {"loc-music", "Library of Congress sheet music", "lm", "Lm", 0x0F3D63, "loc",
     "https://www.loc.gov/notated-music/?q=%s&fo=json&c=25", "loc.gov"},
    {"zdb", "ZDB periodicals", "zdb", "ZDB", 0x00589C, "zdb",
     "https://zeitschriftendatenbank.de/api/tit.jsonld?q=%s&size=25",
     "zeitschriftendatenbank.de zdb-katalog.de"},
    {"gcd", "Grand Comics Database series", "gcd", "GCD", 0xA50000, "gcd",
     "https://www.comics.org/api/series/name/%s/", "comics.org", "%20"},
    {"discogs", "Discogs releases", "dg", "Dg", 0x333333, "discogs",
     "https://api.discogs.com/database/search?q=%s&type=release&per_page=25", "discogs.com"},
    {"standard-ebooks", "Standard Ebooks", "se", "SE", 0x2B8A8A, "page",
     "https://standardebooks.org/ebooks?query=%s", "standardebooks.org"},
    {"gutenberg", "Project Gutenberg", "pg", "PG", 0x8A2C18, "gutendex",
     "https://gutendex.com/books/?search=%s", "gutenberg.org gutendex.com"},
    {"reddit", "Reddit", "r", "R", 0xFF4500, "feed", "https://www.reddit.com/search.rss?q=%s",
     "reddit: reddit.com"},
    {"lemmy", "Lemmy (lemmy.world)", "l", "Lm", 0x00A37A, "lemmy",
     "https://lemmy.world/api/v3/search?q=%s&type_=Posts&limit=30", "lemmy: lemmy.world"},
    {"bluesky", "Bluesky", "bs", "Bs", 0x1185FE, "page", "bsky:search?query=%s",
     "bsky: bsky.app bsky.social"},
    {"mastodon-tag", "Mastodon hashtag", "mt", "#", 0x6364FF, "page", "mastodon:mastodon.social/tags/%s",
     "mastodon.social", ""},
    {"flickr", "Flickr tags", "fl", "Fl", 0xFF0084, "feed",
     "https://www.flickr.com/services/feeds/photos_public.gne?tags=%s&format=rss2", "flickr.com", ","},
    {"marginalia", "Marginalia (small web)", "mg", "Mg", 0x9C7D4A, "page",
     "https://marginalia-search.com/search?query=%s", "marginalia-search.com search.marginalia.nu"},
    {"wiby", "Wiby (old web)", "wb", "Wb", 0x000080, "page", "https://wiby.me/?q=%s", "wiby.me"},
    {"curlie", "Curlie", "cu", "Cu", 0xC2410C, "page", "https://curlie.org/search?q=%s&stime=92452189",
     "curlie.org"},
    {"youtube", "YouTube", "yt", "YT", 0xFF0000, "page", "youtube:results?search_query=%s",
     "youtube: youtube.com youtu.be"},
    {"peertube", "PeerTube (SepiaSearch)", "pt", "PT", 0xF1680D, "page",
     "peertube:sepiasearch.org/search?search=%s", "peertube: sepiasearch.org"},
    {"odysee", "Odysee", "od", "Od", 0xE50054, "page", "odysee:search?s=%s", "odysee: odysee.com"},
    {"mediaccc", "media.ccc.de", "ccc", "CCC", 0x2A6E3F, "page", "mediaccc:search?q=%s",
     "mediaccc: media.ccc.de"},
    {"lesswrong", "LessWrong", "lw", "LW", 0x5F9B65, "page", "lesswrong:search?query=%s",
     "lesswrong: lesswrong.com"},
    {"digg", "Digg", "digg", "Dg", 0x333333, "page", "digg:search?query=%s", "digg: digg.com"},
    {"github", "GitHub repositories", "gh", "GH", 0x57606A, "page", "github:search?q=%s",
     "github: github.com", "%20"},
    {"gitlab", "GitLab projects", "gl", "GL", 0xC55327, "page", "gitlab:search?q=%s", "gitlab: gitlab.com",
     "%20"},
    {"dailymotion", "Dailymotion", "dm", "DM", 0x0066DC, "page", "dailymotion:search?search=%s",
     "dailymotion: dailymotion.com"},
    {"duckduckgo", "DuckDuckGo", "dd", "DDG", 0xDE5833, "page", "https://html.duckduckgo.com/html/?q=%s",
     "duckduckgo.com"},
    {"grokipedia", "Grokipedia", "gk", "Gk", 0x111111, "page", "https://grokipedia.com/search?q=%s",
     "grokipedia.com"},
    {"freeserp", "FreeSerp", "fs", "FS", 0x5B21B6, "freeserp",
     "https://freeserp.ai/api.php?index=web&q=%s&size=30", "freeserp.ai"},
    {"firecrawl", "Firecrawl (keyless)", "fc", "FC", 0xF97316, "firecrawl",
     "https://api.firecrawl.dev/v2/search?q=%s", "firecrawl.dev api.firecrawl.dev"},
};

// Ids must match those of kBuiltins; one that matches no row has no effect. The reason becomes the
// engine's note, and a note that is not empty is what switches the engine off, so no reason may be
// blank.
constexpr std::pair<std::string_view, std::string_view> kOffByDefault[] = {
    {"igdb", "needs a Twitch client ID and token"},
    {"rawg", "needs an API key"},
    {"tmdb-movie", "needs an API key"},
    {"tmdb-tv", "needs an API key"},
    {"discogs", "needs a token"},
    {"googlebooks", "shared anonymous quota exhausted (HTTP 429)"},
    {"loc-books", "blocked (HTTP 403)"},
    {"loc-newspapers", "blocked (HTTP 403)"},
    {"loc-films", "blocked (HTTP 403)"},
    {"loc-music", "blocked (HTTP 403)"},
    {"reddit", "blocked (HTTP 403), RSS feeds discontinued"},
};

std::vector<SearchEngine> builtin_table()
{
    std::vector<SearchEngine> engines;
    for (const Builtin& row : kBuiltins) {
        const auto sites = split_words(row.sites);
        // The order is that of SearchEngine, where url comes before kind; Builtin has them the
        // other way round. Both are strings, so a swap would compile. The colour stays 0, which
        // sends engine_color to the table.
        SearchEngine engine{row.id,  row.name, row.keyword, row.badge,
                            row.url, row.kind, row.space,   {sites.begin(), sites.end()}};
        for (const auto& [id, reason] : kOffByDefault) {
            if (id == engine.id)
                engine.note = reason;
        }
        engine.enabled = engine.note.empty();
        engines.push_back(std::move(engine));
    }
    return engines;
}

/// A hue chosen by the FNV-1a hash of the id, at a fixed saturation and brightness.
std::uint32_t derived_color(std::string_view id)
{
    std::uint32_t hash = 0x811C9DC5;
    for (const unsigned char byte : id)
        hash = (hash ^ byte) * 0x01000193;
    // The remainder is a hue of 0 to 359 degrees, so this runs from 0 to just under 6 (359 gives
    // 5.98), and its whole part is a valid row of sectors.
    const float sixths = static_cast<float>(hash % 360) / 60;
    // A triangle wave, 0 at even sixths and 0.42 at odd ones, which moves the middle channel up
    // through one sector and down through the next. Hue 90 is 1.5 sixths and gives half the
    // height, 0.21.
    const float rise = (1 - std::abs(std::fmod(sixths, 2.0f) - 1)) * 0.42f;

    // The fixed levels are the ends of the range of mid: 0.28 * 255 + 0.5 cuts to 71, or 0x47, and
    // the top of the wave gives 178, or 0xB2. Change them together with 0.28 and 0.42, or the
    // colour jumps where sectors meet.
    constexpr std::uint32_t hi = 0xB2;
    constexpr std::uint32_t lo = 0x47;
    // Done in double because at the top of the wave the sum falls just short of 0.7 and the result
    // just short of 179, so it cuts to 178, the same as hi. In float the product would round up to
    // 178.5 and end as 179.
    const auto mid = static_cast<std::uint32_t>((double{rise} + double{0.28f}) * 255 + 0.5);
    // Each row gives red, green and blue for one sixth of the circle, and neighbours agree at
    // their border, where mid equals hi or lo. Hue 90 falls in row 1 with mid at 125, which makes
    // 0x7DB247.
    const std::uint32_t sectors[][3] = {{hi, mid, lo}, {mid, hi, lo}, {lo, hi, mid},
                                        {lo, mid, hi}, {mid, lo, hi}, {hi, lo, mid}};
    const auto& [red, green, blue] = sectors[static_cast<int>(sixths)];
    return red << 16 | green << 8 | blue;
}

}  // namespace

// The first call builds the list, and the language lets just one thread do so while others wait.
// The reference stays good for the whole run. Whoever wants to change engines takes a copy, as
// load_engines does.
const std::vector<SearchEngine>& builtin_engines()
{
    // Never destroyed, as a worker may outlive `main`.
    static const auto* engines = new std::vector(builtin_table());
    return *engines;
}

// The pointer leads into the caller's storage and goes stale when that list grows or is destroyed.
const SearchEngine* find_engine(std::span<const SearchEngine> engines, std::string_view id)
{
    const auto found = std::ranges::find(engines, id, &SearchEngine::id);
    return found == engines.end() ? nullptr : &*found;
}

// A ":" is not allowed, which lets parse_search_ref take the first ":" after the scheme as the end
// of the id. Upper case is refused rather than folded, so ids compare byte for byte.
bool is_engine_id(std::string_view text)
{
    return consists_of(text, [](char c) { return is_ascii_lower(c) || is_ascii_digit(c) || c == '-'; });
}

std::uint32_t engine_color(const SearchEngine& engine)
{
    // Since 0 stands for no colour, an engine cannot ask for pure black here; it falls through to
    // the table and then to the hash.
    if (engine.color != 0)
        return engine.color;
    // The chrome asks for every engine's colour on every frame.
    static const StringMap<std::uint32_t> builtin_colors = [] {
        // Kept by id, not by engine, so a person's entry that replaces "hn" without a colour still
        // gets 0xFF6600.
        StringMap<std::uint32_t> colors;
        for (const Builtin& row : kBuiltins)
            colors.emplace(row.id, row.color);
        return colors;
    }();
    const auto builtin = builtin_colors.find(engine.id);
    return builtin != builtin_colors.end() ? builtin->second : derived_color(engine.id);
}

std::optional<std::uint32_t> parse_hex_color(std::string_view text)
{
    consume_prefix(text, "#");
    // Doubles each digit and goes round once more: "f60" becomes "#ff6600" and so 0xFF6600. Six
    // characters are left after the "#", so there is no third round.
    if (text.size() == 3)
        return parse_hex_color(std::string{'#', text[0], text[0], text[1], text[1], text[2], text[2]});
    return text.size() == 6 ? parse_digits<std::uint32_t>(text, 16) : std::nullopt;
}

bool engine_on(const SearchEngine& engine, std::span<const std::string> on_ids,
               std::span<const std::string> off_ids)
{
    // The off list settles the matter first. "igdb", which starts disabled, is switched on by
    // on_ids, but stays off if both lists name it. With both lists empty, enabled decides alone.
    return std::ranges::count(off_ids, engine.id) == 0 &&
           (engine.enabled || std::ranges::count(on_ids, engine.id) > 0);
}

std::vector<SearchEngine> engines_on(std::span<const SearchEngine> engines,
                                     std::span<const std::string> on_ids,
                                     std::span<const std::string> off_ids)
{
    std::vector<SearchEngine> on;
    std::ranges::copy_if(engines, std::back_inserter(on),
                         [&](const SearchEngine& engine) { return engine_on(engine, on_ids, off_ids); });
    return on;
}

bool is_search_kind(std::string_view kind)
{
    // Compares the text, not the pointers. "page" and "feed" pass too, as rows use them. Taking
    // out the last row of a kind makes read_property refuse that kind in people's files.
    return std::ranges::find(kBuiltins, kind, &Builtin::kind) != std::end(kBuiltins);
}

bool is_json_search_kind(std::string_view kind)
{
    // The first test is for unknown kinds: one that no row uses is neither "page" nor "feed", yet
    // must not count as JSON.
    return is_search_kind(kind) && !is_one_of(kind, {"page", "feed"});
}

}  // namespace quorvel
