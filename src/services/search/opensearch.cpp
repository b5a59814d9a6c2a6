/*
 * Makes a search engine from an OpenSearch description, the XML in which a site announces its
 * search. The text is scanned, not parsed: tags are found in a lower-case copy and values are cut
 * from the original at the same offsets, so the copy must keep its length. Each Url element with a
 * usable method, type and template becomes a candidate, and the best ranked one is taken. The
 * name, badge, id and sites then come from the description and from the hosts of its source and
 * its template.
 */
#include "services/search/opensearch.h"

#include <algorithm>
#include <vector>

#include "foundation/ascii.h"
#include "foundation/failure.h"
#include "foundation/html_entities.h"
#include "foundation/site_address.h"
#include "foundation/text.h"
#include "foundation/utf8.h"
#include "import/html/tag_helpers.h"

namespace quorvel {
namespace {

constexpr std::size_t kLongestName = 60;
constexpr std::string_view kNoTemplate = "no GET search template for web pages";

/// A usable Url element. Pages rank before feeds.
struct Candidate {
    int rank = 0;
    std::string url;
    std::string kind;
};

/// The host without a leading "www.".
std::string host_of(std::string_view address)
{
    std::string host = url_host(address);
    if (host.starts_with("www."))
        host.erase(0, 4);
    return host;
}

/// The trimmed text of the first element of that name.
std::string xml_text_of(std::string_view text, std::string_view lower_text, std::string_view name)
{
    const std::string open = "<" + ascii_lower(name);
    for (std::size_t at = lower_text.find(open); at != std::string_view::npos;
         at = lower_text.find(open, at + 1)) {
        const std::size_t after = at + open.size();
        // The character after the name must end it, so a search for "ShortName" passes over a
        // longer tag that begins with the same letters.
        if (after >= lower_text.size() || (lower_text[after] != '>' && lower_text[after] != ' '))
            continue;
        const std::size_t content = lower_text.find('>', at);
        const std::size_t close =
            content == std::string_view::npos ? content : lower_text.find("</", content);
        // An element that is never closed gives no text, and the caller goes on to its next choice
        // of name.
        if (close == std::string_view::npos)
            return {};
        return std::string{
            trimmed(html_decode_entities(text.substr(content + 1, close - content - 1)), " \t")};
    }
    return {};
}

/// What a template parameter is replaced by; absent when a required one is unknown.
std::optional<std::string_view> parameter_value(std::string_view name, bool optional)
{
    // The order of the tests matters. "{searchTerms?}" still takes the query although it is
    // optional, while "{count?}" is left blank and "{count}" becomes 20.
    if (name == "searchTerms")
        return "%s";
    if (name == "inputEncoding" || name == "outputEncoding")
        return "UTF-8";
    if (optional)
        return "";
    if (name == "count")
        return "20";
    if (name == "startIndex" || name == "startPage")
        return "1";
    if (name == "language")
        return "*";
    return std::nullopt;
}

/// The template with its parameters filled and "%s" for the query; absent when it is refused.
std::optional<std::string> fill_template(std::string_view pattern)
{
    std::string filled;
    int search_terms = 0;
    bool refused = false;
    // Copies plain text and swaps each pair of braces for its value, so
    // "?q={searchTerms}&n={count?}" becomes "?q=%s&n=". A brace that is never closed ends the
    // attempt at once.
    for (std::size_t at = 0; at < pattern.size(); ++at) {
        if (pattern[at] != '{') {
            filled += pattern[at];
            continue;
        }
        const std::size_t close = pattern.find('}', at);
        if (close == std::string_view::npos)
            return std::nullopt;
        std::string_view name = pattern.substr(at + 1, close - at - 1);
        // Moves to the closing brace, and the loop's own step then goes past it. This has to
        // happen before any `continue` below.
        at = close;
        if (name.empty()) {
            refused = true;
            continue;
        }
        const bool optional = consume_suffix(name, "?");
        // A namespace prefix is dropped once the question mark is gone: "{geo:lat?}" is looked up
        // as "lat" and, being optional, left blank.
        if (const std::size_t colon = name.find(':'); colon != std::string_view::npos)
            name.remove_prefix(colon + 1);
        if (name.empty() && optional)
            continue;
        search_terms += name == "searchTerms";
        const auto value = parameter_value(name, optional);
        if (!value)
            refused = true;
        else
            filled += *value;
    }
    // The query must have exactly one place to go. A template that names it twice is refused, like
    // one that never does.
    if (refused || search_terms != 1)
        return std::nullopt;
    return filled;
}

/// The Param elements that follow a Url start tag, appended to its template as a query.
void append_params(std::string& pattern, std::string_view text, std::string_view lower_text,
                   std::size_t tag_end)
{
    // A tag that ends in "/>" has no children to look for. The 6 is the length of "<param", here
    // and below, and testing for zero first keeps the index from wrapping around.
    if (tag_end == 0 || text[tag_end - 1] == '/' || text.size() - tag_end < 6)
        return;
    const std::size_t url_close = lower_text.find("</url", tag_end);
    for (std::size_t param = lower_text.find("<param", tag_end);
         param != std::string_view::npos && param < url_close; param = lower_text.find("<param", param + 6)) {
        const std::size_t end = html_tag_end(text, param);
        if (end == std::string_view::npos)
            return;
        const std::string_view attrs = text.substr(param + 6, end - param - 6);
        const std::string name = html_attr(attrs, "name");
        if (name.empty())
            continue;
        // The first parameter opens the query and later ones extend it: "/find" with
        // q={searchTerms} and n=5 grows to "/find?q={searchTerms}&n=5".
        pattern += contains(pattern, "?") ? "&" : "?";
        pattern += name + "=" + html_attr(attrs, "value");
    }
}

/// The scheme in lower case, so that the engine file takes the template back.
std::optional<std::string> web_template(std::string filled)
{
    for (std::string_view scheme : {"http://", "https://"}) {
        if (starts_with_ci(filled, scheme)) {
            // Just the scheme is lowered. The path and the query may depend on case and stay as
            // they were.
            std::transform(filled.begin(), filled.begin() + static_cast<std::ptrdiff_t>(scheme.size()),
                           filled.begin(), [](char c) { return ascii_lower(c); });
            return filled;
        }
    }
    return std::nullopt;
}

std::optional<Candidate> read_url_element(std::string_view text, std::string_view lower_text, std::size_t at,
                                          std::size_t tag_end)
{
    // The 4 skips "<url", leaving the attributes alone.
    const std::string_view attrs = text.substr(at + 4, tag_end - at - 4);
    const std::string method = html_keyword_attr(attrs, "method");
    // An element that names no method counts as GET. Any other method is refused, since a filled
    // address is all the engine keeps.
    if (!method.empty() && method != "get")
        return std::nullopt;
    const std::string type = html_keyword_attr(attrs, "type");
    Candidate candidate;
    if (type == "text/html" || type == "application/xhtml+xml")
        candidate = {0, {}, "page"};
    else if (contains(type, "rss+xml") || contains(type, "atom+xml"))
        candidate = {1, {}, "feed"};
    else
        return std::nullopt;

    std::string pattern = html_attr(attrs, "template");
    // The parameters must be added before the template is filled, because the place for the query
    // may be in one of their values.
    append_params(pattern, text, lower_text, tag_end);
    const auto filled = fill_template(pattern);
    const auto url = filled ? web_template(*filled) : std::nullopt;
    if (!url)
        return std::nullopt;
    candidate.url = *url;
    return candidate;
}

std::vector<Candidate> url_candidates(std::string_view text, std::string_view lower_text)
{
    std::vector<Candidate> candidates;
    for (std::size_t at = lower_text.find("<url"); at != std::string_view::npos;
         at = lower_text.find("<url", at + 4)) {
        // Asks for white space after "<url", so that longer tag names such as "<urls" are not
        // taken for this one.
        if (at + 4 >= lower_text.size() || !is_xml_space(lower_text[at + 4]))
            continue;
        const std::size_t tag_end = html_tag_end(text, at);
        // A tag that never ends stops the scan, but the candidates found before it still count.
        if (tag_end == std::string_view::npos)
            break;
        if (auto candidate = read_url_element(text, lower_text, at, tag_end))
            candidates.push_back(std::move(*candidate));
    }
    // The sort is stable, so of two pages the one listed first wins, and a page wins over a feed
    // even when the feed comes first.
    std::ranges::stable_sort(candidates, {}, &Candidate::rank);
    return candidates;
}

std::string badge_of(std::string_view name)
{
    // Bytes outside ASCII are skipped in the search for a letter or digit, so "the guide" gives
    // "T" and a name with neither gives a question mark.
    const auto letter = std::ranges::find_if(name, [](char c) { return is_ascii_alnum(c); });
    return letter == name.end() ? "?" : std::string(1, ascii_upper(*letter));
}

}  // namespace

std::string engine_id_for_host(std::string_view host)
{
    const std::string lower = ascii_lower(host);
    std::string_view rest = lower;
    consume_prefix(rest, "www.");
    consume_prefix(rest, "search.");
    consume_prefix(rest, "m.");
    std::string id;
    for (const char c : rest) {
        // Any run of other characters becomes a single hyphen, and none can come first. One left
        // at the end is removed below.
        if (is_ascii_lower(c) || is_ascii_digit(c))
            id += c;
        else if (!id.empty() && !id.ends_with('-'))
            id += '-';
    }
    while (id.ends_with('-'))
        id.pop_back();
    return id.empty() ? "site" : id;
}

std::optional<SearchEngine> parse_opensearch(std::string_view text, std::string_view source,
                                             std::string* error)
{
    const std::string lower_text = ascii_lower(text);
    // A cheap test that turns away other documents before any tags are read, with an error of its
    // own.
    if (!contains(lower_text, "opensearchdescription")) {
        fail(error, "not an OpenSearch description");
        return std::nullopt;
    }
    const std::vector<Candidate> candidates = url_candidates(text, lower_text);
    if (candidates.empty()) {
        fail(error, kNoTemplate);
        return std::nullopt;
    }
    const Candidate& chosen = candidates.front();
    const std::string source_host = host_of(source);
    const std::string template_host = host_of(chosen.url);
    // The site that offered the description gives the id and the last-resort name, even if its
    // search runs on another host. The template's host serves when the source has none.
    const std::string& host = source_host.empty() ? template_host : source_host;

    std::string name = xml_text_of(text, lower_text, "ShortName");
    if (name.empty())
        name = xml_text_of(text, lower_text, "LongName");
    if (name.empty())
        name = host;
    // Cut on a whole character, so that the engine file never holds broken text.
    name = std::string{utf8_cut(name, kLongestName)};

    SearchEngine engine{.id = engine_id_for_host(host),
                        .name = name,
                        .badge = badge_of(name),
                        .url = chosen.url,
                        .kind = chosen.kind};
    if (!source_host.empty())
        engine.sites.push_back(source_host);
    if (!template_host.empty() && template_host != source_host)
        engine.sites.push_back(template_host);
    return engine;
}

}  // namespace quorvel
