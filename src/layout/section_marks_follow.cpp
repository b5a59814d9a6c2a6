// Following an edit: the marks of a root without a box are kept by the root's children, its pieces, and
// after an edit only the pieces that it, or the new layout, changed are read again.

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <span>
#include <utility>
#include <vector>

#include "layout/section_marks.h"
#include "layout/section_marks_walk.h"

namespace quorvel {
namespace {

using section_marks::kMaxNesting;

/// The child of the root that holds a node, where it lies under the root; else none.
NodeId root_child_holding(const Document& doc, NodeId id)
{
    for (int nesting = 0; doc.has(id) && nesting <= kMaxNesting; ++nesting) {
        const NodeId parent = doc.get(id).parent;
        if (parent == doc.root)
            return id;
        id = parent;
    }
    return kNoNode;
}

/// Puts the pieces, and their marks, in the order of the root's children now; a child new under the root
/// gets an empty piece, which is read. Answers false where a child is there twice.
bool reorder_pieces(SectionMarkMemo& memo, NodeIdsView earlier, NodeIdsView children,
                    std::vector<std::uint16_t>& state, std::uint16_t unknown)
{
    std::vector<std::uint32_t>& piece_of = memo.piece_of;
    const std::vector<SectionMark>& marks = memo.marks;
    std::vector<SectionMarkMemo::Piece> pieces;
    std::vector<SectionMark> ordered;
    pieces.reserve(children.size());
    ordered.reserve(marks.size());
    state.assign(children.size(), 0);
    for (std::size_t i = 0; i < children.size(); ++i) {
        const NodeId child = children[i];
        const std::uint32_t was = child < piece_of.size() ? piece_of[child] : 0;
        SectionMarkMemo::Piece piece{.first_mark = static_cast<std::uint32_t>(ordered.size()),
                                     .y = std::numeric_limits<double>::quiet_NaN()};
        if (was != 0) {
            const SectionMarkMemo::Piece& old = memo.pieces[was - 1];
            piece.y = old.y;
            piece.h = old.h;
            piece.measurement = old.measurement;
            piece.kind = old.kind;
            piece.top_level = old.top_level;
            ordered.insert(ordered.end(), marks.begin() + old.first_mark,
                           marks.begin() + memo.marks_end(was - 1));
        } else {
            state[i] = unknown;
        }
        pieces.push_back(piece);
    }
    for (const NodeId child : earlier)
        if (child < piece_of.size())
            piece_of[child] = 0;
    for (std::size_t i = 0; i < children.size(); ++i) {
        if (children[i] >= piece_of.size())
            piece_of.resize(children[i] + 1, 0);
        if (piece_of[children[i]] != 0)
            return false;
        piece_of[children[i]] = static_cast<std::uint32_t>(i + 1);
    }
    memo.pieces = std::move(pieces);
    memo.marks = std::move(ordered);
    return true;
}

/// Whether the memo keeps pieces that the marks were found with, on a basis that the document and the
/// inputs now still answer to.
bool may_follow(const SectionMarkBasis& basis, const Document& doc, const SectionMarkInputs& inputs)
{
    const SectionMarkMemo* const memo = inputs.memo;
    if (!memo || memo->pieces_root == kNoNode || basis.markless || !basis.vouched ||
        !section_marks::vouches(doc, inputs) || basis.line_height != inputs.line_height ||
        doc.root != memo->pieces_root || !doc.has(doc.root) || basis.doc.root != doc.root ||
        !basis.doc.has(doc.root))
        return false;
    const std::vector<SectionMarkMemo::Piece>& pieces = memo->pieces;
    // Each piece stands for the root's child at its place in the document that the basis keeps.
    return pieces.size() == basis.doc.get(basis.doc.root).children.size() &&
           (pieces.empty() || pieces.back().first_mark <= memo->marks.size());
}

/// The last of the root's children, which the new layout only moved with the runs of their boxes: from the
/// piece `first` on, each has its own box, and no other, in one of the runs from `first_run` on, each of
/// which holds the same boxes from its top as the basis's run as far from the end; and its blocks stepped
/// over are those from `stepped` on, which the list shares with the basis's from `basis_stepped` on.
struct MovedEnd {
    std::uint32_t first = 0;
    std::size_t box = 0;  ///< The first box of the piece `first`.
    std::size_t stepped = 0;
    std::size_t basis_stepped = 0;
    std::size_t first_run = 0;
    bool ascends = true;  ///< Whether the y of its pieces do, each no less than the one before.
};

/// One following of the marks through an edit, step by step; each step that answers false has found what
/// a following cannot bring up to date.
class MarkFollowing {
public:
    MarkFollowing(SectionMarkMemo& memo, const Document& earlier, const Document& doc,
                  const LayoutResult& layout)
        : memo_(memo), pieces_(memo.pieces), piece_of_(memo.piece_of), marks_(memo.marks), earlier_(earlier),
          doc_(doc), layout_(layout), children_(doc.get(doc.root).children)
    {
    }

