#include "layout/section_marks.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <ranges>
#include <span>
#include <stdexcept>

#include "document/kinds.h"
#include "document/outline.h"
#include "document/tree_walk.h"
#include "layout/section_marks_walk.h"

namespace quorvel {
namespace {

using section_marks::folded_in_order;
using section_marks::keep_in_memo;
using section_marks::kMaxNesting;
using section_marks::vouches;
using section_marks::WalkScope;

/// A block of no more blocks than this, none of which holds others, is read again rather than kept.
constexpr std::size_t kFewInside = 8;

bool is_section(const NodeView& node)
{
    return node.kind == NodeKind::Section || node.kind == NodeKind::Article;
}

bool makes_mark(const NodeView& node)
{
    return is_section(node) || is_heading_kind(node.kind);
}

/// The first box of each node in a layout, looked up by the node's id. A view's memo lends its table,
/// which is emptied again after each build: clearing a table the length of the document afresh for each
/// build, with its new pages, cost a long table more than all the rest of the build. A build that keeps
/// pieces gives the table back, as the builds after it follow edits, which read a few boxes listed; so
/// does one of a document without marks, which builds only for the places of its nodes.
class BoxesByNode {
public:
    BoxesByNode(const LayoutResult& layout, SectionMarkMemo* memo)
        : layout_(layout), places_(memo ? memo->box_places : own_)
    {
    }

    /// Takes in the boxes. Where `outline` counts the marks, it leaves out the rows of a table that holds
    /// none and has a box of its own, at which a walk ends: writing where each row lies, scattered across
    /// the table, was most of the build's time in a long one.
    void fill(const Document& doc, const SubtreeTally<OutlineCounting>* outline)
    {
        if (places_.size() < doc.next_id())
            places_.resize(doc.next_id());
        std::vector<BoxRun> rows_of_unmarked_tables;
        if (outline) {
            for (const BoxRun& run : layout_.boxes.runs()) {
                if (!run.spans || run.first >= run.end || run.end > layout_.boxes.size())
                    continue;
                if (const NodeId table = table_of(doc, run); table != kNoNode && outline->of(doc, table) == 0)
                    rows_of_unmarked_tables.push_back(run);
            }
            std::ranges::sort(rows_of_unmarked_tables, {}, &BoxRun::first);
        }
        std::uint32_t next = 0;
        for (const BoxRun& run : rows_of_unmarked_tables) {
            take(doc, next, std::max(next, run.first));
            next = std::max(next, run.end);
        }
        take(doc, next, static_cast<std::uint32_t>(layout_.boxes.size()));
        for (const BoxRun& run : rows_of_unmarked_tables) {
            if (!of(table_of(doc, run)))
                take(doc, run.first, run.end);
        }
    }

    /// Takes in only the boxes numbered in `listed`, in order, found by halving rather than in the table.
    void fill_listed(const Document& doc, std::span<const std::uint32_t> listed)
    {
        listed_.reserve(listed.size());
        for (const std::uint32_t index : listed)
            if (const NodeId node = layout_.boxes.node(index); doc.has(node))
                listed_.emplace_back(node, index);
        // The first box of a node is its own, so of a node listed twice the lower number is kept.
        std::ranges::stable_sort(listed_, {}, &std::pair<NodeId, std::uint32_t>::first);
        listed_only_ = true;
    }

    /// Lets the memo's table go once the build is over, rather than keeping it emptied.
    void give_back() { give_back_ = true; }

    ~BoxesByNode()
    {
        if (give_back_) {
            std::vector<std::uint32_t>().swap(places_);
            return;
        }
        for (const auto& [first, end] : taken_) {
            for (std::uint32_t index = first; index < end; ++index) {
                if (const NodeId node = layout_.boxes.node(index); node < places_.size())
                    places_[node] = 0;
            }
        }
    }

    BoxesByNode(const BoxesByNode&) = delete;
    BoxesByNode& operator=(const BoxesByNode&) = delete;

