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
        : doc_(doc), inputs_(inputs), positions_(positions), boxes_(doc.next_id()),
          memo_(inputs.memo && inputs.heights && inputs.heights->follows(doc) ? inputs.memo : nullptr)
    {
        for (const LayoutBox& box : layout.boxes)
            if (doc.has(box.node) && !boxes_[box.node])
                boxes_[box.node] = &box;
        if (!memo_)
            return;
        stepped_over_.resize(boxes_.size());
        for (const SteppedBlock& block : layout.stepped_over)
            if (doc.has(block.node))
                stepped_over_[block.node] = block.measurement;
        kept_.reserve(memo_->blocks.size());
    }

    std::vector<SectionMark> run() &&
    {
        visit(doc_.root, {}, 0);
        if (memo_)
            memo_->blocks = std::move(kept_);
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
        place(id, y);
        mark(node, context.sections, y);

        context.sections += is_section(node) ? 1 : 0;
        const bool estimated = context.estimate;
        context.estimate |=
            std::ranges::none_of(node.children, [this](NodeId child) { return box_of(child); });
        const bool stepped_over = box && !estimated && context.estimate && !node.children.empty();
        const bool folded = inputs_.folded_sections && inputs_.folded_sections->contains(id);
        if (stepped_over && !folded) {
            visit_stepped_over(node, context, y);
            return box->y + box->h;
        }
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

    /// The inside of a block that the layout stepped over depends on nothing that its height hint does
    /// not: a change to it, or to any hint inside it, has renewed the block's own. It is placed from the
    /// block's top, so that what an earlier build found there holds wherever the block now begins.
    void visit_stepped_over(const Node& node, Context context, float y)
    {
        origin_ = y;
        const std::uint64_t measurement = memo_ ? stepped_over_[node.id] : 0;
        if (measurement == 0) {
            visit_children(node, context, 0);
            origin_ = 0;
            return;
        }
        const SectionMarkMemo::Block wanted{.measurement = measurement,
                                            .line_height = inputs_.line_height,
                                            .sections = context.sections,
                                            .nesting = context.nesting,
                                            .with_positions = positions_ != nullptr};
        if (const auto found = memo_->blocks.find(node.id);
            found != memo_->blocks.end() && fits(found->second, wanted)) {
            replay(found->second);
            kept_.insert(memo_->blocks.extract(found));
        } else {
            recording_ = &(kept_[node.id] = wanted);
            visit_children(node, context, 0);
            recording_ = nullptr;
        }
        origin_ = 0;
    }

    static bool fits(const SectionMarkMemo::Block& kept, const SectionMarkMemo::Block& wanted)
    {
        return kept.measurement == wanted.measurement && kept.line_height == wanted.line_height &&
               kept.sections == wanted.sections && kept.nesting == wanted.nesting &&
               (kept.with_positions || !wanted.with_positions);
    }

    void replay(const SectionMarkMemo::Block& block)
    {
        for (const SectionMark& mark : block.marks)
            marks_.push_back({origin_ + mark.y, mark.level});
        if (positions_)
            for (const auto& [id, y] : block.positions)
                positions_->try_emplace(id, origin_ + y);
    }

    void place(NodeId id, float y)
    {
        if (!positions_)
            return;
        positions_->try_emplace(id, origin_ + y);
        if (recording_)
            recording_->positions.emplace_back(id, y);
    }

    void mark(const Node& node, int sections, float y)
    {
        const auto add = [&](int level, int otherwise) {
            const int shown = std::clamp(level >= 1 ? level : otherwise, 1, kMaxOutlineLevel);
            marks_.push_back({origin_ + y, shown});
            if (recording_)
                recording_->marks.push_back({y, shown});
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
    SectionMarkMemo* memo_;
    std::vector<std::uint64_t> stepped_over_;  ///< The measurements of the blocks stepped over, by node id.
    std::unordered_map<NodeId, SectionMarkMemo::Block> kept_;  ///< What the memo holds after this build.
    SectionMarkMemo::Block* recording_ = nullptr;
    float origin_ = 0;  ///< The top of the block stepped over that is being walked, whose y are from it.
    std::vector<SectionMark> marks_;
};

/// A block stepped over is the one that its measurement was taken of, which the basis holds, and so is not
/// read again: in a long document those are nearly all of the boxes. Its box comes just before it is
/// listed as stepped over, and a run of them stands for all its boxes.
void add_vouched_boxes(SectionMarkBasis& basis, const Document& doc, const LayoutResult& layout)
{
    const std::vector<SteppedBlock>& stepped = layout.stepped_over;
    const std::vector<SteppedRun>& runs = layout.stepped_runs;
    std::size_t next_stepped = 0;
    std::size_t next_run = 0;
    for (std::size_t index = 0; index < layout.boxes.size(); ++index) {
        const LayoutBox& box = layout.boxes[index];
        if (next_run < runs.size() && runs[next_run].first_box == index) {
            const SteppedRun& run = runs[next_run++];
            basis.runs.push_back({run.source.get(), run.x, run.y});
            basis.run_sources.push_back(run.source);
            index += run.count - 1;
            next_stepped += run.count;
        } else if (next_stepped < stepped.size() && stepped[next_stepped].node == box.node) {
            basis.boxes.push_back({.node = box.node, .y = box.y, .h = box.h});
            basis.stepped_over.emplace_back(box.node, stepped[next_stepped++].measurement);
        } else {
            const Node& node = doc.get(box.node);
            basis.boxes.push_back({box.node, node.parent, node.kind, node.level, box.y, box.h});
        }
    }
}

}  // namespace

SectionMarkBasis section_mark_basis(const Document& doc, const LayoutResult& layout,
                                    const SectionMarkInputs& inputs)
{
    SectionMarkBasis basis{.line_height = inputs.line_height,
                           .vouched = inputs.heights && inputs.heights->follows(doc)};
    if (!basis.vouched) {
        for (const LayoutBox& box : layout.boxes) {
            const Node& node = doc.get(box.node);
            basis.boxes.push_back({box.node, node.parent, node.kind, node.level, box.y, box.h});
        }
        for (const SteppedBlock& block : layout.stepped_over)
            basis.stepped_over.emplace_back(block.node, block.measurement);
    } else {
        add_vouched_boxes(basis, doc, layout);
    }
    if (inputs.folded_sections) {
        basis.folded.assign(inputs.folded_sections->begin(), inputs.folded_sections->end());
        std::ranges::sort(basis.folded);
    }
    return basis;
}

std::vector<SectionMark> build_section_marks(const Document& doc, const LayoutResult& layout,
                                             const SectionMarkInputs& inputs, NodePositions* positions)
{
    return MarkWalk(doc, layout, inputs, positions).run();
}

}  // namespace quorvel
