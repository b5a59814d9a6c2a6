/*
 * Decides how a page cleanup treats each element: open it, drop it, fold it, flatten it as a
 * layout table, or use it to name a link. `judge` goes from cheap tests on the name and attributes
 * to those that read the content through `look_ahead_`. A Content hint lifts the tests for related
 * blocks and header links, but hidden elements are still taken out and layout tables still
 * flattened.
 */
#include "import/html/page_cleanup.h"

#include <algorithm>
#include <string>

#include "foundation/text.h"
#include "import/html/element_classes.h"
#include "import/html/tag_helpers.h"
#include "import/html/tag_names.h"

namespace quorvel {
namespace {

// Reaching the share is enough: exactly 0.5 already counts.
constexpr double kLeastRelatedLinkShare = 0.5;

constexpr std::string_view kRegionTags[] = {
    "ul", "ol", "table", "menu", "pre", "blockquote", "h1", "h2", "h3", "h4", "h5", "h6",
};

bool can_be_region(std::string_view name)
{
    return is_one_of(name, kBlockTags) || is_one_of(name, kRegionTags) || is_chrome_tag(name);
}

/// Some sites wrap each whole page in one form.
bool holds_page_content(std::string_view html)
{
    return contains_ci(html, "<main") || contains_ci(html, "<article") || contains_ci(html, "<h1");
}

bool is_spanning_cell(const TagRef& tag)
{
    return is_cell_tag(tag.name) &&
           (html_has_attr(tag.attrs, "colspan") || html_has_attr(tag.attrs, "rowspan"));
}

/// Data has cells that span, or several rows and no tables within.
bool looks_like_data(std::string_view table_content)
{
    // Only the table's own rows and cells count, not those of tables within. Two rows and no inner
    // table are data; a single row, or two rows around an inner table, are layout; one spanning
    // cell settles it as data at once.
    int rows = 0;
    int table_depth = 0;
    bool holds_table = false;
    for (auto tag = next_tag(table_content, 0); tag; tag = next_tag(table_content, tag->end)) {
        if (tag->name == "table") {
            // The content starts after the table's own start tag but includes its end tag, which
            // would take the depth to -1 without the `max`.
            table_depth = std::max(0, table_depth + (tag->is_end_tag ? -1 : 1));
            holds_table = holds_table || !tag->is_end_tag;
        } else if (!tag->is_end_tag && table_depth == 0) {
            if (is_spanning_cell(*tag))
                return true;
            rows += tag->name == "tr" ? 1 : 0;
        }
    }
    return !holds_table && rows > 1;
}

/// Without attributes, only an element of these names is ever more than opened: chrome by its name, a block
/// of related links by its heading, or a table that only lays out the page.
bool may_be_judged_bare(std::string_view name)
{
    // Must cover each test in `judge` that can succeed without attributes, since other bare
    // elements are opened before those tests run.
    return name == "table" || RelatedBlockFinder::may_be_candidate(name) || is_chrome_tag(name);
}

}  // namespace

Verdict PageCleanup::judge(const TagRef& tag, HtmlHintKind hint)
{
    // Most elements carry no attributes, and are of other names.
    if (is_blank(tag.attrs) && !may_be_judged_bare(tag.name))
        return {Treatment::Open};
    const bool hidden = is_hidden(tag.attrs);
    // A hidden element needs no label, so its content is not read ahead.
    const std::string_view label = hidden ? "" : region_label(tag, hint);
    if (hidden || !label.empty()) {
        // Must come before the drop below, which would otherwise lose this text.
        if (tag.name == "span" && is_screen_reader_text(tag.attrs))
            return {Treatment::NameLink};
        // Only visible chrome is folded; hidden elements, and names that cannot form a region, are
        // dropped even when regions are wanted.
        if (!hidden && options_.chrome_regions && can_be_region(tag.name))
            return {Treatment::Fold, label};
        return {Treatment::Drop};
    }
    if (hint != HtmlHintKind::Content && is_header_link(tag))
        return {Treatment::Drop};
    return {is_layout_table(tag) ? Treatment::FlattenTable : Treatment::Open};
}

std::string_view PageCleanup::own_role(const TagRef& tag, HtmlHintKind hint) const
{
    // Judged as a `div`, an aside is no longer chrome by its name, though roles other than
    // `complementary` can still make it so.
    if (tag.name == "aside" && options_.aside_as_content)
        return html_keyword_attr(tag.attrs, "role") == "complementary" ? "" : chrome_role("div", tag.attrs);
    return hint == HtmlHintKind::Content ? "" : chrome_role(tag.name, tag.attrs);
}

std::string_view PageCleanup::region_label(const TagRef& tag, HtmlHintKind hint)
{
    const std::string_view role = own_role(tag, hint);
    // A form around a main part, an article or a first-level heading is opened, as dropping it
    // would take the page's content along.
    if (role == "form")
        return holds_page_content(look_ahead_.content(tag)) ? "" : role;

    // "related" may replace no role, `navigation` or `sidebar`; a more specific role keeps its own
    // label.
    const bool may_be_related =
        hint != HtmlHintKind::Content && is_one_of(role, {"", "navigation", "sidebar"});
    return may_be_related && is_related_block(tag) ? "related" : role;
}

bool PageCleanup::is_related_block(const TagRef& tag)
{
    // The candidate test comes first, so that only few elements have their content read ahead.
    return related_.is_candidate(tag) && html_link_share(look_ahead_.content(tag)) >= kLeastRelatedLinkShare;
}

bool PageCleanup::is_header_link(const TagRef& tag)
{
    // An anchor with an id or a name is kept, since other links may point to it. The content is
    // read last, once the attributes fit.
    return tag.name == "a" && html_has_class(tag.attrs, "headerlink") && !html_has_attr(tag.attrs, "id") &&
           !html_has_attr(tag.attrs, "name") && html_attr(tag.attrs, "href").starts_with('#') &&
           html_to_plain(without_end_tag(look_ahead_.content(tag))) == "¶";
}

bool PageCleanup::is_layout_table(const TagRef& tag)
{
    // Floated tables and infoboxes are kept as tables whatever their rows look like, even with a
    // presentation role.
    if (tag.name != "table" || !table_float_side(tag.attrs).empty())
        return false;
    if (std::ranges::count(class_words(tag.attrs), "infobox") > 0)
        return false;
    return html_keyword_attr(tag.attrs, "role") == "presentation" ||
           !looks_like_data(look_ahead_.content(tag));
}

}  // namespace quorvel