    std::optional<LayoutBox> of(NodeId id) const
    {
        if (listed_only_) {
            const auto found =
                std::ranges::lower_bound(listed_, id, {}, &std::pair<NodeId, std::uint32_t>::first);
            return found == listed_.end() || found->first != id ? std::nullopt
                                                                : std::optional(layout_.boxes[found->second]);
        }
        const std::uint32_t place = id < places_.size() ? places_[id] : 0;
        return place == 0 ? std::nullopt : std::optional(layout_.boxes[place - 1]);
    }

private:
    /// The table whose rows a run holds, where the document has it.
    NodeId table_of(const Document& doc, const BoxRun& run) const
    {
        const NodeId row = layout_.boxes.node(run.first);
        return doc.has(row) && doc.has(doc.get(row).parent) ? doc.get(row).parent : kNoNode;
    }

    void take(const Document& doc, std::uint32_t first, std::uint32_t end)
    {
        if (first >= end)
            return;
        taken_.emplace_back(first, end);
        for (std::uint32_t index = first; index < end; ++index) {
            const NodeId node = layout_.boxes.node(index);
            if (doc.has(node) && places_[node] == 0)
                places_[node] = index + 1;
        }
    }

    const LayoutResult& layout_;
    std::vector<std::uint32_t> own_;
    std::vector<std::uint32_t>& places_;  ///< By node id: the box's place in the layout's list, plus one.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> taken_;  ///< The ranges of boxes taken in.
    std::vector<std::pair<NodeId, std::uint32_t>> listed_;  ///< Nodes and their boxes' numbers, by node.
    bool listed_only_ = false;
    bool give_back_ = false;
};

class MarkWalk {
public:
    MarkWalk(const Document& doc, const LayoutResult& layout, const SectionMarkInputs& inputs,
             NodePositions* positions, const WalkScope* scope = nullptr)
        : doc_(doc), inputs_(inputs), positions_(positions), boxes_(layout, inputs.memo),
          memo_(inputs.memo && inputs.heights && inputs.heights->follows(doc) ? inputs.memo : nullptr),
          outline_(positions ? nullptr : outline_count(inputs)), scoped_(scope != nullptr)
    {
        if (positions_)
            positions_->place_below(doc.next_id());
        if (outline_)
            outline_->count(doc);
        if (scope)
            boxes_.fill_listed(doc, scope->boxes);
        else
            boxes_.fill(doc, outline_);
        if (!memo_)
            return;
        if (scope) {
            // A walk over a few pieces asks about a few blocks: a table of every node's id would cost it
            // more to clear than all it reads.
            for (const std::uint32_t index : scope->stepped_over)
                if (const NodeId node = layout.stepped_over[index].node; doc.has(node))
                    stepped_listed_.push_back(node);
            std::ranges::sort(stepped_listed_);
        } else {
            stepped_over_.resize(doc.next_id());
            layout.stepped_over.for_each([&](std::size_t, const SteppedBlock& block) {
                if (doc.has(block.node))
                    stepped_over_[block.node] = true;
            });
        }
        if (!scope)
            kept_.reserve(memo_->blocks.size());
    }

    /// The marks of the whole document; with a memo, kept by the root's children where the root has no box.
    std::vector<SectionMark> run(const LayoutResult& layout) &&
    {
        if (!inputs_.memo || !doc_.has(doc_.root) || box_of(doc_.root)) {
            if (inputs_.memo)
                inputs_.memo->pieces_root = kNoNode;
            visit(doc_.root, {}, 0, 0);
        } else if (outline_count(inputs_)->count(doc_) > SectionMarkMemo::kMostPiecedMarks) {
            forget_pieces();
            visit(doc_.root, {}, 0, 0);
            boxes_.give_back();
        } else if (outline_count(inputs_)->count(doc_) == 0) {
            // Marks are followed only from a basis that has some, so pieces of a document without any
            // would never be read again: a long one keeps none.
            forget_pieces();
            for (const NodeId child : doc_.get(doc_.root).children)
                visit(child, root_child(), 0, 0);
            boxes_.give_back();
        } else {
            record_pieces(layout);
            boxes_.give_back();
        }
        finish();
        if (inputs_.memo)
            keep_in_memo(*inputs_.memo, marks_);
        return std::move(marks_);
    }

