#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <limits>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "document/document.h"
#include "layout/height_hints.h"
#include "layout/layout_result.h"
#include "layout/subtree_tally.h"

namespace quorvel {

/// Where a section, or a heading outside any section, begins.
struct SectionMark {
    double y = 0;
    int level = 1;  ///< From 1, the outermost, to 8.

    bool operator==(const SectionMark&) const = default;
};

/// The y of nodes, by their ids, which count from 1 and are never reused: a list of a place for every id up
/// to the greatest placed, so that the places of all the nodes of a long document are made, and given up,
/// at once rather than one by one.
class NodePositions {
public:
    /// The ids to be placed are below `ids`, as those of a document's nodes are: the room grows by doubling
    /// up to them and no further.
    void place_below(std::size_t ids) { most_ids_ = ids; }
    /// Keeps the first place given for a node.
    void try_emplace(NodeId id, double y);
    std::optional<double> find(NodeId id) const;
    /// Throws where the node has no place.
    double at(NodeId id) const;
    /// The nodes that have places, in the order of their ids.
    std::vector<std::pair<NodeId, double>> placed() const;
    /// Whether both place the same nodes at the same places.
    bool operator==(const NodePositions& other) const;

private:
    std::vector<double> places_;  ///< NaN for an id without one.
    std::size_t most_ids_ = std::numeric_limits<std::size_t>::max();
};

/// How many sections and headings, which are all that make marks, a subtree holds.
struct OutlineCounting {
    static std::uint32_t own(const NodeView& node);
    static void add(std::uint32_t& sum, const NodeView& parent, std::uint32_t child);
};

/// What earlier builds found inside blocks that were stepped over, so that a build after an edit reads
/// only the blocks that the edit, or the layout since, has changed; and where the document has sections
/// and headings, so that a build need not read the rows of a long table, or any box that holds none.
struct SectionMarkMemo {
    /// The marks and places inside a block are kept as offsets from its top, so that a block which only
    /// moved down the page, as every block below a line that an edit added does, is not read again.
    struct Block {
        std::uint64_t measurement = 0;  ///< Of the block's height hint.
        double line_height = 0;
        int sections = 0;
        int nesting = 0;
        bool with_positions = false;
        std::vector<SectionMark> marks;
        std::vector<std::pair<NodeId, double>> positions;
    };
    std::unordered_map<NodeId, Block> blocks;
    /// Counted where the inputs bring no count shared with other views.
    SubtreeTally<OutlineCounting> outline;
    /// Lent to a whole build for the places of its layout's boxes by node, and empty between builds; let go
    /// by a build that keeps pieces, or finds no marks, as the builds after it read few boxes or none.
    std::vector<std::uint32_t> box_places;
    /// How many blocks stepped over the latest build read inside, having kept nothing that fitted them.
    std::size_t blocks_read = 0;

