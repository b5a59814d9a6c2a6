/*
 * Finds WordPress post lists and bylines among a page's elements, and records new names for their
 * tags in a map keyed by tag address, leaving the text itself unchanged. Names already in the map
 * count as if the page had used them: articles made from a post list let the metadata within them
 * be found, and metadata made earlier is not searched for bylines. So the WordPress blocks should
 * be mapped before the bylines.
 */
#include "import/html/page_recognisers.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <vector>

#include "foundation/text.h"
#include "import/html/element_classes.h"
#include "import/html/tag_helpers.h"

namespace quorvel {
namespace {

// Sizes are in bytes of plain text, after tags are removed.
constexpr std::size_t kLongestByline = 200;
/// How much text a byline may hold besides its names and dates.
constexpr std::size_t kLongestBylineFiller = 60;

/// Elements that make a block too big to be a byline.
constexpr std::string_view kProse[] = {
    "p",  "h1",         "h2",  "h3",    "h4",  "h5",      "h6",    "ul",     "ol",      "dl",
    "li", "blockquote", "pre", "table", "img", "picture", "video", "figure", "article",
};
// These are climbed through on the way from a marker to the block that holds it.
constexpr std::string_view kBylineWrappers[] = {"b", "i", "em", "strong", "span", "time", "small"};
constexpr std::string_view kBylineBlocks[] = {"div", "p", "header", "footer", "address"};

constexpr std::string_view kPostMetaClasses[] = {"wp-block-post-date", "wp-block-post-terms",
                                                 "wp-block-post-author-name"};

void retag(PageTagMap& map, std::string_view html, const HtmlElem& element, std::string_view name)
{
    // The start tag and the end tag are renamed together, or they would no longer pair up. The
    // element must therefore have an end tag, which callers check first.
    map[html.data() + element.start].tag = name;
    map[html.data() + element.inner_end].tag = name;
}

/// For each element, whether it or an ancestor has this name or has been given it.
std::vector<bool> elements_within(std::string_view name, const PageTagMap& map, std::string_view html,
                                  HtmlElems elems)
{
    std::vector<bool> within;
    within.reserve(elems.size());
    // An element's parent comes before it in the list, so the parent's answer is already known and
    // one pass is enough.
    for (const HtmlElem& element : elems) {
        const auto entry = map.find(html.data() + element.start);
        within.push_back(element.tag == name || (entry != map.end() && entry->second.tag == name) ||
                         (element.parent != kNoElem && within[element.parent]));
    }
    return within;
}

bool is_closed(const HtmlElem& element, std::string_view name, std::string_view class_name)
{
    return element.tag == name && element.has_end_tag() && html_has_class(element.attrs, class_name);
}

void map_post_list(PageTagMap& map, std::string_view html, HtmlElems elems, ElemIndex list)
{
    // Posts are gathered before anything is renamed, because one direct child that is not a closed
    // post item leaves the whole list as it was.
    std::vector<ElemIndex> posts;
    for (const ElemIndex below : descendants(elems, list)) {
        if (elems[below].parent != list)
            continue;
        if (!is_closed(elems[below], "li", "wp-block-post"))
            return;
        posts.push_back(below);
    }
    // The list becomes a plain block, since its items will no longer be list items. A list without
    // posts stays a list.
    if (!posts.empty())
        retag(map, html, elems[list], "div");
    for (const ElemIndex post : posts)
        retag(map, html, elems[post], "article");
}

bool is_post_meta(const HtmlElem& element)
{
    return std::ranges::any_of(kPostMetaClasses, [&](std::string_view class_name) {
        return is_closed(element, "div", class_name) || is_closed(element, "p", class_name);
    });
}

bool is_post_meta_group(const HtmlElem& element)
{
    return is_closed(element, "div", "wp-block-group") && html_has_class(element.attrs, "entry-meta");
}

/// An author's link, or a date of publication or of change.
bool is_byline_marker(const HtmlElem& element)
{
    return (element.tag == "a" && html_social_rel(element.attrs) == "author") ||
           (element.tag == "time" && !html_time_rel(element.attrs).empty());
}

class BylineFinder {
public:
    BylineFinder(PageTagMap& map, std::string_view html, HtmlElems elems)
        : map_(map), html_(html), elems_(elems), in_metadata_(elements_within("metadata", map, html, elems)),
          verdicts_(elems.size())
    {
    }