    /// The marks of the root's children named, each after the one before, and where each one's begin.
    std::vector<SectionMark> run_children(std::span<const NodeId> children,
                                          std::vector<std::uint32_t>& firsts) &&
    {
        for (const NodeId child : children) {
            firsts.push_back(static_cast<std::uint32_t>(marks_.size()));
            visit(child, root_child(), 0, 0);
        }
        finish();
        return std::move(marks_);
    }

private:
    struct Context {
        int nesting = 0;
        int sections = 0;
        bool estimate = false;  ///< Inside a block that was stepped over, whose nodes have no boxes.
    };
    /// What a child of a root without a box is visited with; where the child before it ended does not
    /// change where it lies, as it has a box of its own or is placed only by the boxes inside it.
    static Context root_child() { return {.nesting = 1}; }

    void finish()
    {
        if (!memo_)
            return;
        if (scoped_)
            for (auto& [id, block] : kept_)
                memo_->blocks.insert_or_assign(id, std::move(block));
        else
            memo_->blocks = std::move(kept_);
        memo_->blocks_read = blocks_read_;
    }

    void forget_pieces()
    {
        SectionMarkMemo& memo = *inputs_.memo;
        memo.pieces = {};
        memo.piece_of = {};
        memo.frames = {};
        memo.pieces_root = kNoNode;
    }

    void record_pieces(const LayoutResult& layout)
    {
        SectionMarkMemo& memo = *inputs_.memo;
        // Kept until the next build, a piece for each of as many as a million children, so in room their
        // own size rather than what doubling leaves; so are the marks, which the view keeps as long.
        const NodeIdsView children = doc_.get(doc_.root).children;
        memo.pieces = {};
        memo.frames = {};
        memo.pieces.reserve(children.size());
        memo.piece_of.assign(doc_.next_id(), 0);
        for (const NodeId child : children) {
            const std::size_t first = marks_.size();
            visit(child, root_child(), 0, 0);
            SectionMarkMemo::Piece piece{.first_mark = static_cast<std::uint32_t>(first),
                                         .y = std::numeric_limits<double>::quiet_NaN()};
            if (doc_.has(child)) {
                piece.kind = doc_.get(child).children.empty() ? SectionMarkMemo::kLeaf : 0;
                if (const std::optional<LayoutBox> box = box_of(child)) {
                    piece.y = box->y;
                    piece.h = static_cast<float>(box->h);
                }
                if (memo.piece_of[child] == 0)
                    memo.piece_of[child] = static_cast<std::uint32_t>(memo.pieces.size() + 1);
            }
            memo.pieces.push_back(piece);
        }
        layout.stepped_over.for_each([&](std::size_t, const SteppedBlock& block) {
            if (block.node < memo.piece_of.size() && memo.piece_of[block.node] != 0) {
                const std::uint32_t place = memo.piece_of[block.node] - 1;
                memo.pieces[place].measurement = block.measurement;
                memo.pieces[place].kind |=
                    block.measurement != 0 ? SectionMarkMemo::kSteppedOver : SectionMarkMemo::kEstimated;
            }
        });
        if (memo_)
            note_measured_pieces(memo);
        memo.boxed_pieces = static_cast<std::uint32_t>(
            std::ranges::find_if(memo.pieces, [](const auto& piece) { return std::isnan(piece.y); }) -
            memo.pieces.begin());
        memo.pieces_ascend = memo.boxed_pieces == memo.pieces.size() &&
                             std::ranges::is_sorted(memo.pieces, {}, &SectionMarkMemo::Piece::y);
        memo.pieces_root = doc_.root;
    }

