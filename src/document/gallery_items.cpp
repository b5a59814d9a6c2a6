/*
 * Gathers the pictures of a document tree into a list in which no URL occurs twice, finds places
 * in that list, and builds documents that show the list or one picture. The gathering walks the
 * tree once and hands image blocks, then runs, to a `Collector`, whose set of URLs decides whether
 * a picture is new. Numbers carried as text count from 1 and indexes from 0, and two small
 * functions convert between them.
 */
#include "document/gallery_items.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

#include "document/text_queries.h"
#include "document/text_scanning.h"
#include "document/tree_walk.h"
#include "foundation/numbers.h"
#include "foundation/paths.h"
#include "foundation/text.h"
#include "foundation/utf8.h"

namespace quorvel {
namespace {

/// Converters leave "[image]" or "[image: a cat]" where a picture had no text of its own.
std::string link_caption(std::string_view text)
{
    // The bracket is tested first because `consume_prefix` shortens `text`: "[image: a cat]"
    // becomes "a cat]", then "a cat" without its last character.
    if (text.ends_with(']') && consume_prefix(text, "[image: "))
        return std::string(text.substr(0, text.size() - 1));
    // Without a closing bracket the text still stands whole here, so "[image: a cat" gives an
    // empty caption, as "[image]" does.
    return text.starts_with("[image") ? std::string() : std::string(text);
}

std::string image_caption(const Document& doc, NodeView image)
{
    const NodeView figure = doc.get(image.parent);
    // The first caption with text wins; a figure whose captions are all empty falls through to the
    // alt text.
    if (figure.kind == NodeKind::Figure)
        for (const NodeId id : figure.children)
            if (const NodeView child = doc.get(id); child.kind == NodeKind::Caption)
                if (std::string text = plain_text(child); !text.empty())
                    return text;
    return image.alt();
}

std::vector<std::string> text_image_urls(std::string_view text)
{
    std::vector<std::string> found;
    // A cheap test that spares most plain text the decoding below.
    if (!contains(text, "http"))
        return found;
    const std::u32string points = utf8_code_points(text);
    // `find_urls` is given code points, so its ranges index `points`, not the bytes of `text`.
    for (const auto [start, end] : find_urls(points))
        if (std::string url = utf8_encode(points.substr(start, end - start)); is_image_url(url))
            found.push_back(std::move(url));
    return found;
}

bool links_to_image(const InlineSpan& span)
{
    return span.kind == InlineKind::Link && is_image_url(span.href());
}

class Collector {
public:
    void add_image_block(const Document& doc, NodeView image)
    {
        // A thumbnail small.png linked to big.png gives `url` big.png and `src` small.png; without
        // such a link both are the image's own source.
        const auto link = std::ranges::find_if(image.spans, links_to_image);
        add({link != image.spans.end() ? link->href() : image.src(), image.src(), image_caption(doc, image),
             image.id});
    }

    void add_span(NodeView node, const InlineSpan& span)
    {
        if (span.kind == InlineKind::Image) {
            if (!span.src().empty())
                add({is_image_url(span.href()) ? span.href() : span.src(), span.src(),
                     link_caption(span.alt()), node.id});
        } else if (span.kind == InlineKind::Link) {
            // The runs of an image block come here too, but its links already served to choose the
            // block's own URL.
            if (node.kind != NodeKind::Image && links_to_image(span))
                add({span.href(), span.href(), link_caption(span.text), node.id});
        } else if (span.kind != InlineKind::Code && node.kind != NodeKind::CodeBlock) {
            for (const std::string& url : text_image_urls(span.text))
                add({url, url, "", node.id});
        }
    }

    // Leaves `seen_` filled, so this is the last call on a collector.
    std::vector<GalleryItem> take() { return std::move(items_); }

private:
    void add(GalleryItem item)
    {
        // The set copies the URL, which leaves the item whole for the move. The first picture
        // found with a URL keeps its caption and node.
        if (seen_.insert(item.url).second)
            items_.push_back(std::move(item));
    }

    std::vector<GalleryItem> items_;
    std::unordered_set<std::string> seen_;
};

int index_where(std::span<const GalleryItem> items, auto test)
{
    const auto found = std::ranges::find_if(items, test);
    return found == items.end() ? -1 : static_cast<int>(found - items.begin());
}

NodeId add_image(Document& doc, NodeId parent, std::string_view src, std::string_view alt)
{
    Node& image = doc.edit(doc.create(NodeKind::Image, parent));
    image.set_src(src);
    image.set_alt(alt);
    return image.id;
}

}  // namespace

std::vector<GalleryItem> gallery_items(const Document& doc, NodeId root)
{
    Collector collector;
    for (const NodeView node : TreeWalk(doc, root == kNoNode ? doc.root : root)) {
        // The block goes before its runs, so that its caption wins if a run has the same URL.
        if (node.kind == NodeKind::Image && !node.src().empty())
            collector.add_image_block(doc, node);
        for (const InlineSpan& span : node.spans)
            collector.add_span(node, span);
    }
    return collector.take();
}

int gallery_index_of(std::span<const GalleryItem> items, NodeId node)
{
    return index_where(items, [&](const GalleryItem& item) { return item.node == node; });
}

int gallery_index_of(std::span<const GalleryItem> items, std::string_view address)
{
    return index_where(items,
                       [&](const GalleryItem& item) { return item.url == address || item.src == address; });
}

int gallery_item_index(std::string_view text, std::size_t count)
{
    // Text that does not parse counts as 0, which passes the test and gives -1. With three items,
    // "3" gives 2 and "4" gives -1. `cmp_less_equal` compares signed with unsigned without
    // wrapping.
    const int number = parse_digits<int>(text).value_or(0);
    return std::cmp_less_equal(number, count) ? number - 1 : -1;
}

std::string gallery_item_value(int index)
{
    return std::to_string(index + 1);
}

Document gallery_document(std::span<const GalleryItem> items, std::string_view title,
                          std::vector<NodeId>* image_nodes)
{
    Document doc;
    doc.meta.title = title;
    const NodeId root = doc.create(NodeKind::Doc);
    doc.append_text(doc.create(NodeKind::Paragraph, root),
                    items.empty() ? "No images on this page." : counted(std::ssize(items), "image"),
                    InlineKind::Em);

    std::vector<NodeId> cells;
    if (!items.empty()) {
        const NodeId grid = doc.create(NodeKind::Collection, root);
        doc.edit(grid).set_summary("grid");
        doc.edit(grid).set_label("gallery");
        for (const GalleryItem& item : items)
            cells.push_back(add_image(doc, grid, item.src, item.caption));
    }
    // Entry i is the node of `items[i]`. With no items the caller's vector is still replaced, by
    // an empty one.
    if (image_nodes)
        *image_nodes = std::move(cells);
    return doc;
}

bool is_image_address(std::string_view address)
{
    return has_image_fetch_scheme(address) && is_image_url(address);
}

Document image_url_document(std::string_view address)
{
    const std::string_view path = address.substr(0, address.find_first_of("#?"));
    // Without a slash `rfind` gives `npos`, and adding 1 wraps to 0, which keeps the whole path.
    // "a/cat.png?w=2" is named "cat.png", while "a/?w=2" has no file part and is named by the
    // whole address.
    const std::string_view file = path.substr(path.rfind('/') + 1);
    const std::string_view name = file.empty() ? address : file;

    Document doc;
    doc.meta.title = name;
    add_image(doc, doc.create(NodeKind::Doc), address, name);
    return doc;
}

}  // namespace quorvel
