#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "document/copy_on_write.h"
#include "document/document.h"
#include "foundation/bit_count.h"
#include "layout/layout_result.h"
#include "layout/layout_settings.h"
#include "layout/list_slots.h"
#include "layout/picture_rows.h"
#include "layout/sparse_array.h"

namespace quorvel {

/// The blocks of a run, in order. Those of a document as a reader made it follow one another by like steps,
/// each the node made after the block before, or as many after it as a small table or a figure holds, and
/// where two kinds take turns, as a paragraph and the note it refers to do, by two steps in turn; they are
/// kept as the first, the steps and their count, any others as a list.
class RunIds {
public:
    RunIds() = default;
    explicit RunIds(std::span<const NodeId> ids);

    /// Reads the blocks by their places, from a copy of how they follow: a loop that writes elsewhere while
    /// it reads many of them, as a layout does at each block it steps over, then keeps that in registers.
    struct Reader {
        NodeId first = kNoNode;
        NodeId step = 1;
        NodeId then_step = 1;
        const NodeId* listed = nullptr;

        NodeId operator[](std::size_t index) const
        {
            if (listed)
                return listed[index];
            const auto at = static_cast<NodeId>(index);
            // Most runs step alike.
            if (step == then_step)
                return first + step * at;
            return first + (at / 2) * (step + then_step) + (at % 2 == 0 ? 0 : step);
        }
    };
    Reader reader() const { return {first_, step_, then_step_, listed_.empty() ? nullptr : listed_.data()}; }

    std::size_t size() const { return listed_.empty() ? following_ : listed_.size(); }
    NodeId operator[](std::size_t index) const { return reader()[index]; }
    NodeId front() const { return (*this)[0]; }
    NodeId back() const { return (*this)[size() - 1]; }

    /// Whether they follow one another by like steps, and none is listed.
    bool follow() const { return listed_.empty(); }
    /// The place of a block among blocks that follow one another, if it is one of them.
    std::optional<std::size_t> place_of(NodeId id) const
    {
        if (!listed_.empty() || id < first_)
            return std::nullopt;
        if (step_ == then_step_) {
            if ((id - first_) % step_ != 0 || (id - first_) / step_ >= following_)
                return std::nullopt;
            return (id - first_) / step_;
        }
        const NodeId pair = step_ + then_step_;
        const NodeId into = (id - first_) % pair;
        if (into != 0 && into != step_)
            return std::nullopt;
        const std::size_t place = std::size_t{(id - first_) / pair} * 2 + (into == 0 ? 0 : 1);
        if (place >= following_)
            return std::nullopt;
        return place;
    }

    void push_back(NodeId id);

    /// Whether these are the blocks given, in their order.
    bool operator==(std::span<const NodeId> ids) const;

private:
    NodeId first_ = kNoNode;
    /// From each of them at an even place to the next, and from each at an odd place to the next, while none
    /// is listed; both the same where all steps are alike. Neither is ever 0.
    NodeId step_ = 1;
    NodeId then_step_ = 1;
    std::uint32_t following_ = 0;  ///< How many follow from `first_`, while none is listed.
    CompactVector<NodeId> listed_;
};
// Every run of a long document keeps one: the four words of how they follow fill the room before the list.
static_assert(sizeof(RunIds) == 4 * sizeof(NodeId) + sizeof(CompactVector<NodeId>));

/// The blocks of one view as they were last measured, so that a layout can step over those out of sight.
///
/// The engine fills it, and notices by itself a change to the document, the width, the settings, the font
/// size, the cut or the showing of chrome. The owner calls `forget` for a block that was folded or
/// unfolded, and `clear` when the style or the view of a collection has changed.
class HeightHints {
public:
    /// What is known of one block.
    struct Hint {
        double advance = 0;  ///< How far it moved y, all its spacing included; 0 when not known.
        float width = 0;     ///< Of the column that it stood in.
        float box_x = 0;     ///< Its box, from the column's left edge and the y at which it began.
        float box_y = 0;
        float box_w = 0;
        float box_h = 0;
        std::uint8_t neighbours = 0;  ///< Which of its siblings had a say in its spacing.
        /// Names the measurement that wrote the hint, and so also those of the blocks inside it, which
        /// were measured with it: no two measurements anywhere share a number. 0 for none.
        std::uint64_t measurement = 0;
        NodeId run = kNoNode;  ///< The first block of the run that holds a copy of this hint; 0 for none.
        /// Where the first block inside it began, from the y at which it began, so that what lies inside a
        /// block stepped over can be placed where a layout would put it.
        float inner_y = 0;
        /// Of a block that its parent placed itself rather than below the block before it, as a thread its
        /// title and columns side by side: where it began, from the y at which its parent began.
        float placed_y = 0;
        /// Of a picture set in the row that the block before it began, which took the row's room: it moves
        /// y by nothing, and its box is known all the same.
        bool rides_row = false;

