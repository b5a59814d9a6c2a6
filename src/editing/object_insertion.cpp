/*
 * Inserts transclusions, images, figures and bibliography entries at the caret, and moves carets
 * from a transclusion to its source. The insertions refuse an empty address before they touch the
 * document, then create the block, fill it in and set the caret last. They return the id of the
 * new object, which need not be where the caret ends up: after an image it is in the paragraph
 * that follows, and in a figure it is in the caption.
 */
#include "editing/object_insertion.h"

#include <algorithm>
#include <vector>

#include "document/links.h"
#include "document/text_queries.h"
#include "document/tree_walk.h"
#include "editing/block_editing.h"
#include "editing/span_targets.h"
#include "editing/tree_surgery.h"
#include "foundation/url_parts.h"

namespace quorvel {
namespace {

void describe_image(Node& block, const ImageReference& image)
{
    block.set_src(image.address);
    block.set_alt(image.alt.empty() ? image.address : image.alt);
}

// The fragment is taken off first, so a dot within it does not count. A bare name such as "intro"
// holds none of the three characters and is taken as local.
bool names_another_file(std::string_view source)
{
    return without_fragment(source).find_first_of("./\\") != std::string_view::npos;
}

NodeId last_top_level_block(const Document& doc)
{
    const NodeIdsView blocks = doc.get(doc.root).children;
    return blocks.empty() ? kNoNode : blocks.back();
}

std::optional<NodeId> find_bibliography(const Document& doc)
{
    // Goes through the nodes in the order they are stored, and passes over a bibliography that is
    // not under the root.
    const auto found = std::ranges::find_if(doc.nodes, [&](NodeView node) {
        return node.kind == NodeKind::Biblio && is_at_or_under(doc, node.id, doc.root);
    });
    return found == doc.nodes.end() ? std::nullopt : std::optional(found->id);
}

}  // namespace

std::optional<NodeId> insert_transclude(Document& doc, Caret& caret, std::string_view source)
{
    if (source.empty() || !doc.has(doc.root))
        return std::nullopt;
    // Away from a flow block the root itself becomes the parent, so this works in an empty
    // document, where `insert_image` finds no block to follow and gives up.
    const NodeId include = is_flow_block(doc, caret.node)
                               ? create_block_after(doc, caret.node, NodeKind::Include)
                               : doc.create(NodeKind::Include, doc.root);
    doc.edit(include).set_src(source);
    caret = {.node = include};
    return include;
}

std::optional<NodeId> insert_image(Document& doc, Caret& caret, const ImageReference& image)
{
    const NodeId anchor = is_flow_block(doc, caret.node) ? caret.node : last_top_level_block(doc);
    if (image.address.empty() || anchor == kNoNode)
        return std::nullopt;
    const NodeId block = create_block_after(doc, anchor, NodeKind::Image);
    describe_image(doc.edit(block), image);
    caret = {.node = create_block_after(doc, block, NodeKind::Paragraph)};
    return block;
}

std::optional<NodeId> insert_figure(Document& doc, Caret& caret, const ImageReference& image,
                                    std::string_view caption)
{
    if (image.address.empty())
        return std::nullopt;
    const std::optional<NodeId> figure = insert_sibling_after(doc, caret, NodeKind::Figure);
    if (figure) {
        // The image exists before the caption is appended, which puts the caption after it.
        describe_image(doc.edit(doc.create(NodeKind::Image, *figure)), image);
        caret = {.node = append_text_block(doc, *figure, NodeKind::Caption,
                                           caption.empty() ? "Caption" : caption)};
    }
    return figure;
}

std::optional<NodeId> insert_biblio_entry(Document& doc, Caret& caret, std::string_view key)
{
    // An existing bibliography is used wherever the caret is; the caret's place counts only when a
    // new one has to be made.
    std::optional<NodeId> bibliography = find_bibliography(doc);
    if (!bibliography)
        bibliography = insert_sibling_after(doc, caret, NodeKind::Biblio);
    if (!bibliography)
        return std::nullopt;
    const NodeId entry = append_text_block(doc, *bibliography, NodeKind::Ref, "Reference text");
    doc.edit(entry).set_label(key.empty() ? kDefaultCitationKey : key);
    caret = {.node = entry};
    return entry;
}

bool redirect_transclude_caret(const Document& doc, Caret& caret, AnchorIndex* anchors)
{
    const NodeView include = doc.get(caret.node);
    if (include.kind != NodeKind::Include || names_another_file(include.src()))
        return false;
    const NodeId source = resolve_transclude_local(doc, include.src(), anchors);
    // Refuses a transclusion that resolves to itself, and a source outside the tree. Only one step
    // is taken: if the passage is itself a transclusion, the caret stays on that.
    if (source == caret.node || !is_at_or_under(doc, source, doc.root))
        return false;
    caret = {.node = source};
    return true;
}

bool enter_editable_text(const Document& doc, Caret& caret)
{
    // The result is not needed, as false only means that the caret has not moved. A redirected
    // caret stays redirected even when the answer below is false.
    redirect_transclude_caret(doc, caret);
    return doc.has(caret.node) && is_text_node_kind(doc.get(caret.node).kind);
}

}  // namespace quorvel