    /// The nodes that changed, but for the root, whose children changing is noted apart; false where they
    /// are too many to be worth following.
    bool find_changed_nodes()
    {
        constexpr std::size_t kMostChanges = 1 << 16;
        return doc_.nodes.differences(earlier_.nodes, [&](std::size_t index) {
            const NodeId id = index + 1;
            if (id == doc_.root)
                children_changed_ = !earlier_.has(id) || earlier_.get(id).children != doc_.get(id).children;
            else
                changed_nodes_.push_back(id);
            return changed_nodes_.size() < kMostChanges;
        });
    }

    /// A piece for each of the root's children now, in their order: a change to the children puts the
    /// pieces in order, and a child new under the root is read.
    bool line_up_pieces()
    {
        if (children_changed_) {
            // The pieces move to new places, and with them their own y.
            memo_.leave_frames(0, pieces_.size());
            if (!reorder_pieces(memo_, earlier_.get(earlier_.root).children, children_, state_, kChanged))
                return false;
            state_end_ = static_cast<std::uint32_t>(children_.size());
        } else if (children_.size() != pieces_.size()) {
            return false;
        }
        if (piece_of_.size() < doc_.next_id()) {
            // Room for the nodes that later edits make, so that a letter does not copy the table.
            piece_of_.reserve(doc_.next_id() + doc_.next_id() / 8);
            piece_of_.resize(doc_.next_id(), 0);
        }
        return true;
    }

    /// The boxes: a piece whose box moved keeps its marks, moved with it, unless its height changed; a box
    /// inside a piece marks the piece changed and is kept for the walk that reads it again. False where the
    /// root has a box, so that its children's marks rest on more than their own subtrees.
    bool note_boxes()
    {
        box_of_.assign(state_.size(), 0);
        const std::uint32_t from = from_;
        const std::uint32_t base = base_;
        // Held here, as a call beside them might reach the lists' bounds: they are read at every box.
        const std::span<const std::uint32_t> piece_of = piece_of_;
        const std::span<std::uint16_t> state = state_;
        const std::span<std::uint32_t> box_of = box_of_;
        const std::span<SectionMarkMemo::Piece> pieces = pieces_;
        const NodeId root = doc_.root;
        auto index = static_cast<std::uint32_t>(first_box_);
        for (auto at = layout_.boxes.begin() + static_cast<std::ptrdiff_t>(first_box_),
                  end = layout_.boxes.begin() + static_cast<std::ptrdiff_t>(tail_.box);
             at != end; ++at) {
            const LayoutBox box = *at;
            if (box.node == root)
                return false;
            if (const std::uint32_t place = place_in(piece_of, box.node);
                place != kNone && (place >= state_end_ || !(state[place - base] & kBoxed))) {
                // The pieces before the first looked at have all their boxes before it, and those of the
                // moved end theirs after it.
                if (place < from || place >= state_end_)
                    return false;
                state[place - base] |= kBoxed;
                box_of[place - base] = index;
                note_piece_box(pieces[place], place, box);
            } else if (box.node != kNoNode) {
                // A box inside a child, which a walk that reads the child again looks up.
                if (!change_around_after(box.node))
                    return false;
                scope_.boxes.push_back(index);
            }
            ++index;
        }
        return true;
    }

    /// The blocks stepped over: a piece stepped over with another measurement is read again, and a block
    /// inside a piece marks the piece changed.
    bool note_stepped_over()
    {
        // Held here, as in `note_boxes`.
        const std::span<const std::uint32_t> piece_of = piece_of_;
        const std::span<std::uint16_t> state = state_;
        const std::span<SectionMarkMemo::Piece> pieces = pieces_;
        const std::uint32_t from = from_;
        const std::uint32_t base = base_;
        auto index = first_stepped_;
        for (auto at = stepped_at(layout_.stepped_over, first_stepped_); index < tail_.stepped;
             ++at, ++index) {
            const SteppedBlock stepped = *at;
            const auto block = static_cast<std::uint32_t>(index);
            if (const std::uint32_t place = place_in(piece_of, stepped.node); place != kNone) {
                if (place < from || place >= state_end_)
                    return false;
                state[place - base] |= kListed | (stepped.measurement != 0 ? kStepped : 0);
                if (pieces[place].measurement != stepped.measurement) {
                    state[place - base] |= kChanged;
                    pieces[place].measurement = stepped.measurement;
                }
                if (stepped.measurement != 0)
                    stepped_of_.emplace_back(block, place);
            } else {
                if (!change_around_after(stepped.node))
                    return false;
                scope_.stepped_over.push_back(block);
            }
        }
        return true;
    }