    void run()
    {
        // A marker inside metadata is skipped, whether the page or an earlier step made it so. A
        // byline with an author and a date is thus handled at its first marker.
        for (ElemIndex element = 0; element < elems_.size(); ++element)
            if (!in_metadata_[element] && is_byline_marker(elems_[element]))
                retag_byline_around(element);
    }

private:
    void retag_byline_around(ElemIndex marker)
    {
        ElemIndex block = elems_[marker].parent;
        while (block != kNoElem && is_one_of(elems_[block].tag, kBylineWrappers))
            block = elems_[block].parent;
        // The block may be `kNoElem` here, when a marker has nothing but wrappers around it;
        // `is_byline` answers no to that.
        if (!is_byline(block))
            return;
        // Widens to the outermost block that still passes, so that an author and a date in sibling
        // blocks can share one piece of metadata. A paragraph is not widened, and no block around
        // it would pass, as it counts as prose there.
        while (elems_[block].tag != "p" && is_byline(elems_[block].parent))
            block = elems_[block].parent;

        retag(map_, html_, elems_[block], "metadata");
        // Keeps later markers in this block from renaming it, or a block within it, again.
        in_metadata_[block] = true;
        for (const ElemIndex below : descendants(elems_, block))
            in_metadata_[below] = true;
    }

    bool is_byline(ElemIndex block)
    {
        // Asked anew each time, because the run keeps adding to `in_metadata_`. The verdict below
        // depends only on the page and can be kept.
        if (block == kNoElem || in_metadata_[block])
            return false;
        const HtmlElem& element = elems_[block];
        if (!verdicts_[block])
            verdicts_[block] = is_one_of(element.tag, kBylineBlocks) && element.has_end_tag() &&
                               element.has_content() && holds_little_but_markers(block);
        return *verdicts_[block];
    }

    bool holds_little_but_markers(ElemIndex block) const
    {
        std::size_t marker_size = 0;
        for (ElemIndex below = block + 1, end = subtree_end(elems_, block); below < end;) {
            const HtmlElem& element = elems_[below];
            if (is_one_of(element.tag, kProse))
                return false;
            // A marker's whole subtree is skipped, so a portrait inside an author's link does not
            // rule the block out, and a marker within a marker is not counted twice.
            if (element.has_end_tag() && is_byline_marker(element)) {
                marker_size += plain_size(element);
                below = subtree_end(elems_, below);
            } else {
                ++below;
            }
        }
        const std::size_t size = plain_size(elems_[block]);
        // In "By Jane Doe in Travel" the linked name has 8 bytes and the block 21, which is within
        // 8 + 60, so it passes. With 100 bytes around the same name it fails, and above 200 it
        // fails however much of it is markers.
        return size <= kLongestByline && size <= marker_size + kLongestBylineFiller;
    }

    std::size_t plain_size(const HtmlElem& element) const
    {
        return html_to_plain(element.content(html_)).size();
    }

    PageTagMap& map_;
    std::string_view html_;
    HtmlElems elems_;
    std::vector<bool> in_metadata_;
    /// One large block may hold many markers, and is judged once for them all.
    std::vector<std::optional<bool>> verdicts_;
};

}  // namespace

void map_wordpress_blocks(PageTagMap& map, std::string_view html, HtmlElems elems)
{
    for (ElemIndex element = 0; element < elems.size(); ++element)
        if (is_closed(elems[element], "ul", "wp-block-post-template"))
            map_post_list(map, html, elems, element);

    // Computed after the lists are mapped, so that their new articles count.
    const std::vector<bool> in_article = elements_within("article", map, html, elems);
    for (const HtmlElem& element : elems) {
        if (element.parent == kNoElem || !in_article[element.parent] || !is_post_meta(element))
            continue;
        const HtmlElem& parent = elems[element.parent];
        // Inside a meta group it is the group that is renamed, which gives one piece of metadata
        // for all its parts. Several parts may rename the same group, with the same result.
        retag(map, html, is_post_meta_group(parent) ? parent : element, "metadata");
    }
}

void map_marked_bylines(PageTagMap& map, std::string_view html, HtmlElems elems)
{
    BylineFinder(map, html, elems).run();
}

}  // namespace quorvel