        /// Whether it tells how far the block moved y.
        bool measured() const { return advance >= 1 || rides_row; }

        /// The bits of `neighbours` that mark a block placed by its parent, and one that its parent does
        /// not show, as a stretch the form that is folded away: no flow steps over either.
        static constexpr std::uint8_t kPlacedByParent = 0x80;
        static constexpr std::uint8_t kHiddenByParent = 0x40;
        bool placed_by_parent() const { return (neighbours & kPlacedByParent) != 0; }
        bool hidden_by_parent() const { return (neighbours & kHiddenByParent) != 0; }
    };

    /// Neighbouring blocks of one long flow whose hints are kept side by side, so that a layout steps
    /// over all of them reading nothing else. A change to any of their hints drops the run. A long document
    /// keeps one for every few dozen blocks, so its lists are vectors of one word, and the blocks of a run,
    /// which are mostly of a kind and size, share the forms of their hints rather than each keeping one.
    struct Run {
        /// What stepping over one of the blocks needs of its hint.
        struct Member {
            double advance = 0;
            float box_x = 0;
            float box_y = 0;
            float box_w = 0;
            float box_h = 0;

            /// Alike to the bit, so that a block is stepped over as it was measured.
            bool operator==(const Member& other) const;
        };
        /// A run holds no more forms than a byte numbers.
        static constexpr std::size_t kMostForms = 256;

        float width = 0;  ///< Of the column that they stood in.
        // Bits: the four bytes that share a word with `width` hold these and the two kinds of neighbour.
        bool plain_lines : 1 = false;
        /// Of estimates that only a layout asking for them makes (`LayoutRequest::estimate_holders`).
        bool settles_later : 1 = false;
        /// Every member holds blocks of its own, as each of many sections does, and `holders` lists none.
        bool all_hold : 1 = false;
        std::uint8_t first_neighbours =
            0;  ///< Of the first block and the last, which have neighbours outside.
        std::uint8_t last_neighbours = 0;
        RunIds ids;
        /// The forms of the blocks' hints, each once; or, for blocks never measured, one that all share:
        /// their spacing about their boxes, beside `estimated`.
        CompactVector<Member> forms;
        /// The form of each block, by its place; empty while all of them share the first.
        CompactVector<std::uint8_t> form_of;
        /// The estimated advance of each block, where none of them was measured, or one alone that all of
        /// them share, as blocks of a kind and length do; else empty.
        CompactVector<float> estimated;
        /// The members, by their place, that hold blocks of their own; none where all of them do.
        CompactVector<std::uint32_t> holders;
        /// The measurement behind the hint of each holder, beside `holders`; empty where the measurements
        /// of all the members follow one another by a like step, as those of blocks measured one after
        /// another do, which `shared` then tells.
        CompactVector<std::uint64_t> holder_measurements;