    /// What one child of the document's root gave the marks. Where the root has no box, the marks of each
    /// of its children rest on that child's subtree alone, not on where its siblings end; so after an edit
    /// only the children that it changed are read again, and those that only moved down the page move
    /// their marks with them.
    /// Its node is the root's child at its place, in the document that the marks were found in.
    struct Piece {
        /// Where its marks begin among `marks`, which keeps those that do not stand at its top; they end
        /// where the next piece's begin.
        std::uint32_t first_mark : 24 = 0;
        std::uint32_t kind : 4 = 0;  ///< `PieceKind`s.
        /// The level of its first mark, where that stands at the top of its box, as the mark of a section or
        /// a heading under the root does: the piece keeps it, and `marks` does not. 0 for none.
        std::uint32_t top_level : 4 = 0;
        float h = 0;   ///< Of its box, which a layout keeps as a float.
        double y = 0;  ///< Of its box; NaN where it had none.
        /// Where the layout stepped over it, or laid out whole a piece that holds others: of its height hint.
        std::uint64_t measurement = 0;
    };
    /// Kept for each of as many as a million children, so in as little room as its facts take.
    static_assert(sizeof(Piece) == 24);
    /// A document with more marks than the pieces can count keeps them without pieces.
    static constexpr std::size_t kMostPiecedMarks = (std::size_t{1} << 24) - 1;
    /// What a piece is, kept in it, so that the pieces are told apart without reading them all. A piece
    /// laid out whole, as a first layout lays out a document, is `kMeasured` with the measurement its height
    /// hint got: a later layout that steps over it on that same measurement places what it holds as it was.
    /// One stepped over on an estimate, with no measurement at the width, is `kEstimated`: until something in
    /// it changes, it is measured or its box's height changes, a later layout that steps over it so too
    /// places what it holds as it was, from the same hints.
    enum PieceKind : std::uint8_t { kLeaf = 1, kSteppedOver = 2, kMeasured = 4, kEstimated = 8 };
    /// The root's children in order, as the marks of the latest build or following were found: those of the
    /// document that the basis of the marks keeps.
    std::vector<Piece> pieces;
    std::vector<std::uint32_t> piece_of;  ///< By node id: the place of its piece, plus one.
    NodeId pieces_root = kNoNode;         ///< None while no pieces are kept.
    /// The marks that the latest build or following with this memo found, in document order, but for those
    /// that the pieces keep: a document of a million headings keeps a level for each and no mark.
    std::vector<SectionMark> marks;

    /// The pieces of one run of blocks stepped over, each the run's box of the root's child, whose y are kept
    /// from the run's top as the run's boxes are: a run that an edit above moved down the page or up has
    /// its top alone written anew here, not the y of each of its pieces. Their marks are all kept by the
    /// pieces, none in `marks`. The y of a piece in no frame is its own.
    struct Frame {
        std::uint32_t first = 0;  ///< The place of its first piece.
        std::uint32_t count = 0;
        std::uint64_t shape = 0;  ///< Of the run (`BoxRun::shape`) that its pieces' y are kept from.
        double top = 0;
        /// The y of its first piece and of its last, from its top, so that the frames are read in order
        /// without reaching into the pieces.
        double first_y = 0;
        double last_y = 0;
        bool ascends = false;  ///< Each y no less than the one before.
    };
    std::vector<Frame> frames;  ///< In order of their pieces, and apart.

    /// Where the box of the piece at `place` was: NaN where it had none.
    double piece_y(std::size_t place) const
    {
        const auto after =
            std::upper_bound(frames.begin(), frames.end(), place,
                             [](std::size_t at, const Frame& frame) { return at < frame.first; });
        if (after != frames.begin() && place < std::prev(after)->first + std::prev(after)->count)
            return std::prev(after)->top + pieces[place].y;
        return pieces[place].y;
    }
    /// Makes the y of the pieces of each frame that holds one from `first` up to `end` their own, and lets
    /// those frames go.
    void leave_frames(std::size_t first, std::size_t end);

