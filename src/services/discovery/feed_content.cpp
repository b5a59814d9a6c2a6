/*
 * Builds the blocks of a feed entry's body in a document and adjusts them afterwards.
 * append_content picks HTML import, plain paragraphs or a link for a body node. shows_image and
 * demote_headings then work on a range of node ids, from a given id up to the newest, so a caller
 * notes the next id before appending and passes it to them. Pictures are compared by
 * image_identity and not by their full address.
 */
#include "services/discovery/feed_content.h"

#include <algorithm>
#include <climits>

#include "foundation/resolve_url.h"
#include "foundation/text.h"
#include "import/html/fragment_import.h"
#include "import/html/import_options.h"
#include "import/html/tag_helpers.h"

namespace quorvel::feed {
namespace {

void append_html(Document& doc, NodeId parent, std::string_view html, std::string_view base)
{
    HtmlOptions options;
    options.base_url = base;
    options.show_images = true;
    html_append_blocks(doc, parent, html, options);
}

// Clears the collected text even when it is blank, so several blank lines in a row make no empty
// paragraphs.
void end_paragraph(Document& doc, NodeId parent, std::string& collected)
{
    const std::string_view text = quorvel::trimmed(collected);
    if (!text.empty())
        doc.append_text(doc.create(NodeKind::Paragraph, parent), text);
    collected.clear();
}

/// A stem that ends in a size such as "-300x200" loses it.
std::string_view without_size_suffix(std::string_view stem)
{
    const std::size_t dash = stem.rfind('-');
    if (dash == std::string_view::npos)
        return stem;
    // Only digits on both sides of the "x" count as a size: "photo-300x200" becomes "photo", while
    // "photo-large" stays whole.
    const auto halves = split_once(stem.substr(dash + 1), 'x');
    if (halves && all_digits(halves->before) && all_digits(halves->after))
        return stem.substr(0, dash);
    return stem;
}

}  // namespace

void append_content(Document& doc, NodeId parent, std::string_view source, const XmlNode& node,
                    std::string_view base, bool html_default)
{
    const std::string type = html_keyword_attr(node.attrs, "type");
    const std::string src = html_attr(node.attrs, "src");
    // Content that lives at another address is only linked, never fetched, and this is decided
    // before the type is looked at.
    if (!src.empty()) {
        append_link_para(doc, parent, "Full content", resolve_url(base, src));
        return;
    }
    // XHTML content consists of child elements, so its markup is cut from the source, which must
    // be the very text the node was parsed from. The HTML types carry their markup in the node's
    // text. A declared type that matches no branch appends nothing.
    if (type == "xhtml")
        append_html(doc, parent, inner_markup(source, node), base);
    else if (type == "html" || type == "text/html")
        append_html(doc, parent, node.text, base);
    else if (type == "text" || type == "text/plain")
        append_plain_paragraphs(doc, parent, node.text);
    else if (type.empty() && html_default)
        append_html(doc, parent, node.text, base);
    else if (type.empty())
        append_plain_paragraphs(doc, parent, node.text);
}

void append_plain_paragraphs(Document& doc, NodeId parent, std::string_view text)
{
    std::string collected;
    for (const std::string_view raw_line : split(text, '\n')) {
        const std::string_view line = quorvel::trimmed(raw_line);
        if (line.empty())
            end_paragraph(doc, parent, collected);
        else
            append_separated(collected, "\n", line);
    }
    // The last paragraph need not be followed by a blank line, so it is still waiting here.
    end_paragraph(doc, parent, collected);
}

void append_link_para(Document& doc, NodeId parent, std::string_view text, std::string_view href)
{
    const NodeId paragraph = doc.create(NodeKind::Paragraph, parent);
    InlineSpan& span = doc.append_text(paragraph, text, href.empty() ? InlineKind::Text : InlineKind::Link);
    span.set_href(href);
}

void insert_thumb(Document& doc, NodeId parent, std::size_t position, std::string_view src)
{
    // Created without a parent, because insert_child gives it both its parent and its place among
    // the children.
    const NodeId image = doc.create(NodeKind::Image);
    Node& node = doc.edit(image);
    node.set_src(src);
    node.set_float_side("left");
    doc.insert_child(parent, position, image);
}

// For "h/a/pic-300x200.JPG?w=1" behind http or https the result is "h/a/pic.jpg". The stem keeps
// its case; only the extension is lowered. An address without a known picture extension loses just
// its fragment and keeps scheme and query, since the query may be what tells two such pictures
// apart.
std::string image_identity(std::string_view url)
{
    const std::string_view u = url.substr(0, url.find('#'));
    const std::string_view path = u.substr(0, u.find('?'));
    const std::size_t dot = path.rfind('.');
    if (dot == std::string_view::npos)
        return std::string(u);
    const std::string extension = ascii_lower(path.substr(dot));
    if (!is_one_of(extension, {".jpg", ".jpeg", ".png", ".gif", ".webp", ".avif"}))
        return std::string(u);
    std::string_view stem = path.substr(0, dot);
    if (const auto scheme = split_once(stem, "://"))
        stem = scheme->after;
    return concat({without_size_suffix(stem), extension});
}

bool shows_image(const Document& doc, NodeId from, std::string_view url)
{
    const std::string identity = image_identity(url);
    const auto same = [&](std::string_view src) { return image_identity(src) == identity; };
    // Id 0 is skipped even when `from` is 0. Ids run up to, but not including, next_id.
    for (NodeId id = std::max<NodeId>(from, 1); id < doc.next_id(); ++id) {
        const NodeView node = doc.get(id);
        if (node.kind == NodeKind::Image && same(node.src()))
            return true;
        // A picture can also stand inside a line of text, where it is a span and not a node.
        const bool in_spans = std::ranges::any_of(node.spans, [&](const InlineSpan& span) {
            return span.kind == InlineKind::Image && same(span.src());
        });
        if (in_spans)
            return true;
    }
    return false;
}

bool is_read_more(std::string_view text)
{
    constexpr std::string_view kMarks[] = {"\u2026", "\u2192", "\u00BB", "\u203A", "&hellip;", "[",     "]",
                                           "(",      ")",      ".",      ":",      ">",        "\u00A0"};
    constexpr std::string_view kPhrases[] = {"read more",    "read the rest",    "read the full",
                                             "read full",    "continue reading", "weiterlesen",
                                             "lire la suite"};
    std::string lower = ascii_lower(text);
    for (const std::string_view mark : kMarks)
        lower = replace_all(lower, mark, " ");
    const std::string words = trimmed(lower);
    // "more" must be the whole text, or "More about cats" would match. The phrases need only come
    // first, so "Continue reading this story" matches.
    return words.empty() || words == "more" ||
           std::ranges::any_of(kPhrases, [&](std::string_view phrase) { return words.starts_with(phrase); });
}

void demote_headings(Document& doc, NodeId from)
{
    // Two passes are needed, because the shift depends on the highest heading, which is known only
    // when all have been seen.
    std::vector<NodeId> headings;
    int highest = INT_MAX;
    for (NodeId id = std::max<NodeId>(from, 1); id < doc.next_id(); ++id) {
        const NodeView node = doc.get(id);
        if (node.kind == NodeKind::NumberedHeading && node.level > 0) {
            headings.push_back(id);
            highest = std::min(highest, node.level);
        }
    }
    // Headings that already start at level 3 or lower stay as they are, and so does a range
    // without headings, where the value is still INT_MAX.
    if (highest != 1 && highest != 2)
        return;
    for (const NodeId id : headings) {
        Node& node = doc.edit(id);
        // All move by the same distance, which keeps their nesting until the cap of 6: levels 1, 2
        // and 5 become 3, 4 and 6.
        node.level = std::min(node.level - highest + 3, 6);
    }
}

std::string group_digits(std::string_view text)
{
    // A sign or a decimal point is enough to leave the text alone.
    if (!all_digits(text))
        return std::string(text);
    std::string grouped;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A comma goes where the digits left are a multiple of three: for "1234567" before the 2
        // and the 5. Without the test for 0, "123456" would begin with a comma.
        if (i > 0 && (text.size() - i) % 3 == 0)
            grouped += ',';
        grouped += text[i];
    }
    return grouped;
}

}  // namespace quorvel::feed
