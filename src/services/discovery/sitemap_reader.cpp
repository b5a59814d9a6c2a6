/*
 * Pulls entries out of sitemap text by scanning for tags, with no tree and no check that the XML
 * is well formed. `find_element` yields the span of an element's content, `read_entries` steps
 * through the spans of one element name, and `element_text` reads the fields inside each span.
 * Separate functions judge whether a body is a sitemap at all and collect the addresses a robots
 * file names. Positions are offsets into the text at hand, with `npos` for nothing found.
 */
#include "services/discovery/sitemap_reader.h"

#include <algorithm>
#include <utility>

#include "foundation/html_entities.h"
#include "foundation/text.h"

namespace quorvel {
namespace {

constexpr std::size_t npos = std::string_view::npos;
constexpr std::string_view kTagNameEnds = " \t\n\v\f\r>/";
/// A value on a line of its own keeps nothing of the line around it.
constexpr std::string_view kValueSpaces = " \t\r\n";

/// Where the content of an element begins and where it ends.
using Span = std::pair<std::size_t, std::size_t>;
// An empty element has a span with two equal offsets, so "not found" needs a value of its own;
// callers test the first offset for `npos`.
constexpr Span kNoSpan{npos, npos};

// Drops a namespace prefix and ignores case: "sm:URL" matches "url". The whole remaining name must
// match, so "urlset" does not.
bool same_local_name(std::string_view written, std::string_view name)
{
    if (const auto prefixed = split_once(written, ':'))
        written = prefixed->after;
    return equals_ci(written, name);
}

// Returns the offset of the closing tag's '<'. If the tag is missing or cut off, the content runs
// to the end of the text, so the last entry of a truncated sitemap can still be read.
std::size_t closing_tag(std::string_view xml, std::size_t begin, std::string_view name)
{
    for (std::size_t at = xml.find("</", begin); at != npos; at = xml.find("</", at + 2)) {
        const std::size_t close = xml.find('>', at + 2);
        if (close == npos)
            return xml.size();
        if (same_local_name(trimmed(xml.substr(at + 2, close - at - 2)), name))
            return at;
    }
    return xml.size();
}

/// The first element with the local name that starts at or after `from`. Nesting is not counted.
Span find_element(std::string_view xml, std::string_view name, std::size_t from)
{
    for (std::size_t at = xml.find('<', from); at != npos && at + 1 < xml.size();
         at = xml.find('<', at + 1)) {
        // Closing tags, declarations, comments and processing instructions open no element.
        if (contains("!/?", xml[at + 1]))
            continue;
        const std::size_t name_end = xml.find_first_of(kTagNameEnds, at + 1);
        if (name_end == npos)
            return kNoSpan;
        const std::size_t close = xml.find('>', name_end);
        if (close == npos)
            return kNoSpan;
        if (!same_local_name(xml.substr(at + 1, name_end - at - 1), name)) {
            // The loop's step adds one, so the search resumes at this tag's '>' and its attributes
            // are not scanned for '<'.
            at = close - 1;
            continue;
        }
        const std::size_t begin = close + 1;
        // A self-closing tag has no closing tag to look for; its content is empty.
        if (xml[close - 1] == '/')
            return {begin, begin};
        return {begin, closing_tag(xml, begin, name)};
    }
    return kNoSpan;
}

std::string element_text(std::string_view xml, std::string_view name)
{
    const auto [begin, end] = find_element(xml, name, 0);
    if (begin == npos)
        return {};
    const std::string_view content = trimmed(xml.substr(begin, end - begin), kValueSpaces);
    // The opener takes 9 characters and the closer 3, so "<![CDATA[]]>", at 12, gives an empty
    // text. CDATA content is returned as it stands, with no entities decoded.
    if (content.size() >= 12 && content.starts_with("<![CDATA[") && content.ends_with("]]>"))
        return std::string(content.substr(9, content.size() - 12));
    // Trimmed again after decoding, because an entity such as "&#10;" can itself turn into a space
    // or line end.
    return std::string(trimmed(html_decode_entities(content), kValueSpaces));
}

std::vector<SitemapEntry> read_entries(std::string_view xml, std::string_view element)
{
    std::vector<SitemapEntry> entries;
    std::size_t at = 0;
    for (Span span = find_element(xml, element, at); span.first != npos;
         span = find_element(xml, element, at)) {
        const std::string_view content = xml.substr(span.first, span.second - span.first);
        // Both fields are looked up inside this element's content alone, so a missing date is not
        // borrowed from the next entry. An entry without an address is dropped.
        SitemapEntry entry{element_text(content, "loc"), element_text(content, "lastmod")};
        if (!entry.loc.empty())
            entries.push_back(std::move(entry));
        at = std::max(span.first + 1, span.second);
    }
    return entries;
}

/// Whether the word stands as the name of a start tag, prefix or not.
bool opens_tag(std::string_view text, std::string_view word)
{
    // From each occurrence the walk goes back over name characters to what precedes the name.
    // "<sm:urlset" reaches '<' and counts; "</urlset" stops at the slash and does not.
    for (std::size_t at = text.find(word); at != npos; at = text.find(word, at + 1)) {
        std::size_t back = at;
        while (back > 0 && (is_ascii_alnum(text[back - 1]) || contains(":_-", text[back - 1])))
            --back;
        if (back > 0 && text[back - 1] == '<')
            return true;
    }
    return false;
}

}  // namespace

SitemapXml parse_sitemap_xml(std::string_view xml)
{
    // The text is scanned once per name. The roots "urlset" and "sitemapindex" match neither name,
    // so they do not swallow their entries.
    return {.urls = read_entries(xml, "url"), .sitemaps = read_entries(xml, "sitemap")};
}

bool looks_like_sitemap(std::string_view body)
{
    // Compressed bytes show no tag names to look for, so the gzip signature alone decides.
    if (body.starts_with("\x1F\x8B"))
        return true;
    const std::string lower = ascii_lower(body);
    // Tested before the tag names, so an HTML page that shows sitemap markup is still refused.
    if (contains(lower, "<html"))
        return false;
    return opens_tag(lower, "urlset") || opens_tag(lower, "sitemapindex");
}

std::vector<std::string> robots_sitemaps(std::string_view text)
{
    std::vector<std::string> addresses;
    for (std::string_view line : split(text, '\n')) {
        // A file with CR LF line ends must not give addresses that end in CR.
        consume_suffix(line, "\r");
        line = trimmed(line.substr(0, line.find('#')));
        // "sitemap" has 7 characters, so the colon must be at index 7 and the address starts at 8.
        // The size check makes that index valid and rules out shorter lines.
        if (line.size() < 8 || !starts_with_ci(line, "sitemap") || line[7] != ':')
            continue;
        if (const std::string_view address = trimmed(line.substr(8)); !address.empty())
            addresses.emplace_back(address);
    }
    return addresses;
}

}  // namespace quorvel