        /// What the members' hints share beside their forms, where their measurements follow one another by
        /// a like step. Where they share all of it (`stands`), the run can stand for them: the pages then
        /// keep no hint of the members, which are read from it. Kept apart, as a long document of paragraphs
        /// keeps many runs of estimates, which have none.
        struct Shared {
            std::uint64_t first_measurement = 0;
            std::uint64_t measurement_step = 0;
            /// Where what lies inside the members begins, of those at even places and of those at odd ones:
            /// in a run of two kinds that take turns, as paragraphs and their notes, each kind's own. Kept
            /// here rather than in each form, as the many runs of estimates of a long document have forms
            /// and none of these.
            std::array<float, 2> inner_y{};
            std::array<float, 2> placed_y{};
            std::uint8_t middle_neighbours = 0;  ///< Of the members between the first and the last.
            bool rides_row = false;
            bool stands = false;
        };
        CompactVector<Shared> shared;  ///< One, or none.

        /// Whether the run can stand for its members' hints.
        bool can_stand() const { return !shared.empty() && shared[0].stands; }
        /// The measurement behind the hint of the member at `place`, where the measurements follow; 0 for
        /// estimates.
        std::uint64_t measurement_at(std::size_t place) const
        {
            return shared.empty() ? 0
                                  : shared[0].first_measurement +
                                        shared[0].measurement_step * static_cast<std::uint64_t>(place);
        }
        /// How many of the members hold blocks of their own.
        std::size_t holder_count() const { return all_hold ? ids.size() : holders.size(); }
        /// The place of the holder numbered `holder` among them.
        std::uint32_t holder_place(std::size_t holder) const
        {
            return all_hold ? static_cast<std::uint32_t>(holder) : holders[holder];
        }
        /// Gives up the list of holders where every member is one, and else the room beyond them; once the
        /// run is made.
        void fit_holders();
        /// The measurement behind the hint of the holder numbered `holder` among them.
        std::uint64_t holder_measurement(std::size_t holder) const
        {
            return holder_measurements.empty() ? measurement_at(holder_place(holder))
                                               : holder_measurements[holder];
        }

        /// The hint of one of the blocks, as stepping over it needs it.
        const Member& member(std::size_t place) const { return forms[form_of.empty() ? 0 : form_of[place]]; }

        /// Adds the hint of the block at `place`, the next, sharing a form with the blocks before it where it
        /// can; false, with nothing added, where the run holds as many forms as it can.
        bool add_member(std::size_t place, const Member& member);

        /// The estimated advance of one of the blocks.
        float estimate(std::size_t member) const { return estimated[estimated.size() == 1 ? 0 : member]; }

        /// How far the blocks move y, all together: their advances added up from nothing, in order, so that
        /// where they end lies as far below where they begin wherever that is. Set once the run is made.
        double span = 0;
        /// Adds up `span` from the members' advances.
        void add_up_span();
    };

    /// What all hints depend on.
    struct Conditions {
        LayoutSettings settings;
        int body_size = 0;
        NodeId cut = kNoNode;
        bool list_columns = false;
        bool hide_chrome = false;
        bool chrome_in_panel = false;

        bool operator==(const Conditions&) const = default;
    };

    bool empty() const { return size_ == 0; }
    void clear();

    /// Forgets a block and those around it.
    void forget(const Document& doc, NodeId id);

    /// Forgets a block alone, as one whose row of pictures changed.
    void forget_block(NodeId id) { reset(id); }

    /// The rows that the runs of pictures of the view's flows were broken into.
    PictureRuns& picture_runs() { return picture_runs_; }
    ListSlots& list_slots() { return list_slots_; }

    /// How far a block moved y when it was last laid out; 0 when that is not known.
    double height(NodeId id) const;

    /// Forgets whatever a change since the last call has outdated, and makes room for every node.
    void refresh(const Document& doc, const Conditions& conditions);

    /// Keeps the hint of a node of the document last passed to `refresh`, in place of the one it had.
    void write(NodeId id, const Hint& hint);

    /// A number for a new measurement, never given before, also after the hints are replaced.
    static std::uint64_t next_measurement();