    /// The pieces that hold a node the edit changed, where it lies now or lay before, or a section folded
    /// or unfolded since.
    void note_changes(const std::vector<NodeId>& folded_before, const std::vector<NodeId>& folded_now)
    {
        for (const NodeId id : changed_nodes_) {
            change_around(doc_, id);
            change_around(earlier_, id);
        }
        std::vector<NodeId> folds_changed;
        std::ranges::set_symmetric_difference(folded_before, folded_now, std::back_inserter(folds_changed));
        for (const NodeId id : folds_changed)
            change_around(doc_, id);
    }

    /// Which pieces are read again. A piece keeps its marks where nothing in it changed, it has its box, and
    /// it holds nothing or was stepped over as before, with the same measurement. False where most of the
    /// document would be read again, as after the first layout that stepped over it: a whole build reads
    /// it in less time and room.
    bool choose_read_again()
    {
        memo_.pieces_looked_at = state_end_ - from_;
        for (std::uint32_t i = from_; i < state_end_; ++i) {
            const std::uint16_t now = state(i);
            SectionMarkMemo::Piece& piece = pieces_[i];
            // Most pieces of a long document are stepped over again as before, unchanged, and keep all
            // they had: told first, as the rules below would tell them.
            if (now == (kBoxed | kListed | kStepped) &&
                (piece.kind & (SectionMarkMemo::kSteppedOver | SectionMarkMemo::kMeasured)) ==
                    SectionMarkMemo::kSteppedOver)
                continue;
            // And one stepped over on an estimate as before.
            if (now == (kBoxed | kListed) &&
                (piece.kind & (SectionMarkMemo::kSteppedOver | SectionMarkMemo::kMeasured |
                               SectionMarkMemo::kEstimated)) == SectionMarkMemo::kEstimated)
                continue;
            const bool stepped_before = piece.kind & SectionMarkMemo::kSteppedOver;
            if (!(now & kBoxed))
                piece.y = std::numeric_limits<double>::quiet_NaN();
            const bool stepped = now & kStepped;
            const bool measured_before = piece.kind & SectionMarkMemo::kMeasured;
            if (!stepped && (stepped_before || measured_before))
                piece.measurement = 0;
            // A piece laid out whole and now stepped over on the measurement it got then holds as it did.
            const bool same_steps = stepped == stepped_before || (stepped && measured_before);
            // One stepped over on an estimate as before, with its box's height, places its marks as it did.
            const bool estimated_again =
                (now & kListed) && !stepped && (piece.kind & SectionMarkMemo::kEstimated);
            if (!(now & kChanged) && (now & kBoxed) && same_steps &&
                ((piece.kind & SectionMarkMemo::kLeaf) || stepped || estimated_again)) {
                if (stepped && measured_before)
                    piece.kind = SectionMarkMemo::kSteppedOver;
                continue;
            }
            state(i) |= kRead;
            read_places_.push_back(i);
            read_again_.push_back(children_[i]);
            if (now & kBoxed)
                scope_.boxes.push_back(box_of_[i - base_]);
        }
        // The pieces left unread had boxes, as each before them had, and so has each of the moved end.
        const auto looked_at_end = pieces_.begin() + state_end_;
        memo_.boxed_pieces = static_cast<std::uint32_t>(
            std::find_if(pieces_.begin() + from_, looked_at_end,
                         [](const SectionMarkMemo::Piece& piece) { return std::isnan(piece.y); }) -
            pieces_.begin());
        if (memo_.boxed_pieces == state_end_)
            memo_.boxed_pieces = static_cast<std::uint32_t>(pieces_.size());
        // Those left unread ascend as they did; the frames of the moved end say whether theirs do.
        const bool ascended = from_ > 0 && memo_.pieces_ascend;
        const std::uint32_t first_sorted = from_ > 0 ? from_ - 1 : 0;
        bool ascend = memo_.boxed_pieces == pieces_.size() && (from_ == 0 || ascended) && tail_.ascends;
        const std::size_t last = std::min<std::size_t>(std::size_t{state_end_} + 1, pieces_.size());
        // The pieces looked at are in no frame now (`look_at_pieces`), so their own y is where they are: only
        // those on either side, which may be, are placed from their frames.
        const auto y_of = [&](std::uint32_t place) {
            return place >= from_ && place < state_end_ ? pieces_[place].y : memo_.piece_y(place);
        };
        for (std::uint32_t place = first_sorted; ascend && place + 1 < last; ++place)
            ascend = !(y_of(place + 1) < y_of(place));
        memo_.pieces_ascend = ascend;
        return read_places_.size() <= pieces_.size() / 2;
    }

