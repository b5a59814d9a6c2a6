/*
 * Translates between short refs such as "ia:ITEM", the web addresses they stand for, and the EPUB
 * files behind book pages. Refs pass through checked_ref, which strips the scheme and tests the
 * rest, and most page addresses through segments_on, which gives path segments only for the
 * expected host. Wikipedia and Wayback refs carry two parts and so have parsers of their own,
 * parse_article and parse_archived. Text that does not fit gives false, an empty string or
 * nullopt.
 */
#include "services/reference/archive_addresses.h"

#include <span>
#include <vector>

#include "foundation/http_url.h"
#include "foundation/text.h"
#include "foundation/url_parts.h"
#include "services/common/hosts.h"

namespace quorvel {
namespace {

/// What follows a scheme, if it passes the test.
template <typename Test>
std::optional<std::string_view> checked_ref(std::string_view text, std::string_view scheme, Test test)
{
    // The scheme matches in either case, while the rest keeps its spelling. The test may return
    // anything that converts to bool in a condition, which lets parse_archived serve as one. The
    // result is a view into the caller's text.
    const auto rest = strip_prefix_ci(trimmed(text), scheme);
    return rest && test(*rest) ? rest : std::nullopt;
}

/// The segments of a web address on that host; none for any other.
std::vector<std::string_view> segments_on(std::string_view host, std::string_view url)
{
    const auto web = web_url_parts(trimmed(url));
    return web && equals_ci(without_www(web->host), host) ? path_segments(web->path)
                                                          : std::vector<std::string_view>();
}

bool is_identifier(std::string_view text)
{
    return consists_of(text, [](char c) { return is_ascii_alnum(c) || is_one_of(c, "-._"); });
}

bool is_pmc_id(std::string_view text)
{
    return all_digits(strip_prefix_ci(text, "PMC").value_or(""));
}

bool is_http(std::string_view url)
{
    return parse_http_url(url).has_value();
}

// Both parts are views, so an Article must not outlive the text or string it was made from.
struct Article {
    std::string_view language;
    std::string_view title;
};

constexpr std::string_view kUsualLanguage = "en";

bool is_language(std::string_view text)
{
    // Only lower case counts, which keeps title prefixes apart from languages: "fr" and "simple"
    // pass, "Help" does not.
    return consists_of(text, is_ascii_lower) && ((text.size() >= 2 && text.size() <= 3) || text == "simple");
}

// "wikipedia:fr:Paris" is Paris in French, while "wikipedia:Help:Contents" is an English title
// with a colon, since "Help" is no language. "wikipedia:fr:" has nothing after the colon, so "fr:"
// itself becomes the English title.
std::optional<Article> parse_article(std::string_view text)
{
    const auto rest = checked_ref(text, "wikipedia:", [](std::string_view title) { return !title.empty(); });
    if (!rest)
        return std::nullopt;
    const auto halves = split_once(*rest, ':');
    return halves && is_language(halves->before) && !halves->after.empty()
               ? Article{halves->before, halves->after}
               : Article{kUsualLanguage, *rest};
}

// The inverse of parse_article: what it writes must be read back as the same language and title.
std::string article_ref(const Article& article)
{
    // A title such as "fr:x" would read as a language of its own, so it keeps the "en:".
    const auto halves = split_once(article.title, ':');
    const bool implied = article.language == kUsualLanguage && !(halves && is_language(halves->before));
    return implied ? concat({"wikipedia:", article.title})
                   : concat({"wikipedia:", article.language, ":", article.title});
}

/// Reads "[TIMESTAMP/]ADDRESS". On the web, letters after the time choose how the copy is served.
std::optional<WaybackRef> parse_archived(std::string_view text)
{
    const std::string_view timestamp = leading_run(text, is_ascii_digit);
    if (!timestamp.empty())
        take_until(text, '/');
    return is_http(text) ? std::optional(WaybackRef{std::string(timestamp), std::string(text)})
                         : std::nullopt;
}

}  // namespace

bool is_ia_ref(std::string_view text)
{
    return checked_ref(text, "ia:", is_identifier).has_value();
}

std::string ia_web_url(std::string_view text)
{
    const auto id = checked_ref(text, "ia:", is_identifier);
    return id ? concat({"https://", hosts::kInternetArchive, "/details/", *id}) : std::string();
}

std::string ia_ref_from_url(std::string_view url)
{
    const auto path = segments_on(hosts::kInternetArchive, url);
    // Exactly two segments are wanted, so "/details/ITEM" is mapped and a page below it,
    // "/details/ITEM/x", is not.
    return path.size() == 2 && path[0] == "details" && is_identifier(path[1]) ? concat({"ia:", path[1]})
                                                                              : std::string();
}

bool is_pmc_ref(std::string_view text)
{
    return checked_ref(text, "pmc:", is_pmc_id).has_value();
}

std::string pmc_web_url(std::string_view text)
{
    const auto id = checked_ref(text, "pmc:", is_pmc_id);
    // The id is accepted in either case, so it is raised here: "pmc:pmc123" leads to
    // "/articles/PMC123/". pmc_ref_from_url does the same, which gives each article one spelling.
    return id ? concat({"https://", hosts::kPubMedCentral, "/articles/", ascii_upper(*id), "/"})
              : std::string();
}

std::string pmc_ref_from_url(std::string_view url)
{
    const auto path = segments_on(hosts::kPubMedCentral, url);
    return path.size() == 2 && path[0] == "articles" && is_pmc_id(path[1]) ? "pmc:" + ascii_upper(path[1])
                                                                           : std::string();
}

bool is_wikipedia_ref(std::string_view text)
{
    return parse_article(text).has_value();
}

std::string wikipedia_web_url(std::string_view text)
{
    const auto article = parse_article(text);
    // Only spaces are replaced; a "#section" that wikipedia_ref_from_url put behind the title goes
    // through and works as a fragment again.
    return article ? concat({"https://", article->language, ".", hosts::kWikipedia, "/wiki/",
                             replace_bytes(article->title, " ", '_')})
                   : std::string();
}

std::string wikipedia_ref_from_url(std::string_view url)
{
    const auto web = web_url_parts(trimmed(url));
    const auto title = web && host_in_domain(web->host, hosts::kWikipedia) ? strip_prefix(web->path, "/wiki/")
                                                                           : std::nullopt;
    // The label before the first dot is the language, so "en.m." in front of the domain still
    // gives "en". The bare domain gives a label that is_language refuses.
    const std::string language = title ? ascii_lower(before_any(without_www(web->host), ".")) : "";
    // Without a title no language is computed and is_language refuses first, so the order of the
    // tests keeps `title` from being dereferenced while unset.
    if (!is_language(language) || title->empty())
        return {};
    std::string ref = article_ref({language, *title});
    append_separated(ref, "#", web->fragment);
    return ref;
}

// The title may hold a colon: article_ref adds "en:" where an English one would otherwise be read
// as another language.
std::string wikipedia_sibling_ref(std::string_view text, std::string_view title)
{
    const auto article = parse_article(text);
    return article ? article_ref({article->language, title}) : std::string();
}

bool is_wayback_ref(std::string_view text)
{
    return checked_ref(text, "wayback:", parse_archived).has_value();
}

std::string wayback_web_url(std::string_view text)
{
    // Parsed directly because both parts are needed, and checked_ref would return them unsplit.
    // Without a time, "*" takes its place and the address is that of the list of copies.
    const auto ref = parse_archived(strip_prefix_ci(trimmed(text), "wayback:").value_or(""));
    return ref ? concat({"https://", hosts::kWayback, "/web/", first_nonempty({ref->timestamp, "*"}), "/",
                         ref->url})
               : std::string();
}

std::optional<WaybackRef> wayback_ref_from_snapshot_url(std::string_view url)
{
    const auto web = web_url_parts(trimmed(url));
    if (!web || !equals_ci(web->host, hosts::kWayback))
        return std::nullopt;
    const auto ref = parse_archived(strip_prefix(web->target, "/web/").value_or(""));
    // A copy needs its time; "/web/" followed directly by an address parses, but names no single
    // copy and is turned down.
    return ref && !ref->timestamp.empty() ? ref : std::nullopt;
}

std::string wayback_lookup_ref(std::string_view url)
{
    // With no time in front, the ref stands for the list of copies.
    return is_http(url) ? concat({"wayback:", url}) : std::string();
}

bool is_headless_ref(std::string_view text)
{
    return checked_ref(text, "headless:", is_http).has_value();
}

std::string headless_ref(std::string_view url)
{
    return is_http(url) ? concat({"headless:", url}) : std::string();
}

std::string find_headless_browser()
{
    return {};
}

bool is_standard_ebooks_url(std::string_view url)
{
    const auto path = segments_on(hosts::kStandardEbooks, url);
    // The catalogue's "ebooks" page counts by itself, whereas "subjects" needs a subject after it.
    return !path.empty() && (path[0] == "ebooks" || (path[0] == "subjects" && path.size() > 1));
}

// Tries three forms in turn. A path ending in ".epub" is returned unchanged, whatever the host.
// "/ebooks/AUTHOR/TITLE" becomes "/ebooks/AUTHOR/TITLE/downloads/AUTHOR_TITLE.epub", with a
// translator joined on as a third name; a last segment "text" is not taken for one. At Gutenberg
// "/ebooks/1342" becomes "/ebooks/1342.epub3.images".
std::string ebook_download_url(std::string_view url)
{
    if (const auto web = web_url_parts(url); web && ends_with_ci(web->path, ".epub"))
        return std::string(url);
    // "ebooks/AUTHOR/TITLE", perhaps with a translator.
    if (const auto path = segments_on(hosts::kStandardEbooks, url);
        path.size() >= 3 && path.size() <= 4 && path[0] == "ebooks" && path.back() != "text")
        return concat({"https://", hosts::kStandardEbooks, "/", join(path, "/"), "/downloads/",
                       join(std::span(path).subspan(1), "_"), ".epub"});
    if (const auto path = segments_on(hosts::kGutenberg, url);
        path.size() == 2 && path[0] == "ebooks" && all_digits(path[1]))
        return concat({"https://www.", hosts::kGutenberg, "/ebooks/", path[1], ".epub3.images"});
    return {};
}

bool is_remote_epub_url(std::string_view url)
{
    // Leaves catalogue pages out even when they have a download, so an address satisfies this test
    // or is_standard_ebooks_url, not both.
    return !is_standard_ebooks_url(url) && !ebook_download_url(url).empty();
}

}  // namespace quorvel
