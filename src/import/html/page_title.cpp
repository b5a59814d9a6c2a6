/*
 * Reads a page's title and author from its tags, and compares a heading with the title so that the
 * same words need not be shown twice. The scans for title and author stop at the body tag, so they
 * cost little on a long page. The comparison works on keys without case or punctuation.
 */
#include "import/html/page_title.h"

#include <cstddef>
#include <optional>

#include "foundation/paths.h"
#include "foundation/text.h"
#include "import/html/tag_helpers.h"
#include "import/html/tag_names.h"
#include "import/html/tag_walk.h"

namespace quorvel {
namespace {

constexpr std::size_t npos = std::string_view::npos;

/// A shorter heading could be found at an end of the title by chance.
constexpr std::size_t kShortestTitlePart = 12;

std::string meta_content(const TagRef& tag)
{
    return html_to_plain(html_attr(tag.attrs, "content"));
}

/// The words of a text in lower case, with single blanks between them.
std::string title_key(std::string_view text)
{
    std::string key = ascii_lower(text);
    // "Ten-Minute Bread" becomes "ten minute bread". Bytes outside ASCII are kept, so words in
    // other scripts still count.
    for (char& c : key)
        if (is_ascii(c) && !is_ascii_alnum(c))
            c = ' ';
    return collapse_whitespace(key);
}

}  // namespace

std::string html_page_title(std::string_view html)
{
    std::string title;
    // Title tags within the text of an earlier one add nothing, and many would each read it again.
    std::size_t read_to = 0;
    scan_tags(html, [&](const TagRef& tag) {
        if (tag.name == "meta" && html_keyword_attr(tag.attrs, "property") == "og:title") {
            // Replaces the text of a title element seen earlier, and ends the scan unless it is
            // empty.
            title = meta_content(tag);
            return !title.empty();
        }
        if (tag.name == "title" && title.empty() && tag.start >= read_to) {
            // The title's text runs to the next end tag of any name. If there is none, `read_to`
            // is `npos` and no later title tag is read.
            read_to = html.find("</", tag.end);
            if (read_to != npos)
                title = html_to_plain(html.substr(tag.end, read_to - tag.end));
        }
        return tag.name == "body";
    });
    return title;
}

std::string html_page_author(std::string_view html)
{
    std::string author;
    scan_tags(html, [&](const TagRef& tag) {
        if (tag.name == "meta" && html_keyword_attr(tag.attrs, "name") == "author")
            author = meta_content(tag);
        // Clearing the address lets the scan go on to a later author tag that may hold a name.
        if (is_web_url(author))
            author.clear();
        return !author.empty() || tag.name == "body";
    });
    return author;
}

std::string first_heading_text(std::string_view html)
{
    const std::optional<TagRef> heading =
        scan_tags(html, [](const TagRef& tag) { return is_heading_tag(tag.name); });
    if (!heading)
        return {};
    const std::size_t end = raw_text_end(html, heading->end, heading->name).inner;
    return end == html.size() ? std::string() : html_to_plain(html.substr(heading->end, end - heading->end));
}

bool html_heading_repeats_title(std::string_view heading, std::string_view title)
{
    const std::string part = title_key(heading);
    const std::string whole = title_key(title);
    // Equal keys match at any length, so "News" repeats "News", but two empty keys do not match.
    if (part == whole)
        return !part.empty();
    // "ten minute bread" has 16 bytes and begins "ten minute bread some site", so it matches. The
    // added blank keeps it from matching "ten minute breads".
    return part.size() >= kShortestTitlePart &&
           (whole.starts_with(part + ' ') || whole.ends_with(' ' + part));
}

}  // namespace quorvel