    /// Leaves unread the pieces before the first that the edit or the new layout reached: those whose boxes
    /// all lie in runs from the top that the basis keeps alike, and whose blocks stepped over all lie in the
    /// stretch from the top that the list shares with the basis's, at the same places. Both follow the
    /// root's children in order; the walks over the boxes and blocks after them give up where one does not.
    void leave_unreached_start(const SectionMarkBasis& basis)
    {
        if (children_changed_)
            return;
        const std::size_t boxes_end = same_runs_end(basis);
        if (boxes_end == 0)
            return;
        const std::uint32_t last = holding_place(doc_, layout_.boxes.node(boxes_end - 1));
        if (last == kNone)
            return;
        std::uint32_t from = std::min({last + 1, least_changed_, memo_.boxed_pieces});
        if (boxes_end < layout_.boxes.size())
            from = std::min(from, holding_place(doc_, layout_.boxes.node(boxes_end)));
        const std::size_t shared = shared_stepped(basis);
        // The walk over the blocks stepped over from there on gives up at one in a piece before those it
        // looks at; of the basis's, those that the list no longer shares at their places are looked at here.
        if (shared < layout_.stepped_over.size())
            from = std::min(from, holding_place(doc_, layout_.stepped_over[shared].node));
        from = std::min(from, least_unshared_before(basis, shared));
        if (from == 0 || from >= children_.size())
            return;
        std::size_t first_box = boxes_end;
        if (from != last + 1) {
            const auto own = layout_.boxes.find(children_[from]);
            if (own == layout_.boxes.end())
                return;
            first_box = own.index();
        }
        // The first block stepped over that lies in a piece looked at, found by halving in the shared
        // stretch.
        std::size_t low = 0;
        std::size_t high = shared;
        while (low < high) {
            const std::size_t middle = low + (high - low) / 2;
            if (holding_place(doc_, layout_.stepped_over[middle].node) < from)
                low = middle + 1;
            else
                high = middle;
        }
        from_ = from;
        first_box_ = first_box;
        first_stepped_ = low;
    }

    /// Finds the moved end, as far as it reaches from the end of the boxes. A run vouches for its pieces only
    /// where the pieces keep all their marks, so that its top places them; the frames of the runs that the
    /// memo keeps so already are not read again.
    void find_moved_end(const SectionMarkBasis& basis)
    {
        const std::span<const BoxRun> runs = layout_.boxes.runs();
        tail_ = {.first = static_cast<std::uint32_t>(pieces_.size()),
                 .box = layout_.boxes.size(),
                 .stepped = layout_.stepped_over.size(),
                 .basis_stepped = basis.stepped_over.size(),
                 .first_run = runs.size()};
        if (children_changed_ || pieces_.empty())
            return;
        const std::vector<SectionMarkMemo::Frame>& frames = memo_.frames;
        std::size_t end = layout_.boxes.size();
        auto place_end = static_cast<std::uint32_t>(pieces_.size());
        // The frames from `frame` on begin at `place_end` or after.
        std::size_t frame = frames.size();
        run_places_.clear();
        run_places_.reserve(std::min(runs.size(), basis.runs.size()));
        for (std::size_t now = runs.size(), was = basis.runs.size(); now > 0 && was > 0; --now, --was) {
            const BoxRun& run = runs[now - 1];
            const SectionMarkBasis::Run& kept = basis.runs[was - 1];
            const std::uint32_t count = run.end - run.first;
            if (run.end != end || run.spans || run.shape == 0 || run.first >= run.end ||
                kept.shape != run.shape || kept.end - kept.first != count || count > place_end)
                break;
            // Its boxes are those of the pieces just before the ones matched.
            const std::uint32_t first = place_end - count;
            while (frame > 0 && frames[frame - 1].first > first)
                --frame;
            const bool framed = frame > 0 && frames[frame - 1].first == first &&
                                frames[frame - 1].count == count && frames[frame - 1].shape == run.shape;
            if (!framed && !boxes_of_pieces(run, first))
                break;
            end = run.first;
            place_end = first;
            run_places_.push_back(first);
        }
        std::ranges::reverse(run_places_);
        matched_from_ = runs.size() - run_places_.size();
        choose_moved_end(basis, 0);
    }

    /// Sizes the states of the pieces looked at, those from the first that anything reached up to the moved
    /// end, whose own y they take back from the frames that held them.
    void look_at_pieces(const SectionMarkBasis& basis)
    {
        if (from_ > tail_.first)
            choose_moved_end(basis, from_);
        state_end_ = tail_.first;
        if (!children_changed_) {
            base_ = from_;
            state_.assign(state_end_ - from_, 0);
        }
        for (const std::uint32_t place : changed_places_)
            if (place >= base_ && place < state_end_)
                state(place) |= kChanged;
        memo_.leave_frames(from_, state_end_);
    }