    /// The pieces that hold others and were laid out whole get the measurement of their hints, so that the
    /// layout after, which steps over most of them, leaves their marks as they are.
    void note_measured_pieces(SectionMarkMemo& memo) const
    {
        const NodeIdsView children = doc_.get(doc_.root).children;
        for (std::size_t place = 0; place < memo.pieces.size(); ++place) {
            SectionMarkMemo::Piece& piece = memo.pieces[place];
            const NodeId node = children[place];
            if ((piece.kind & (SectionMarkMemo::kLeaf | SectionMarkMemo::kSteppedOver)) ||
                std::isnan(piece.y) || !doc_.has(node) || was_stepped_over(node))
                continue;
            if (const std::uint64_t measurement = inputs_.heights->measurement(node); measurement != 0) {
                piece.measurement = measurement;
                piece.kind |= SectionMarkMemo::kMeasured;
            }
        }
    }

    std::optional<LayoutBox> box_of(NodeId id) const { return boxes_.of(id); }

    /// Whether the layout stepped over a block that holds others; known only where the memo is kept.
    bool was_stepped_over(NodeId id) const
    {
        if (scoped_)
            return std::ranges::binary_search(stepped_listed_, id);
        return id < stepped_over_.size() && stepped_over_[id];
    }

    /// Places a node that would begin at `y`, in a parent that began at `parent_top`, both measured from
    /// `origin_`, and answers where it ends.
    double visit(NodeId id, Context context, double y, double parent_top)
    {
        if (!doc_.has(id) || ++context.nesting > kMaxNesting)
            return y;
        const NodeView node = doc_.get(id);
        const std::optional<LayoutBox> box = box_of(id);
        if (!box && !context.estimate) {
            visit_children(node, context, 0, 0);
            return y;
        }
        // A block placed from its hint begins where the block before it ended, or where its parent placed
        // it; its box, where a layout puts it, and the first block inside it lie as far below that as they
        // did when it was measured.
        if (!box && hidden_by_parent(id))
            return y;
        const std::optional<HeightHints::Hint> hint = measured(id);
        if (!box && hint && hint->placed_by_parent())
            y = parent_top + static_cast<double>(hint->placed_y);
        const double start = box ? box->y - origin_ - (hint ? static_cast<double>(hint->box_y) : 0) : y;
        if (box)
            y = box->y - origin_;
        else if (hint)
            y += static_cast<double>(hint->box_y);
        const double inside = hint ? start + static_cast<double>(hint->inner_y) : y;
        // A box that holds no section or heading ends where it ends, whatever is inside it.
        if (box && outline_ && outline_->of(doc_, id) == 0)
            return box->y + box->h - origin_;
        place(id, y);
        mark(node, context.sections, y);

        context.sections += is_section(node) ? 1 : 0;
        const bool estimated = context.estimate;
        // A block that the layout stepped over has no boxes inside, which a long one need not look for.
        context.estimate |= was_stepped_over(id) || std::ranges::none_of(node.children, [this](NodeId child) {
                                return box_of(child).has_value();
                            });
        const bool stepped_over = box && !estimated && context.estimate && !node.children.empty();
        const bool folded = inputs_.folded_sections && inputs_.folded_sections->contains(id);
        if (stepped_over && !folded) {
            visit_stepped_over(node, context, {.top = inside, .own_top = start});
            return box->y + box->h - origin_;
        }
        const double children_end = folded ? y : visit_children(node, context, inside, start);
        if (box)
            return box->y + box->h - origin_;
        if (hint)
            return start + hint->advance;
        return children_end > y ? children_end : y + inputs_.line_height;
    }

    /// Whether a block's parent showed nothing of it when it was last laid out.
    bool hidden_by_parent(NodeId id) const
    {
        const std::optional<HeightHints::Hint> hint =
            inputs_.heights ? inputs_.heights->known(id) : std::nullopt;
        return hint && hint->hidden_by_parent();
    }