    /// The measurement behind a block's hint; 0 when there is none.
    std::uint64_t measurement(NodeId id) const
    {
        if (const Kept* kept = find(id))
            return kept->measurement;
        const std::optional<Hint> held = known(id);
        return held ? held->measurement : 0;
    }

    /// Where a run was last found to fit its flow: in which state of the document, and at which place of a
    /// flow how long. In that same state a run fits there again without a look at its blocks or theirs.
    struct Fit {
        Stamp document = 0;
        std::uint32_t begin = 0;  ///< No flow holds as many blocks.
        std::uint32_t flow_size = 0;

        bool operator==(const Fit&) const = default;
    };

    /// A run as this view keeps it, with where it last fitted, and the stamp of the boxes last recorded for
    /// it (`BoxRun::stamp`), by which a layout made in their room finds them; 0 for none.
    struct KeptRun {
        KeptRun() = default;
        explicit KeptRun(std::shared_ptr<const Run> kept, std::uint64_t boxes_kept = 0)
            : run(std::move(kept)), boxes(boxes_kept), span(run->span),
              blocks(static_cast<std::uint32_t>(run->ids.size()))
        {
        }

        std::shared_ptr<const Run> run;
        Fit fitted;
        std::uint64_t boxes = 0;
        /// Those of `run`, which never changes while it is kept, held beside the stamp: a part of thousands
        /// of runs that a line above moves is taken over from these alone, without a look at the runs'
        /// records, which lie scattered in the heap.
        double span = 0;
        std::uint32_t blocks = 0;
    };

    /// The run that begins with a block, if it is still whole; it lasts until a hint is written or dropped.
    const Run* run(NodeId first) const
    {
        const KeptRun* kept = runs_.find(first);
        return kept ? kept->run.get() : nullptr;
    }

    /// The run that begins with a block as it is kept, for noting where it fits; null where there is none.
    KeptRun* kept_run(NodeId first) { return runs_.find(first); }

    /// Where the blocks of a part that hold others lie among those that the layout which last stepped over
    /// the part noted stepped over (`LayoutResult::stepped_over`), from `first` up to `end`, and which
    /// layout that was (`LayoutResult::generation`).
    struct SteppedHolders {
        std::uint32_t first = 0;
        std::uint32_t end = 0;
        std::uint64_t layout = 0;
    };

    /// A part of a long flow whose blocks a layout last stepped over all in runs that it kept, and the boxes
    /// that it recorded for them. While none of those runs is dropped, a layout that comes to the same block
    /// of the same flow at the same place, between blocks as they were, in the room of those boxes, takes
    /// them all over at once, and with them, from the layout before, the notes of the blocks among them
    /// that hold others.
    struct SteppedPart {
        NodeId parent = kNoNode;
        Fit fitted;             ///< In which state of the document, from which block of a flow how long.
        std::uint32_t end = 0;  ///< The block after the last.
        NodeId first =
            kNoNode;  ///< Its first block, by which it is found where blocks before it came or went.
        /// The blocks of the flow as they were when it was kept, where the flow is all its parent's children
        /// (shared with the document's list while that stands): the part is found again among them after
        /// blocks were put in or taken out before it or after it.
        NodeIds flow;
        double top = 0;
        double bottom = 0;
        float x = 0;  ///< Of the column that they stood in.
        float width = 0;
        bool plain_lines = false;
        /// It holds runs of estimates that only a layout asking for them makes (`Run::settles_later`).
        bool settles_later = false;
        SteppedBoxes boxes;
        SteppedHolders holders;
        /// Where a part or run joined into it begins, in the terms of the layout that recorded its boxes: a
        /// block, the box and the record of the run it begins with, the first of its holders' notes and its
        /// top.
        struct Seam {
            std::uint32_t begin = 0;
            std::uint32_t box = 0;
            std::uint32_t run = 0;
            std::uint32_t holder = 0;
            double top = 0;
        };
        /// Its seams down the flow. A run dropped inside it leaves the stretches between seams on either side
        /// of that run as parts of their own: a letter in one place no longer has every run of a long part
        /// that another view joined about it stepped over again one by one.
        std::vector<Seam> seams;
    };