    /// Keeps the pieces of the moved end in frames, one a run, placed from the run's top. Below a line moved,
    /// each run mostly has the frame kept at its place, of its shape, whose top alone is written where it
    /// lies.
    void place_moved_end()
    {
        const std::span<const BoxRun> runs = layout_.boxes.runs();
        std::vector<SectionMarkMemo::Frame>& frames = memo_.frames;
        const auto from = static_cast<std::size_t>(
            std::ranges::lower_bound(frames, tail_.first, {}, &SectionMarkMemo::Frame::first) -
            frames.begin());
        std::size_t number = tail_.first_run;
        std::size_t at = from;
        for (; number < runs.size() && at < frames.size(); ++number, ++at) {
            const BoxRun& run = runs[number];
            SectionMarkMemo::Frame& frame = frames[at];
            if (frame.first != run_places_[number - matched_from_] || frame.count != run.end - run.first ||
                frame.shape != run.shape)
                break;
            frame.top = run.top;
            note_placed(frame, at > from ? &frames[at - 1] : nullptr);
        }
        if (number == runs.size()) {
            frames.resize(at);
            return;
        }
        // The rest are framed anew, each from the frame kept of its run where there is one.
        std::vector<SectionMarkMemo::Frame> placed;
        placed.reserve(runs.size() - number);
        auto kept = frames.begin() + static_cast<std::ptrdiff_t>(at);
        for (; number < runs.size(); ++number) {
            const BoxRun& run = runs[number];
            const std::uint32_t first = run_places_[number - matched_from_];
            SectionMarkMemo::Frame frame{
                .first = first, .count = run.end - run.first, .shape = run.shape, .top = run.top};
            while (kept != frames.end() && kept->first < first)
                ++kept;
            if (kept != frames.end() && kept->first == first && kept->count == frame.count &&
                kept->shape == frame.shape) {
                frame.first_y = kept->first_y;
                frame.last_y = kept->last_y;
                frame.ascends = kept->ascends;
            } else {
                frame.ascends = true;
                for (std::uint32_t piece = 0; piece < frame.count; ++piece) {
                    double& y = pieces_[first + piece].y;
                    y = layout_.boxes.from_run_top(run.first + piece);
                    frame.ascends &= piece == 0 || !(y < pieces_[first + piece - 1].y);
                }
                frame.first_y = pieces_[first].y;
                frame.last_y = pieces_[first + frame.count - 1].y;
            }
            const SectionMarkMemo::Frame* before = !placed.empty() ? &placed.back()
                                                   : at > from     ? &frames[at - 1]
                                                                   : nullptr;
            note_placed(frame, before);
            placed.push_back(frame);
        }
        frames.erase(frames.begin() + static_cast<std::ptrdiff_t>(at), frames.end());
        frames.insert(frames.end(), placed.begin(), placed.end());
    }

    /// Notes whether the pieces of a frame of the moved end ascend, and from the last of the one before.
    void note_placed(const SectionMarkMemo::Frame& frame, const SectionMarkMemo::Frame* before)
    {
        tail_.ascends &= frame.ascends;
        if (before)
            tail_.ascends &= !(frame.top + frame.first_y < before->top + before->last_y);
    }

    /// Walks the pieces chosen, over their own boxes and blocks stepped over alone.
    void read_again(const SectionMarkInputs& inputs)
    {
        for (const auto& [block, place] : stepped_of_)
            if (state(place) & kRead)
                scope_.stepped_over.push_back(block);
        // The first box of a node is its own, as in a whole build.
        std::ranges::sort(scope_.boxes);
        std::ranges::sort(scope_.stepped_over);
        fresh_ = section_marks::walk_root_children(doc_, layout_, inputs, scope_, read_again_, firsts_);
        firsts_.push_back(static_cast<std::uint32_t>(fresh_.size()));
        memo_.pieces_read = read_again_.size();
    }

    /// The marks of the pieces that only moved, moved with them: a mark at the top of its piece's box stays
    /// there, as the one the piece keeps does, and the rest keep their distance from it.
    void move_kept_marks()
    {
        for (const auto& [place, was_y] : moved_) {
            if (state(place) & kRead)
                continue;
            const SectionMarkMemo::Piece& piece = pieces_[place];
            for (std::uint32_t mark = piece.first_mark; mark < memo_.marks_end(place); ++mark)
                marks_[mark].y = marks_[mark].y == was_y ? piece.y : piece.y + (marks_[mark].y - was_y);
        }
    }

