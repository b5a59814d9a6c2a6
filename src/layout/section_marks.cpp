#include "layout/section_marks.h"

#include <algorithm>

#include "document/kinds.h"
#include "document/outline.h"
#include "document/tree_walk.h"

namespace quorvel {
namespace {

/// Deeper nodes get no place of their own, which bounds the recursion.
constexpr int kMaxNesting = 200;

bool is_section(const Node& node)
{
    return node.kind == NodeKind::Section || node.kind == NodeKind::Article;
}

class MarkWalk {
public:
    MarkWalk(const Document& doc, const LayoutResult& layout, const SectionMarkInputs& inputs,
             NodePositions* positions)
        : doc_(doc), inputs_(inputs), positions_(positions), boxes_(doc.next_id())
    {
        for (const LayoutBox& box : layout.boxes)
            if (doc.has(box.node) && !boxes_[box.node])
                boxes_[box.node] = &box;
    }

    std::vector<SectionMark> run() &&
    {
        visit(doc_.root, {}, 0);
        return std::move(marks_);
    }

private:
    struct Context {
        int nesting = 0;
        int sections = 0;
        bool estimate = false;  ///< Inside a block that was stepped over, whose nodes have no boxes.
    };

    const LayoutBox* box_of(NodeId id) const { return id < boxes_.size() ? boxes_[id] : nullptr; }

    /// Places a node that would begin at `y`, and answers where it ends.
    float visit(NodeId id, Context context, float y)
    {
        if (!doc_.has(id) || ++context.nesting > kMaxNesting)
            return y;
        const Node& node = doc_.get(id);
        const LayoutBox* box = box_of(id);
        if (!box && !context.estimate) {
            visit_children(node, context, 0);
            return y;
        }
        if (box)
            y = box->y;
        if (positions_)
            positions_->try_emplace(id, y);
        mark(node, context.sections, y);

        context.sections += is_section(node) ? 1 : 0;
        context.estimate |=
            std::ranges::none_of(node.children, [this](NodeId child) { return box_of(child); });
        const bool folded = inputs_.folded_sections && inputs_.folded_sections->contains(id);
        const float children_end = folded ? y : visit_children(node, context, y);
        if (box)
            return box->y + box->h;
        if (const float height = inputs_.heights ? inputs_.heights->height(id) : 0; height > 0)
            return y + height;
        return children_end > y ? children_end : y + inputs_.line_height;
    }

    float visit_children(const Node& node, Context context, float y)
    {
        for (NodeId child : node.children)
            y = visit(child, context, y);
        return y;
    }

    void mark(const Node& node, int sections, float y)
    {
        const auto add = [&](int level, int otherwise) {
            marks_.push_back({y, std::clamp(level >= 1 ? level : otherwise, 1, kMaxOutlineLevel)});
        };
        if (is_section(node))
            add(doc_.get(first_heading_child(doc_, node.id)).level, sections + 1);
        else if (is_heading_kind(node.kind) && !is_section(doc_.get(node.parent)))
            add(node.level, sections);
    }

    const Document& doc_;
    const SectionMarkInputs& inputs_;
    NodePositions* positions_;
    std::vector<const LayoutBox*> boxes_;  ///< By node id.
    std::vector<SectionMark> marks_;
};

}  // namespace

std::vector<SectionMark> build_section_marks(const Document& doc, const LayoutResult& layout,
                                             const SectionMarkInputs& inputs, NodePositions* positions)
{
    return MarkWalk(doc, layout, inputs, positions).run();
}

}  // namespace quorvel