    /// The part kept of the flow of a block's children that begins with the child `first`, numbered `begin`
    /// now; null for none. One kept before children came or went above it begins with the same child at
    /// another number.
    SteppedPart* stepped_part(NodeId parent, std::size_t begin, NodeId first)
    {
        const auto found = std::ranges::find_if(stepped_, [&](const SteppedPart& part) {
            return part.parent == parent &&
                   (part.first == kNoNode ? part.fitted.begin == begin : part.first == first);
        });
        return found == stepped_.end() ? nullptr : &*found;
    }
    /// Keeps the parts of a flow in place of those before.
    void keep_stepped_parts(NodeId parent, std::span<const SteppedPart> parts);

    /// Keeps a copy of the hints of neighbouring blocks, which must all be known, as a run.
    void keep_run(const Document& doc, std::span<const NodeId> ids, double width, bool plain_lines);

    /// Keeps a run of neighbouring blocks that were never measured, with their estimates, and with no hint
    /// of their own, which they get once they are measured; a run that they are then kept in replaces it.
    void keep_estimated_run(Run run, std::uint64_t boxes)
    {
        const NodeId first = run.ids.front();
        drop_run(first);
        runs_.insert(first) = KeptRun(std::make_shared<const Run>(std::move(run)), boxes);
    }

    /// Forgets the run of estimates that begins with a block, where one is kept: its blocks were laid out
    /// since, and what they took is no longer its estimate.
    void forget_estimated_run(NodeId first)
    {
        if (const KeptRun* kept = runs_.find(first); kept && !kept->run->estimated.empty())
            drop_run(first);
    }

    /// What is known of a block, without making room for it; none for a node out of the hints' reach.
    std::optional<Hint> known(NodeId id) const;

    /// Drops the run that holds a copy of a block's hint, before the hint is written.
    void drop_run_of(const Hint& hint)
    {
        if (hint.run != kNoNode)
            drop_run(hint.run);
    }

    /// Whether the hints have been refreshed for this very state of the document, so that a change to
    /// any block has already cleared the hints of the blocks around it.
    bool follows(const Document& doc) const { return !empty() && doc.stamp() == document_stamp_; }

    /// Whether a node is as it was in an earlier state of the document: the one that the hints were
    /// refreshed for before the last refresh, which is the only state that this can tell of, after an
    /// edit that changed few nodes.
    bool unchanged_since(Stamp earlier, NodeId id) const
    {
        return earlier != 0 && earlier == refreshed_from_ &&
               std::ranges::find(changed_, id) == changed_.end();
    }

private:
    // Only the blocks that follow one another in a flow have hints, so the rows and cells of a long table,
    // or the items of a long list, are kept in pages that are never made; and a page holds the hints of its
    // nodes that have one alone, so that a run of small tables, whose rows and cells lie between the tables
    // in the order of their ids, keeps a hint for each table and none for the others. A run whose blocks
    // follow one another by id and share all but their forms, as a run of small tables or headings does,
    // stands for their hints: the pages keep none of them, only a mark of the run, until a hint of one of
    // them is written or the run is dropped, when they are the blocks' own again.
    static constexpr std::size_t kPageSize = 64;

    /// Where a block's box and what is inside it lie, which the blocks of a kind, that lie side by side,
    /// mostly share: a page keeps each such form once.
    struct Form {
        float box_x = 0;
        float box_y = 0;
        float box_w = 0;
        float inner_y = 0;
        float placed_y = 0;

        /// Alike to the bit, so that a hint reads back as it was written.
        bool operator==(const Form& other) const;
    };