    /// The marks of the pieces read again, in place where each has as many as it had; else the marks are
    /// put together anew, piece by piece. A piece that holds others and was laid out whole, as after a
    /// resize, keeps the measurement of its hint, so that the layout after, stepping over it on that same
    /// measurement, leaves its marks as they are.
    void put_fresh_marks(const HeightHints* heights)
    {
        // Each piece read again keeps its first mark itself where that stands at its top, as a build has it.
        std::vector<std::span<const SectionMark>> kept(read_places_.size());
        bool same_counts = true;
        for (std::size_t read = 0; read < read_places_.size(); ++read) {
            const std::uint32_t place = read_places_[read];
            kept[read] = section_marks::take_top_mark(
                pieces_[place], std::span(fresh_).subspan(firsts_[read], firsts_[read + 1] - firsts_[read]));
            same_counts &= kept[read].size() == memo_.marks_end(place) - pieces_[place].first_mark;
        }
        for (std::size_t read = 0; read < read_places_.size(); ++read) {
            const std::uint32_t place = read_places_[read];
            SectionMarkMemo::Piece& piece = pieces_[place];
            const NodeId node = children_[place];
            const bool leaf = doc_.get(node).children.empty();
            piece.kind = static_cast<std::uint8_t>((leaf ? SectionMarkMemo::kLeaf : 0) |
                                                   (state(place) & kStepped  ? SectionMarkMemo::kSteppedOver
                                                    : state(place) & kListed ? SectionMarkMemo::kEstimated
                                                                             : 0));
            const bool laid_out_whole = !leaf && (state(place) & kBoxed) && !(state(place) & kListed);
            if (const std::uint64_t measurement = heights && laid_out_whole ? heights->measurement(node) : 0;
                measurement != 0) {
                piece.measurement = measurement;
                piece.kind |= SectionMarkMemo::kMeasured;
            }
            if (same_counts)
                std::ranges::copy(kept[read], marks_.begin() + piece.first_mark);
        }
        if (!same_counts)
            gather_marks(kept);
    }

private:
    /// Of each piece, what the new layout and the edit did to it.
    /// `kListed` is among the blocks stepped over, with a measurement or without, which `kStepped` is.
    enum : std::uint16_t { kBoxed = 1, kStepped = 2, kChanged = 4, kRead = 8, kListed = 16 };
    static constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();

    std::uint32_t place_of(NodeId id) const { return place_in(piece_of_, id); }
    /// What the new layout and the edit did to the piece at `place`, one of those looked at.
    std::uint16_t& state(std::uint32_t place) { return state_[place - base_]; }
    static std::uint32_t place_in(std::span<const std::uint32_t> piece_of, NodeId id)
    {
        return id < piece_of.size() && piece_of[id] != 0 ? piece_of[id] - 1 : kNone;
    }

    /// Marks changed the piece that holds a node in `in`, where a piece does.
    void change_around(const Document& in, NodeId id)
    {
        if (const std::uint32_t place = holding_place(in, id); place != kNone) {
            changed_places_.push_back(place);
            least_changed_ = std::min(least_changed_, place);
            most_changed_ = most_changed_ == kNone ? place : std::max(most_changed_, place);
        }
    }

    /// `change_around` of a box or block after the first looked at, which lies in no piece before it, nor in
    /// the moved end.
    bool change_around_after(NodeId id)
    {
        const std::uint32_t place = holding_place(doc_, id);
        if (place != kNone && (place < from_ || place >= state_end_))
            return false;
        if (place != kNone)
            state(place) |= kChanged;
        return true;
    }

    /// Whether the pieces from `first` on are those of the run's boxes, one a box, and keep all their marks.
    /// A frame that the memo keeps of a run of the same shape says so unread: its pieces were those boxes'.
    bool boxes_of_pieces(const BoxRun& run, std::uint32_t first) const
    {
        const std::uint32_t count = run.end - run.first;
        for (std::uint32_t at = 0; at < count; ++at) {
            const std::uint32_t place = first + at;
            if (place_of(layout_.boxes.node(run.first + at)) != place ||
                pieces_[place].first_mark != memo_.marks_end(place))
                return false;
        }
        return true;
    }

    /// The moved end from the first of the runs matched whose pieces begin at `least` or after, past every
    /// piece changed, whose blocks stepped over the list shares with the basis's, and the basis's boxes
    /// outside runs none; none where no run is such.
    void choose_moved_end(const SectionMarkBasis& basis, std::uint32_t least)
    {
        const std::span<const BoxRun> runs = layout_.boxes.runs();
        const std::size_t shared_at_end = layout_.stepped_over.shared_at_end_with(basis.stepped_over);
        if (most_changed_ != kNone)
            least = std::max(least, most_changed_ + 1);
        if (!basis.boxes.empty())
            if (const std::uint32_t last = holding_place(earlier_, basis.boxes.back().node); last != kNone)
                least = std::max(least, last + 1);
        for (std::size_t number = matched_from_; number < runs.size(); ++number) {
            const std::uint32_t first = run_places_[number - matched_from_];
            if (first < least)
                continue;
            const std::size_t stepped = first_stepped_of(layout_.stepped_over, doc_, first);
            const std::size_t basis_stepped = first_stepped_of(basis.stepped_over, earlier_, first);
            const std::size_t blocks = layout_.stepped_over.size() - stepped;
            if (blocks != basis.stepped_over.size() - basis_stepped || blocks > shared_at_end)
                continue;
            tail_.first = first;
            tail_.box = runs[number].first;
            tail_.stepped = stepped;
            tail_.basis_stepped = basis_stepped;
            tail_.first_run = number;
            return;
        }
        tail_.first = static_cast<std::uint32_t>(pieces_.size());
        tail_.box = layout_.boxes.size();
        tail_.stepped = layout_.stepped_over.size();
        tail_.basis_stepped = basis.stepped_over.size();
        tail_.first_run = runs.size();
    }

