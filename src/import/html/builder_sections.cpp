/*
 * Divides a document into boxes for article and section elements and into sections that headings
 * begin. `boxes_` records each open element, with or without a node, while `containers_` holds the
 * boxes and heading sections that take blocks, the innermost last. A heading claims a box that it
 * begins, or else opens a section after ending those of its own level or deeper. Closing a box
 * also ends the heading sections within it.
 */
#include <algorithm>
#include <ranges>
#include <utility>

#include "import/html/block_builder.h"
#include "import/html/tag_helpers.h"
#include "import/html/tag_names.h"

namespace quorvel {
namespace {

bool is_empty_paragraph(NodeView node)
{
    return node.kind == NodeKind::Paragraph && node.children.empty() &&
           std::ranges::all_of(node.spans, [](const InlineSpan& span) { return span.text.empty(); });
}

}  // namespace

void remove_if_last_child(Document& doc, NodeId node)
{
    const NodeView parent = doc.get(doc.get(node).parent);
    if (parent.children.empty() || parent.children.back() != node)
        return;
    doc.edit(parent.id).children.pop_back();
    // The node is only unhooked: it still exists, with neither parent nor children.
    Node& removed = doc.edit(node);
    removed.parent = kNoNode;
    removed.children.clear();
}

void Builder::open_box_element(std::string_view name, std::string_view attrs)
{
    BoxMark box{.tag = std::string(name)};
    block_boundary();
    if (at_top_level()) {
        // With these, `open_section_heading` can tell later whether anything came between the
        // start of a waiting section and its first heading.
        box.container = container();
        box.first_child = doc_.get(box.container).children.size();
        std::string id = options_.keep_anchors ? html_attr(attrs, "id") : std::string();
        // A section that nothing can link to is worth a box only if it begins with a heading.
        if (name == "article" || !id.empty())
            box.node = open_box(name, std::move(id));
    }
    // Recorded even without a node, so that its end tag does not close an outer element of the
    // same name.
    boxes_.push_back(std::move(box));
}

void Builder::close_box_element(std::string_view name)
{
    if (std::ranges::find(boxes_, name, &BoxMark::tag) != boxes_.end()) {
        finish_paragraph();
        // Inner elements that lack an end tag end first; the search above makes sure that the loop
        // stops.
        while (boxes_.back().tag != name)
            close_innermost_box();
        close_innermost_box();
    }
    block_boundary();
}

void Builder::close_innermost_box()
{
    const NodeId box = boxes_.back().node;
    boxes_.pop_back();
    // An element that got no box has no entry here, and nothing more to end.
    const auto mark = std::ranges::find(containers_, box, &ContainerMark::node);
    if (mark == containers_.end())
        return;
    pop_to(mark->depth);
    containers_.erase(mark, containers_.end());
    end_box(box);
}

NodeId Builder::open_box(std::string_view name, std::string id)
{
    const NodeId box = create_block(name == "article" ? NodeKind::Article : NodeKind::Section);
    // An id of the box's own goes before one that waited for the next block.
    if (id.empty()) {
        take_pending_id(box);
    } else {
        give_label(box, std::move(id));
        id_taken_ = true;
    }
    containers_.push_back({.node = box, .is_box = true, .depth = frames_.size()});
    return box;
}

void Builder::end_box(NodeId box)
{
    if (doc_.get(box).label().empty() && fresh(box, 0))
        remove_if_last_child(doc_, box);
}

/// Whether the node has received nothing worth showing from that child on.
bool Builder::fresh(NodeId node, std::size_t first_child) const
{
    return std::ranges::all_of(doc_.get(node).children | std::views::drop(first_child),
                               [this](NodeId child) { return is_empty_paragraph(doc_.get(child)); });
}

void Builder::open_section_heading(std::string_view name)
{
    finish_paragraph();
    if (!boxes_.empty()) {
        BoxMark& box = boxes_.back();
        // The new box still has level 0, which lets `section_for_heading` give it to this heading.
        if (box.node == kNoNode && box.container == container() && fresh(box.container, box.first_child))
            box.node = open_box(box.tag, {});
    }

    const int level = heading_tag_level(name);
    const NodeId section = section_for_heading(level);
    const NodeId heading = doc_.create(NodeKind::Heading, section);
    doc_.edit(section).level = level;
    doc_.edit(heading).level = level;
    push({std::string(name), FrameKind::TextBlock, heading});
}

NodeId Builder::section_for_heading(int level)
{
    // A box that begins with its heading is that heading's section.
    if (!containers_.empty()) {
        ContainerMark& top = containers_.back();
        // Only the first heading claims the box. A second one, even of the same level, finds the
        // level set and gets a section within the box.
        if (top.is_box && top.level == 0 && fresh(top.node, 0)) {
            top.level = level;
            return top.node;
        }
    }
    // With sections of level 1, 2 and 3 open, a heading of level 2 ends the last two and leaves
    // the first. A box stops the loop, so a heading never ends the article it stands in.
    while (!containers_.empty() && !containers_.back().is_box && containers_.back().level >= level)
        containers_.pop_back();
    const NodeId section = create_block(NodeKind::Section);
    containers_.push_back({.node = section, .level = level});
    return section;
}

void Builder::open_metadata()
{
    block_boundary();
    // Elsewhere the frame has no node, but the end tag still finds something to close.
    if (at_top_level())
        push({"metadata", FrameKind::TextBlock, create_block(NodeKind::Metadata)});
    else
        push({"metadata"});
}

}  // namespace quorvel
