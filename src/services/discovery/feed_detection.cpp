/*
 * Tells whether a text is a feed and lists the feeds that a web page links to. Neither task builds
 * a tree: looks_like_feed steps over the prologue to the first element, and feed_links scans for
 * link tags ahead of the body. feed_links searches a lowered copy and reads values from the
 * original at the same offsets. feed_autodiscover runs the whole scan and takes the first result.
 */
#include "services/discovery/feed_detection.h"

#include <algorithm>

#include "foundation/resolve_url.h"
#include "foundation/text.h"
#include "import/html/tag_helpers.h"
#include "services/discovery/feed_xml.h"

namespace quorvel {
namespace {

constexpr std::size_t npos = std::string_view::npos;
constexpr std::size_t kSniffedBytes = 4096;

// Keeps npos as it is, since adding to it would wrap round to a small offset. As npos is beyond
// any text, it ends the loop in looks_like_feed.
std::size_t past(std::size_t found, std::size_t length)
{
    return found == npos ? npos : found + length;
}

std::string_view feed_kind(std::string_view type)
{
    if (contains(type, "rss+xml") || contains(type, "rdf+xml"))
        return "RSS";
    if (contains(type, "atom+xml"))
        return "Atom";
    return {};
}

}  // namespace

bool looks_like_feed(std::string_view body)
{
    // A root element that starts behind these bytes is not found, and the answer is then false.
    const std::string_view text = body.substr(0, kSniffedBytes);
    std::size_t at = 0;
    while (at < text.size()) {
        at = text.find('<', at);
        if (at == npos)
            return false;
        const std::string_view rest = text.substr(at);
        if (rest.starts_with("<?"))
            at = past(text.find("?>", at + 1), 2);
        else if (rest.starts_with("<!--"))
            at = past(text.find("-->", at + 2), 3);
        else if (rest.starts_with("<!"))
            at = past(feed::declaration_close(text, at + 2), 1);
        else
            return is_one_of(feed::xml_name(rest.substr(1)), {"rss", "feed", "rdf:rdf", "atom:feed"});
    }
    return false;
}

std::vector<FeedLink> feed_links(std::string_view html, std::string_view base)
{
    std::string lower = ascii_lower(html);
    // When there is no body tag, find returns npos, the largest value, and the minimum keeps the
    // whole text.
    const std::size_t limit = std::min(lower.find("<body"), lower.size());
    lower.resize(limit);
    std::vector<FeedLink> links;
    for (std::size_t at = lower.find("<link"); at != npos; at = lower.find("<link", at + 5)) {
        const std::size_t close = feed::tag_close(lower, at + 1);
        if (close == npos)
            break;
        // Lowering ASCII letters keeps every byte in place, so offsets found in the copy fit the
        // original. Addresses and titles must come from there to keep their case.
        const std::string_view attrs = html.substr(at + 5, close - at - 5);
        const std::string type = html_keyword_attr(attrs, "type");
        const std::string_view kind = feed_kind(type);
        // The rel attribute is a list of words, so "alternate home" counts as well.
        if (!is_one_of("alternate", split_words(html_keyword_attr(attrs, "rel"), kXmlSpaces)) || kind.empty())
            continue;
        const std::string href = html_attr(attrs, "href");
        if (trimmed(href).empty())
            continue;
        std::string url = resolve_url(base, trimmed(href));
        // Compared after resolving, so a relative and an absolute spelling of one address count
        // once. The first keeps its title and kind.
        if (std::ranges::any_of(links, [&](const FeedLink& link) { return link.url == url; }))
            continue;
        links.push_back({std::move(url), std::string(trimmed(html_attr(attrs, "title"))), std::string(kind)});
    }
    return links;
}

std::string feed_autodiscover(std::string_view html, std::string_view base)
{
    const std::vector<FeedLink> links = feed_links(html, base);
    return links.empty() ? std::string() : links.front().url;
}

}  // namespace quorvel