    /// The first block of `list` that lies in the piece at `place` or after it, by halving: the blocks
    /// stepped over follow the document's order.
    std::size_t first_stepped_of(const SteppedBlocks& list, const Document& in, std::uint32_t place) const
    {
        std::size_t low = 0;
        std::size_t high = list.size();
        while (low < high) {
            const std::size_t middle = low + (high - low) / 2;
            const std::uint32_t holding = holding_place(in, list[middle].node);
            if (holding != kNone && holding >= place)
                high = middle;
            else
                low = middle + 1;
        }
        return low;
    }

    /// The place of the piece that holds a node in `in`, where one does.
    std::uint32_t holding_place(const Document& in, NodeId id) const
    {
        // Most blocks stepped over are the root's children, whose pieces are found at once; the root's
        // children are those of the basis wherever the pieces before the first looked at are left unread.
        if (const std::uint32_t place = place_of(id); place != kNone && !children_changed_)
            return place;
        return place_of(root_child_holding(in, id));
    }

    /// Where the runs from the first box on, each beginning where the one before ended, end, as far as the
    /// basis keeps them alike: their stamps vouch that their boxes are where they were.
    std::size_t same_runs_end(const SectionMarkBasis& basis) const
    {
        std::size_t end = 0;
        std::size_t kept = 0;
        for (const BoxRun& run : layout_.boxes.runs()) {
            if (run.first != end || run.stamp == 0 || run.end < run.first || run.end > layout_.boxes.size() ||
                kept == basis.runs.size())
                break;
            const SectionMarkBasis::Run& was = basis.runs[kept];
            if (was.first != run.first || was.end != run.end || was.stamp != run.stamp)
                break;
            ++kept;
            end = run.end;
        }
        return end;
    }

    /// How many blocks stepped over, from the first, the list shares with the basis's at the same places.
    std::size_t shared_stepped(const SectionMarkBasis& basis) const
    {
        auto now = layout_.stepped_over.begin();
        auto was = basis.stepped_over.begin();
        const auto now_end = layout_.stepped_over.end();
        const auto was_end = basis.stepped_over.end();
        std::size_t shared = 0;
        while (now != now_end && was != was_end && now.shares_place_with(was)) {
            const std::size_t count = std::min(now.left_in_stretch(), was.left_in_stretch());
            now.skip(count);
            was.skip(count);
            shared += count;
        }
        return shared;
    }

    /// The first piece that holds a block of the basis's list, from `first` on, that the layout's list does
    /// not hold at the same place in a stretch that both share.
    /// Those of the moved end, which both lists share, are left unread.
    std::uint32_t least_unshared_before(const SectionMarkBasis& basis, std::size_t first) const
    {
        std::uint32_t least = kNone;
        auto now = stepped_at(layout_.stepped_over, first);
        auto was = stepped_at(basis.stepped_over, first);
        const auto now_end = layout_.stepped_over.end();
        for (std::size_t index = first; index < tail_.basis_stepped;) {
            if (now != now_end && now.shares_place_with(was)) {
                const std::size_t count =
                    std::min({now.left_in_stretch(), was.left_in_stretch(), tail_.basis_stepped - index});
                now.skip(count);
                was.skip(count);
                index += count;
                continue;
            }
            least = std::min(least, holding_place(earlier_, (*was).node));
            ++was;
            ++index;
            if (now != now_end)
                ++now;
        }
        return least;
    }

    /// The block numbered `index` of `list`, and those after it.
    static SteppedBlocks::Iterator stepped_at(const SteppedBlocks& list, std::size_t index)
    {
        auto at = list.begin();
        for (const auto end = list.end(); index != 0 && at != end;) {
            const std::size_t count = std::min(at.left_in_stretch(), index);
            at.skip(count);
            index -= count;
        }
        return at;
    }

    /// Takes in the box of the piece at `place`, noting where it moved from, or that it changed.
    void note_piece_box(SectionMarkMemo::Piece& piece, std::uint32_t place, const LayoutBox& box)
    {
        if (piece.y != box.y) {
            if (std::isnan(piece.y))
                state(place) |= kChanged;
            else if (piece.first_mark < memo_.marks_end(place))
                // Only the marks that the piece does not keep itself move with it.
                moved_.emplace_back(place, piece.y);
            piece.y = box.y;
        }
        if (piece.h != static_cast<float>(box.h)) {
            state(place) |= kChanged;
            piece.h = static_cast<float>(box.h);
        }
    }

