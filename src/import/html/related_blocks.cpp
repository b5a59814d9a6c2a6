/*
 * Judges whether an element may be a block of links to other pages, and measures how much of a
 * stretch of HTML is link text. An element is a candidate by its class or id, or by a heading that
 * comes before any text in it. The opening found for one tag is remembered for those after it, so
 * tags must be asked about in the order of the text.
 */
#include "import/html/related_blocks.h"

#include <algorithm>
#include <string>

#include "foundation/text.h"
#include "import/html/element_classes.h"
#include "import/html/tag_helpers.h"
#include "import/html/tag_names.h"

namespace quorvel {
namespace {

constexpr std::size_t npos = std::string_view::npos;

/// How far into an element its heading is looked for, and how much of that heading is read.
constexpr std::size_t kHeadingReach = 1500;

constexpr std::string_view kRelatedTagNames[] = {"div", "section", "aside", "nav", "ul", "ol"};
constexpr NameSet kRelatedTags{kRelatedTagNames};

constexpr std::string_view kRelatedParts[] = {
    "related",      "recommended", "also-like", "alsolike", "read-next",
    "more-stories", "morestories", "outbrain",  "taboola",
};

// Compared with lower-cased text, so a phrase added here must be in lower case.
constexpr std::string_view kRelatedHeadings[] = {
    "related",
    "you may also like",
    "you might also like",
    "you may also enjoy",
    "you might also enjoy",
    "you may be interested",
    "you might be interested",
    "more from",
    "more stories",
    "more like this",
    "more on this",
    "read next",
    "what to read next",
    "read more",
    "up next",
    "recommended",
    "recommendations",
    "suggested",
};

bool names_related_block(std::string_view word)
{
    // Blogs put a post's tags and categories among its classes, and those can be any word.
    return !starts_with_any(word, {"tag-", "category-"}) &&
           std::ranges::any_of(kRelatedParts, [&](std::string_view part) { return contains(word, part); });
}

bool heads_related_block(std::string_view heading_html)
{
    const std::string text = ascii_lower(html_to_plain(heading_html));
    const auto begins_with_phrase = [&](std::string_view phrase) {
        const auto rest = strip_prefix(text, phrase);
        // The phrase must end at a word's end: "Related: posts" matches "related", but
        // "Relatedness" does not.
        return rest && (rest->empty() || !is_ascii_alnum(rest->front()));
    };
    return !text.starts_with("related work") && std::ranges::any_of(kRelatedHeadings, begins_with_phrase);
}

}  // namespace

bool RelatedBlockFinder::may_be_candidate(std::string_view name)
{
    return kRelatedTags.holds(name);
}

bool RelatedBlockFinder::is_candidate(const TagRef& tag)
{
    if (!may_be_candidate(tag.name))
        return false;
    if (std::ranges::any_of(class_words(tag.attrs), names_related_block) ||
        names_related_block(html_keyword_attr(tag.attrs, "id")))
        return true;

    // Only blanks, comments and tags lie before the opening, so each tag up to it shares it. With
    // three nested blocks before a heading at 500, the first scans and the other two reuse the
    // answer. An earlier tag asked about late could get an opening that lies beyond its own text.
    if (!opening_ || opening_->position < tag.end)
        opening_ = find_opening(tag.end);
    // Measured from each tag, since a shared heading may be near an inner block yet too far into
    // an outer one.
    return opening_->is_related_heading && opening_->position - tag.end < kHeadingReach;
}

RelatedBlockFinder::Opening RelatedBlockFinder::find_opening(std::size_t from) const
{
    std::size_t at = from;
    while ((at = html_.find_first_not_of(kAsciiSpaces, at)) != npos && html_[at] == '<') {
        if (comment_begins_at(html_, at)) {
            at = comment_end(html_, at);
            continue;
        }
        const std::optional<TagRef> tag = read_tag(html_, at);
        // `npos` lies beyond every tag, so later tags reuse this answer and do not scan again.
        if (!tag)
            return {.position = npos};
        // The text is cut a fixed way past the heading's tag, so that one never closed is not read
        // to the end of the page. It is cut from 0 to keep the tag's offsets valid.
        if (!tag->is_end_tag && is_heading_tag(tag->name))
            return {at,
                    heads_related_block(element_content(html_.substr(0, tag->end + kHeadingReach), *tag))};
        at = tag->end;
    }
    return {.position = at};
}

double html_link_share(std::string_view html)
{
    std::size_t visible = 0;
    std::size_t linked = 0;
    int link_depth = 0;
    for (std::size_t at = 0; at < html.size();) {
        if (html[at] == '<' && comment_begins_at(html, at)) {
            at = comment_end(html, at);
        } else if (html[at] == '<' && tag_begins_at(html, at)) {
            const std::optional<TagRef> tag = read_tag(html, at);
            if (!tag)
                break;
            // A stray end tag must not take the depth below zero, or the next link's text would
            // count as unlinked.
            if (tag->name == "a")
                link_depth = std::max(0, link_depth + (tag->is_end_tag ? -1 : 1));
            at = resume_after(html, *tag);
        } else if (!is_ascii_space(html[at++])) {
            // Counts bytes other than blanks, including a "<" that begins no tag. A linked "Home"
            // followed by "| About" gives 4 of 10, a share of 0.4.
            ++visible;
            linked += link_depth > 0 ? 1 : 0;
        }
    }
    return visible == 0 ? 0 : static_cast<double>(linked) / static_cast<double>(visible);
}

}  // namespace quorvel