    /// Calls `each` with every mark that the latest build or following found, in document order.
    template <typename Each>
    void for_each_mark(Each each) const
    {
        if (pieces_root == kNoNode) {
            for (const SectionMark& mark : marks)
                each(mark);
            return;
        }
        auto frame = frames.begin();
        for (std::size_t place = 0; place < pieces.size(); ++place) {
            const Piece& piece = pieces[place];
            while (frame != frames.end() && place >= frame->first + frame->count)
                ++frame;
            const bool framed = frame != frames.end() && place >= frame->first;
            if (piece.top_level != 0)
                each(SectionMark{framed ? frame->top + piece.y : piece.y, static_cast<int>(piece.top_level)});
            for (std::uint32_t mark = piece.first_mark; mark < marks_end(place); ++mark)
                each(marks[mark]);
        }
    }
    /// Whether every piece had a box, each no higher than the one before: then, where the pieces keep all the
    /// marks, those of a stretch of the page are found by halving.
    bool pieces_ascend = false;
    /// Calls `each` with the last mark of each run of marks, in document order, that `row` puts in one row,
    /// as a walk over every mark would find them, halving over the pieces where they ascend and keep all the
    /// marks; else answers false, having called nothing. `row` never falls as the y rises.
    template <typename Row, typename Each>
    bool for_each_last_in_row(Row row, Each each) const
    {
        if (pieces_root == kNoNode || !pieces_ascend || !marks.empty())
            return false;
        const std::size_t count = pieces.size();
        const auto next_marked = [&](std::size_t place) {
            while (place < count && pieces[place].top_level == 0)
                ++place;
            return place;
        };
        // The first frame that begins after the piece asked for, whose place only rises.
        auto after = frames.begin();
        const auto y_of = [&](std::size_t place) {
            after = first_frame_after(after, place);
            if (after != frames.begin() && place < std::prev(after)->first + std::prev(after)->count)
                return std::prev(after)->top + pieces[place].y;
            return pieces[place].y;
        };
        for (std::size_t place = next_marked(0); place < count;) {
            const int in_row = row(y_of(place));
            const std::size_t low = first_past_row(row, in_row, place + 1, after);
            std::size_t last = low - 1;
            while (pieces[last].top_level == 0)
                --last;
            each(SectionMark{y_of(last), static_cast<int>(pieces[last].top_level)});
            place = next_marked(low);
        }
        return true;
    }
    /// The first piece from `low` on whose row is past `in_row`, where the pieces ascend and `from` is the
    /// first frame that begins at `low` or after: over the frames' first pieces by steps that double and
    /// then by halving, as the next row mostly begins a few frames on; then over the pieces of the one frame
    /// before, and those after it, left between.
    template <typename Row>
    std::size_t first_past_row(Row row, int in_row, std::size_t low,
                               std::vector<Frame>::const_iterator from) const
    {
        const auto row_of_first = [&](std::vector<Frame>::const_iterator frame) {
            return row(frame->top + frame->first_y);
        };
        auto frame = from;
        auto past = frames.end();
        for (std::ptrdiff_t step = 1; frame != frames.end(); step *= 2) {
            const auto probe = frame + std::min(step, frames.end() - frame) - 1;
            if (row_of_first(probe) > in_row) {
                past = probe;
                break;
            }
            frame = probe + 1;
        }
        while (frame < past) {
            const auto middle = frame + (past - frame) / 2;
            if (row_of_first(middle) <= in_row)
                frame = middle + 1;
            else
                past = middle;
        }
        std::size_t high = frame == frames.end() ? pieces.size() : frame->first;
        const Frame* within = frame == frames.begin() ? nullptr : &*std::prev(frame);
        if (within)
            low = std::max<std::size_t>(low, within->first);
        const std::size_t within_end = within ? within->first + within->count : 0;
        const double top = within ? within->top : 0;
        while (low < high) {
            const std::size_t middle = low + (high - low) / 2;
            const double y = middle < within_end ? top + pieces[middle].y : pieces[middle].y;
            if (row(y) <= in_row)
                low = middle + 1;
            else
                high = middle;
        }
        return low;
    }
    /// The first frame from `from` on that begins after the piece at `place`: by steps that double and then
    /// by halving, as the next row of the track mostly begins a few frames on.
    std::vector<Frame>::const_iterator first_frame_after(std::vector<Frame>::const_iterator from,
                                                         std::size_t place) const
    {
        auto past = frames.end();
        for (std::ptrdiff_t step = 1; from != frames.end(); step *= 2) {
            const auto probe = from + std::min(step, frames.end() - from) - 1;
            if (probe->first > place) {
                past = probe;
                break;
            }
            from = probe + 1;
        }
        return std::upper_bound(from, past, place,
                                [](std::size_t at, const Frame& frame) { return at < frame.first; });
    }
    /// Where the marks that `marks` keeps of the piece at `place` end.
    std::uint32_t marks_end(std::size_t place) const
    {
        return place + 1 < pieces.size() ? pieces[place + 1].first_mark
                                         : static_cast<std::uint32_t>(marks.size());
    }
    /// How many of the first pieces had boxes in the layout of the latest build or following.
    std::uint32_t boxed_pieces = 0;
    /// How many of the root's children the latest call of `follow_section_marks` read again, and how many
    /// it looked at: those before the first that the edit or the new layout reached are left unread.
    std::size_t pieces_read = 0;
    std::size_t pieces_looked_at = 0;
};

/// What places the nodes that a layout has no box for. The pointers may be null.
struct SectionMarkInputs {
    const HeightHints* heights = nullptr;
    const std::unordered_set<NodeId>* folded_sections = nullptr;
    double line_height = 0;  ///< For a node of which nothing is known.
    /// Kept from build to build of one view; its answers are the same as without it.
    SectionMarkMemo* memo = nullptr;
    /// The count of the document's sections and headings, where the views of one document share it, so
    /// that an edit is counted once for all of them; else the memo's own is.
    SubtreeTally<OutlineCounting>* outline = nullptr;
};

/// The count of sections and headings that a build with these inputs keeps up to date; none without a memo.
inline SubtreeTally<OutlineCounting>* outline_count(const SectionMarkInputs& inputs)
{
    if (!inputs.memo)
        return nullptr;
    return inputs.outline ? inputs.outline : &inputs.memo->outline;
}

/// What a build of the marks reads that an edit or a new layout can change: where each box is, the kind,
/// level and parent of its node, which the document that the basis keeps stands for, the measurement of
/// each block stepped over (which, in a vouched basis, stands for all that the block holds), the folds and
/// the line height. A basis is vouched with height hints that follow the document.
struct SectionMarkBasis {
    struct Box {
        NodeId node = kNoNode;
        double y = 0;
        double h = 0;