    /// Puts the marks of all the pieces together, the fresh ones of those read again, `fresh` in their
    /// order, and the kept ones of the rest, and notes where each piece's begin.
    void gather_marks(std::span<const std::span<const SectionMark>> fresh)
    {
        std::vector<SectionMark> followed;
        followed.reserve(marks_.size() + fresh_.size());
        std::size_t next_read = 0;
        std::uint32_t kept_end = pieces_.empty() ? 0 : pieces_.front().first_mark;
        for (std::uint32_t i = 0; i < pieces_.size(); ++i) {
            SectionMarkMemo::Piece& piece = pieces_[i];
            // Where the kept marks of this piece begin and end, read before its own are moved.
            const std::uint32_t kept_begin = kept_end;
            kept_end = memo_.marks_end(i);
            const auto start = static_cast<std::uint32_t>(followed.size());
            if (next_read < read_places_.size() && read_places_[next_read] == i) {
                followed.insert(followed.end(), fresh[next_read].begin(), fresh[next_read].end());
                ++next_read;
            } else {
                followed.insert(followed.end(), marks_.begin() + kept_begin, marks_.begin() + kept_end);
            }
            piece.first_mark = start;
        }
        marks_ = std::move(followed);
    }

    SectionMarkMemo& memo_;
    std::vector<SectionMarkMemo::Piece>& pieces_;
    std::vector<std::uint32_t>& piece_of_;  ///< By node id: the place of its piece, plus one.
    std::vector<SectionMark>& marks_;
    const Document& earlier_;
    const Document& doc_;
    const LayoutResult& layout_;
    const NodeIdsView children_;         ///< Of the root now.
    std::vector<NodeId> changed_nodes_;  ///< But for the root.
    /// The first piece looked at, and the first box and block stepped over that may lie in one looked at.
    std::uint32_t from_ = 0;
    std::size_t first_box_ = 0;
    std::size_t first_stepped_ = 0;
    std::uint32_t least_changed_ = kNone;  ///< The first piece that holds a node changed, and the last.
    std::uint32_t most_changed_ = kNone;
    std::vector<std::uint32_t> changed_places_;  ///< Of the pieces that hold a node changed.
    /// The pieces looked at are those from `from_` up to `state_end_`, whose states are kept from `base_`.
    std::uint32_t base_ = 0;
    std::uint32_t state_end_ = 0;
    MovedEnd tail_;
    /// Of the runs matched at the end of the boxes, from the one numbered `matched_from_`, the places of
    /// their first pieces.
    std::size_t matched_from_ = 0;
    std::vector<std::uint32_t> run_places_;
    bool children_changed_ = false;  ///< Those of the root.
    /// Of each piece; not in bytes, whose writes the compiler must take to reach any list, so that the
    /// loops over the boxes and the pieces would read their bounds again after each.
    std::vector<std::uint16_t> state_;
    /// Pieces that moved and keep marks besides the one at their top, and where their boxes were.
    std::vector<std::pair<std::uint32_t, double>> moved_;
    std::vector<std::uint32_t> box_of_;  ///< Of each piece with a box, its number in the layout.
    /// The blocks stepped over that are pieces, by number, and the places of their pieces.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> stepped_of_;
    section_marks::WalkScope scope_;
    std::vector<std::uint32_t> read_places_;  ///< The pieces read again, in order.
    std::vector<NodeId> read_again_;          ///< Their nodes.
    std::vector<SectionMark> fresh_;          ///< The marks they gave, each piece's from `firsts_`.
    std::vector<std::uint32_t> firsts_;
};

}  // namespace

bool follow_section_marks(const SectionMarkBasis& basis, const Document& doc, const LayoutResult& layout,
                          const SectionMarkInputs& inputs)
{
    // What is kept is left as it was only where the marks are followed; else a whole build keeps it anew.
    const auto give_up = [memo = inputs.memo] {
        if (memo) {
            memo->pieces_root = kNoNode;
            memo->marks = {};
        }
        return false;
    };
    if (!may_follow(basis, doc, inputs))
        return give_up();
    MarkFollowing following(*inputs.memo, basis.doc, doc, layout);
    // What the edit changed, and which pieces that leaves in place.
    if (!following.find_changed_nodes() || !following.line_up_pieces())
        return give_up();
    // Which pieces the edit and the folds touched, those before which nothing changed, which the new layout
    // touched after them, and which of those must be read again.
    following.note_changes(basis.folded, section_marks::folded_in_order(inputs));
    following.find_moved_end(basis);
    following.leave_unreached_start(basis);
    following.look_at_pieces(basis);
    if (!following.note_boxes() || !following.note_stepped_over())
        return give_up();
    following.place_moved_end();
    if (!following.choose_read_again())
        return give_up();
    // Those read again, and the marks of the rest moved with their boxes.
    following.read_again(inputs);
    following.move_kept_marks();
    following.put_fresh_marks(inputs.heights);
    // Past what the pieces count, the marks are kept by a whole build, without pieces.
    if (inputs.memo->marks.size() > SectionMarkMemo::kMostPiecedMarks)
        return give_up();
    return true;
}

}  // namespace quorvel