    /// The hint of a block that has been measured, by which it is placed.
    std::optional<HeightHints::Hint> measured(NodeId id) const
    {
        const std::optional<HeightHints::Hint> hint =
            inputs_.heights ? inputs_.heights->known(id) : std::nullopt;
        return hint && hint->advance > 0 ? hint : std::nullopt;
    }

    double visit_children(const NodeView& node, Context context, double y, double parent_top)
    {
        for (NodeId child : node.children)
            y = visit(child, context, y, parent_top);
        return y;
    }

    /// Where the inside of a block begins, and where the block itself began.
    struct Inside {
        double top = 0;
        double own_top = 0;
    };

    /// The inside of a block that the layout stepped over depends on nothing that its height hint does
    /// not: a change to it, or to any hint inside it, has renewed the block's own. Where the block lies
    /// does not change it either, so its inside is placed from where it begins, `inside.top`, which is added
    /// last; then what a build keeps of it is the same wherever the block has moved since.
    void visit_stepped_over(const NodeView& node, Context context, Inside inside)
    {
        const double top = inside.top;
        const std::uint64_t measurement = inputs_.heights ? inputs_.heights->measurement(node.id) : 0;
        const bool kept = memo_ && measurement != 0 && was_stepped_over(node.id) && !read_at_a_glance(node);
        const SectionMarkMemo::Block wanted{.measurement = measurement,
                                            .line_height = inputs_.line_height,
                                            .sections = context.sections,
                                            .nesting = context.nesting,
                                            .with_positions = positions_ != nullptr};
        if (kept) {
            if (const auto found = memo_->blocks.find(node.id);
                found != memo_->blocks.end() && fits(found->second, wanted)) {
                replay(found->second, top);
                kept_.insert(memo_->blocks.extract(found));
                return;
            }
            ++blocks_read_;
        }
        SectionMarkMemo::Block block = wanted;
        const std::size_t first_mark = marks_.size();
        recording_ = &block.positions;
        origin_ = top;
        visit_children(node, context, 0, inside.own_top - top);
        origin_ = 0;
        recording_ = nullptr;
        block.marks.assign(marks_.begin() + static_cast<std::ptrdiff_t>(first_mark), marks_.end());
        marks_.resize(first_mark);
        replay(block, top);
        if (kept)
            kept_[node.id] = std::move(block);
    }

    /// Whether a block holds so little, a few blocks that hold none, that reading its inside again costs no
    /// more than finding it in the memo, as a section of one heading, a figure or a footnote does: so that a
    /// document of a million of them keeps no record for each.
    bool read_at_a_glance(const NodeView& node) const
    {
        return node.children.size() <= kFewInside && std::ranges::all_of(node.children, [this](NodeId child) {
                   return !doc_.has(child) || doc_.get(child).children.empty();
               });
    }

    static bool fits(const SectionMarkMemo::Block& kept, const SectionMarkMemo::Block& wanted)
    {
        return kept.measurement == wanted.measurement && kept.line_height == wanted.line_height &&
               kept.sections == wanted.sections && kept.nesting == wanted.nesting &&
               (kept.with_positions || !wanted.with_positions);
    }

    /// Adds the marks and places found inside a block, whose top is at `top`.
    void replay(const SectionMarkMemo::Block& block, double top)
    {
        for (const SectionMark& mark : block.marks)
            marks_.push_back({top + mark.y, mark.level});
        if (positions_)
            for (const auto& [id, y] : block.positions)
                positions_->try_emplace(id, top + y);
    }

    /// Inside a block stepped over, the place is kept from the block's top, and given once it is known.
    void place(NodeId id, double y)
    {
        if (!positions_)
            return;
        if (recording_)
            recording_->emplace_back(id, y);
        else
            positions_->try_emplace(id, y);
    }