    /// A hint as a page keeps it: what differs from block to block, and the number of its form.
    struct Kept {
        double advance = 0;
        std::uint64_t measurement = 0;
        float width = 0;
        float box_h = 0;
        NodeId run = kNoNode;
        std::uint8_t neighbours = 0;
        bool rides_row = false;
        std::uint8_t form = 0;
    };

    /// The nodes of a page whose hints a run stands for, and the run's first block.
    struct HeldBy {
        std::uint64_t mask = 0;
        NodeId first = kNoNode;
    };

    /// A long run of small blocks keeps thousands of pages that hold no hint, only the marks of the one or
    /// two runs that stand for their blocks: such a page's forms take a word, and one mark is held in place.
    struct Page {
        std::uint64_t mask = 0;   ///< A bit for each node of the page that has a hint.
        std::vector<Kept> hints;  ///< Theirs, in the order of their ids.
        /// Each once; no more than a byte numbers, which gathers those its hints still use when full.
        CompactVector<Form> forms;
        /// The runs that stand for the hints of nodes of the page that have none of their own here.
        CompactVector<HeldBy, 1> held;

        /// The number of a form among the page's, added where it is new.
        std::uint8_t form_of(const Form& form);
        Hint read(const Kept& kept) const;
    };

    /// The hint of a node, if it has one.
    const Kept* find(NodeId id) const
    {
        const std::size_t index = id - 1;
        if (index >= size_ || !pages_[index / kPageSize])
            return nullptr;
        const Page& page = *pages_[index / kPageSize];
        const std::uint64_t bit = std::uint64_t{1} << index % kPageSize;
        return page.mask & bit ? &page.hints[count_bits(page.mask & (bit - 1))] : nullptr;
    }
    /// The first block of the run that stands for a node's hint; 0 where none does.
    NodeId held_by(NodeId id) const;
    /// A node's hint as the run that stands for it keeps it.
    Hint read_held(NodeId id, NodeId first) const;
    /// Has the pages keep the hints of the blocks of a run that stands for them again, as their own; the
    /// run stays, and stands for them no longer.
    void release(NodeId first);
    /// Has a run stand for the hints of its blocks, if they share all that a run keeps, dropping their own.
    void stand(NodeId first);
    /// Gives back the room of a page's hints beyond what it holds, where that is much.
    static void fit_room(Page& page);
    /// Takes the mark of the run that stands for a node's hint off its page.
    void unmark(NodeId id);
    /// The hint of a node as its page keeps it, for writing, made empty where it had none, in `form` where
    /// given.
    Kept& kept_for_writing(NodeId id, std::optional<Form> form = std::nullopt);
    void reset(NodeId id);
    void resize(std::size_t size);
    /// Forgets what is kept of the nodes from `first_gone` on, which the document no longer holds.
    void forget_nodes_from(NodeId first_gone);
    /// Drops a run, and the stepped parts of flows that it lies in.
    void drop_run(NodeId first);
    void forget_parts_at(const KeptRun& kept);
    void forget_changed(const Document& doc, NodeId id);
    /// Forgets the hints of the items of the kept lists whose markers an edit may have given another width.
    void forget_items_of_changed_lists(const Document& doc);

    std::vector<CopyOnWrite<Page>> pages_;
    /// By their first block. A long document's ids rise with their places, so that a layout that steps over
    /// its runs in order reads these in order too.
    SparseArray<KeptRun> runs_;
    std::vector<SteppedPart> stepped_;  ///< Of the few long flows laid out last.
    std::size_t size_ = 0;              ///< The nodes that there is room for.
    SeenStamps seen_;
    PictureRuns picture_runs_;
    ListSlots list_slots_;
    /// The kept lists that an edit changed, as by an item added or removed, in the refresh under way.
    std::vector<NodeId> changed_lists_;
    Stamp document_stamp_ = 0;
    /// The state that the last refresh came from, and the nodes that changed since; 0 where it came from
    /// none, or too many changed to list.
    Stamp refreshed_from_ = 0;
    std::vector<NodeId> changed_;
    Conditions conditions_;
};

}  // namespace quorvel