        bool operator==(const Box&) const = default;
    };
    /// Of a stamped run of the layout, what the basis reads: a long document's layout holds tens of
    /// thousands.
    struct Run {
        std::uint32_t first = 0;
        std::uint32_t end = 0;
        std::uint64_t stamp = 0;
        std::uint64_t shape = 0;
    };
    std::vector<Box> boxes;  ///< Those in no stamped run.
    std::vector<Run> runs;   ///< The stamped runs, which stand for their boxes.
    SteppedBlocks stepped_over;
    std::vector<NodeId> folded;  ///< In order.
    double line_height = 0;
    bool vouched = false;
    /// The document held no section or heading, so that nothing else was kept: the marks hold while it
    /// holds none, wherever its boxes lie, though the positions of its nodes are not vouched for.
    bool markless = false;
    Document doc;  ///< As the marks were found in it.
};

SectionMarkBasis section_mark_basis(const Document& doc, const LayoutResult& layout,
                                    const SectionMarkInputs& inputs);

/// Whether a build of the marks now would find what one on the vouched `basis` found, with the same
/// positions. Reads the boxes and, of the document, only the nodes that changed since the basis was taken.
bool section_marks_hold(const SectionMarkBasis& basis, const Document& doc, const LayoutResult& layout,
                        const SectionMarkInputs& inputs);

/// The marks in document order, which the memo, where given, keeps too. `positions`, unless null, gets the
/// y of every node that could be placed.
std::vector<SectionMark> build_section_marks(const Document& doc, const LayoutResult& layout,
                                             const SectionMarkInputs& inputs,
                                             NodePositions* positions = nullptr);

// Following an edit, in section_marks_follow.cpp: the memo's pieces, which a build keeps, let the marks of
// a long document be brought up to an edit without a whole build.

/// Brings the marks that the memo keeps, found on `basis` by the latest build with it, up to the document
/// and layout now: reads again only the children of the root that changed, or whose boxes or measurements
/// did, and moves the marks of those that only moved. Answers false where it cannot, having kept no marks
/// in the memo; then a whole build is wanted. The memo's positions of nodes are not kept up.
bool follow_section_marks(const SectionMarkBasis& basis, const Document& doc, const LayoutResult& layout,
                          const SectionMarkInputs& inputs);

/// The marks that the memo keeps, in document order.
std::vector<SectionMark> kept_section_marks(const SectionMarkMemo& memo);

}  // namespace quorvel