    void mark(const NodeView& node, int sections, double y)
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
    BoxesByNode boxes_;
    SectionMarkMemo* memo_;
    /// Unless the positions of nodes are asked for, which every node has.
    SubtreeTally<OutlineCounting>* outline_;
    std::vector<bool> stepped_over_;      ///< By node id, in a whole build.
    std::vector<NodeId> stepped_listed_;  ///< In order, in a walk over the pieces of a scope.
    double origin_ = 0;  ///< The top of the block stepped over whose inside is being placed, else 0.
    std::size_t blocks_read_ = 0;
    std::unordered_map<NodeId, SectionMarkMemo::Block> kept_;  ///< What the memo holds after this build.
    std::vector<std::pair<NodeId, double>>* recording_ = nullptr;
    std::vector<SectionMark> marks_;
    bool scoped_ = false;  ///< Of some of the root's children, with the boxes and blocks inside them.
};

/// Whether a run of a layout vouches for its boxes by its stamp, where the last that did before it ended at
/// `next`.
bool vouches_after(const BoxRun& run, std::size_t next, std::size_t boxes)
{
    return run.stamp != 0 && run.first >= next && run.first <= run.end && run.end <= boxes;
}

/// The runs of a layout that vouch for their boxes by their stamps, in order, in room their own size, as the
/// basis keeps them as long as the marks; and how many boxes they hold.
std::vector<SectionMarkBasis::Run> stamped_runs(const LayoutResult& layout, std::size_t& in_runs)
{
    // Most runs vouch, so room for all is made at once.
    std::vector<SectionMarkBasis::Run> runs;
    runs.reserve(layout.boxes.runs().size());
    const std::size_t boxes = layout.boxes.size();
    std::size_t next = 0;
    in_runs = 0;
    for (const BoxRun& run : layout.boxes.runs()) {
        if (!vouches_after(run, next, boxes))
            continue;
        runs.push_back({.first = run.first, .end = run.end, .stamp = run.stamp, .shape = run.shape});
        in_runs += run.end - run.first;
        next = run.end;
    }
    return runs;
}

/// Calls `each` with the stretches of boxes that lie outside the runs, in order, and answers whether it
/// was true of all of them. Most runs follow one another with no box between, and a place among the boxes
/// is found by halving over the runs, so only the stretches that hold boxes are made.
template <typename Each>
bool all_beside_runs(const LayoutResult& layout, std::span<const SectionMarkBasis::Run> runs, Each each)
{
    const auto at = [&](std::size_t index) {
        return layout.boxes.begin() + static_cast<std::ptrdiff_t>(index);
    };
    std::size_t next = 0;
    for (const SectionMarkBasis::Run& run : runs) {
        if (run.first > next && !each(std::ranges::subrange(at(next), at(run.first))))
            return false;
        next = run.end;
    }
    return each(std::ranges::subrange(at(next), layout.boxes.end()));
}

/// Whether the document holds nothing that makes a mark, as the memo counts it: then no box need be read.
bool holds_no_marks(const Document& doc, const SectionMarkInputs& inputs)
{
    return inputs.memo && outline_count(inputs)->count(doc) == 0;
}

/// Whether every node that differs between the two states is in both, with the kind, level and parent it
/// had, and a section with the children it had, whose first heading gives its mark: so that where the
/// boxes are the same, the marks are too, and the nodes that have no box are placed as they were.
bool same_outline_nodes(const Document& earlier, const Document& now)
{
    return now.nodes.differences(earlier.nodes, [&](std::size_t index) {
        const NodeId id = index + 1;
        if (!earlier.has(id) || !now.has(id))
            return false;
        const NodeView before = earlier.get(id);
        const NodeView after = now.get(id);
        return before.kind == after.kind && before.level == after.level && before.parent == after.parent &&
               (!is_section(before) || before.children == after.children);
    });
}

}  // namespace

bool section_marks::vouches(const Document& doc, const SectionMarkInputs& inputs)
{
    return inputs.heights && inputs.heights->follows(doc);
}

std::vector<NodeId> section_marks::folded_in_order(const SectionMarkInputs& inputs)
{
    if (!inputs.folded_sections)
        return {};
    std::vector<NodeId> folded(inputs.folded_sections->begin(), inputs.folded_sections->end());
    std::ranges::sort(folded);
    return folded;
}

std::span<const SectionMark> section_marks::take_top_mark(SectionMarkMemo::Piece& piece,
                                                          std::span<const SectionMark> found)
{
    piece.top_level = 0;
    if (found.empty() || std::isnan(piece.y) || found.front().y != piece.y)
        return found;
    piece.top_level = static_cast<std::uint8_t>(found.front().level);
    return found.subspan(1);
}

void section_marks::keep_in_memo(SectionMarkMemo& memo, std::span<const SectionMark> whole)
{
    if (memo.pieces_root == kNoNode) {
        memo.marks.assign(whole.begin(), whole.end());
        return;
    }
    // Kept as long as the view, so in room its own size: most pieces keep their one mark themselves.
    std::vector<SectionMark> kept;
    for (int pass = 0; pass < 2; ++pass) {
        std::size_t count = 0;
        for (std::size_t place = 0; place < memo.pieces.size(); ++place) {
            SectionMarkMemo::Piece& piece = memo.pieces[place];
            const std::size_t end =
                place + 1 < memo.pieces.size() ? memo.pieces[place + 1].first_mark : whole.size();
            const std::span<const SectionMark> rest =
                take_top_mark(piece, whole.subspan(piece.first_mark, end - piece.first_mark));
            count += rest.size();
            if (pass == 1) {
                piece.first_mark = static_cast<std::uint32_t>(kept.size());
                kept.insert(kept.end(), rest.begin(), rest.end());
            }
        }
        if (pass == 0)
            kept.reserve(count);
    }
    memo.marks = std::move(kept);
}

void SectionMarkMemo::leave_frames(std::size_t first, std::size_t end)
{
    // The frames are apart and in order, so those that reach the stretch follow one another.
    auto from = std::upper_bound(frames.begin(), frames.end(), first,
                                 [](std::size_t at, const Frame& frame) { return at < frame.first; });
    if (from != frames.begin() && std::prev(from)->first + std::prev(from)->count > first)
        --from;
    auto to = from;
    for (; to != frames.end() && to->first < end; ++to)
        for (std::uint32_t place = to->first; place < to->first + to->count; ++place)
            pieces[place].y = to->top + pieces[place].y;
    frames.erase(from, to);
}

std::vector<SectionMark> kept_section_marks(const SectionMarkMemo& memo)
{
    std::vector<SectionMark> marks;
    memo.for_each_mark([&](const SectionMark& mark) { marks.push_back(mark); });
    return marks;
}

std::vector<SectionMark> section_marks::walk_root_children(const Document& doc, const LayoutResult& layout,
                                                           const SectionMarkInputs& inputs,
                                                           const WalkScope& scope,
                                                           std::span<const NodeId> children,
                                                           std::vector<std::uint32_t>& firsts)
{
    return MarkWalk(doc, layout, inputs, nullptr, &scope).run_children(children, firsts);
}

std::uint32_t OutlineCounting::own(const NodeView& node)
{
    return makes_mark(node) ? 1 : 0;
}

void OutlineCounting::add(std::uint32_t& sum, const NodeView&, std::uint32_t child)
{
    sum += child;
}

SectionMarkBasis section_mark_basis(const Document& doc, const LayoutResult& layout,
                                    const SectionMarkInputs& inputs)
{
    if (holds_no_marks(doc, inputs))
        return {.markless = true};
    std::size_t in_runs = 0;
    SectionMarkBasis basis{.runs = stamped_runs(layout, in_runs),
                           .line_height = inputs.line_height,
                           .vouched = vouches(doc, inputs),
                           .doc = doc};
    // A layout that measured a long document keeps a box for each of its blocks, as many as the basis
    // copies: room for them is made once, not doubled up to them.
    basis.boxes.reserve(layout.boxes.size() - std::min(in_runs, layout.boxes.size()));
    all_beside_runs(layout, basis.runs, [&](auto boxes) {
        for (const LayoutBox& box : boxes)
            basis.boxes.push_back({box.node, box.y, box.h});
        return true;
    });
    basis.stepped_over = layout.stepped_over;
    basis.folded = folded_in_order(inputs);
    return basis;
}

bool section_marks_hold(const SectionMarkBasis& basis, const Document& doc, const LayoutResult& layout,
                        const SectionMarkInputs& inputs)
{
    if (basis.markless)
        return holds_no_marks(doc, inputs);
    if (!basis.vouched || !vouches(doc, inputs) || basis.line_height != inputs.line_height)
        return false;
    // One pass over the layout's runs, as a long document's layout holds tens of thousands: each that vouches
    // by its stamp is the basis's next, and the boxes between them are those it kept, in order.
    const auto same_place = [](const SectionMarkBasis::Box& kept, const LayoutBox& box) {
        return kept.node == box.node && kept.y == box.y && kept.h == box.h;
    };
    const std::size_t boxes = layout.boxes.size();
    std::span<const SectionMarkBasis::Box> kept = basis.boxes;
    const auto same_boxes = [&](std::size_t first, std::size_t end) {
        const std::size_t count = end - first;
        const auto at = [&](std::size_t index) {
            return layout.boxes.begin() + static_cast<std::ptrdiff_t>(index);
        };
        if (kept.size() < count ||
            !std::ranges::equal(kept.first(count), std::ranges::subrange(at(first), at(end)), same_place))
            return false;
        kept = kept.subspan(count);
        return true;
    };
    std::size_t next = 0;
    auto expected = basis.runs.begin();
    for (const BoxRun& run : layout.boxes.runs()) {
        if (!vouches_after(run, next, boxes))
            continue;
        if (expected == basis.runs.end() || expected->first != run.first || expected->end != run.end ||
            expected->stamp != run.stamp)
            return false;
        if (run.first > next && !same_boxes(next, run.first))
            return false;
        ++expected;
        next = run.end;
    }
    return expected == basis.runs.end() && same_boxes(next, boxes) && kept.empty() &&
           basis.stepped_over == layout.stepped_over && basis.folded == folded_in_order(inputs) &&
           same_outline_nodes(basis.doc, doc);
}

std::vector<SectionMark> build_section_marks(const Document& doc, const LayoutResult& layout,
                                             const SectionMarkInputs& inputs, NodePositions* positions)
{
    if (!positions && holds_no_marks(doc, inputs)) {
        inputs.memo->blocks.clear();
        inputs.memo->pieces_root = kNoNode;
        inputs.memo->marks = {};
        return {};
    }
    return MarkWalk(doc, layout, inputs, positions).run(layout);
}

void NodePositions::try_emplace(NodeId id, double y)
{
    if (id >= places_.size()) {
        // Room asked for as it is wanted: a vector grown by `resize` alone doubles its room past the ids.
        const std::size_t size = std::max<std::size_t>(id + 1, std::min(2 * places_.size(), most_ids_));
        places_.reserve(size);
        places_.resize(size, std::numeric_limits<double>::quiet_NaN());
    }
    if (std::isnan(places_[id]))
        places_[id] = y;
}

std::optional<double> NodePositions::find(NodeId id) const
{
    if (id >= places_.size() || std::isnan(places_[id]))
        return std::nullopt;
    return places_[id];
}

double NodePositions::at(NodeId id) const
{
    if (const std::optional<double> y = find(id))
        return *y;
    throw std::out_of_range("no place for node " + std::to_string(id));
}

std::vector<std::pair<NodeId, double>> NodePositions::placed() const
{
    std::vector<std::pair<NodeId, double>> nodes;
    for (NodeId id = 0; id < places_.size(); ++id)
        if (!std::isnan(places_[id]))
            nodes.emplace_back(id, places_[id]);
    return nodes;
}

bool NodePositions::operator==(const NodePositions& other) const
{
    const std::size_t most = std::max(places_.size(), other.places_.size());
    for (NodeId id = 0; id < most; ++id)
        if (find(id) != other.find(id))
            return false;
    return true;
}

}  // namespace quorvel
