#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <ranges>
#include <span>
#include <utility>
#include <vector>

#include "document/node.h"
#include "layout/row_tops.h"

namespace quorvel {

/// A rectangle that belongs to a node.
struct LayoutBox {
    NodeId node = kNoNode;
    double x = 0;
    double y = 0;
    double w = 0;
    double h = 0;

    bool operator==(const LayoutBox&) const = default;
};

/// Where the boxes of a run lie across the page, where they all span the same: the rows of a table.
struct RunAcross {
    double x = 0;
    double w = 0;

    bool operator==(const RunAcross&) const = default;
};

/// The boxes numbered from `first` up to but not including `end`, which follow one another down the page
/// without overlapping: the rows of a table.
struct BoxRun {
    std::uint32_t first = 0;
    std::uint32_t end = 0;
    /// The same in two runs only where their boxes are of the same nodes at the same heights, as the rows of
    /// a table are that have not moved down the page since the last layout, though their width may have
    /// changed; 0 for a run that vouches for nothing.
    std::uint64_t stamp = 0;
    /// The same in two runs only where their boxes are of the same nodes at the same places from the run's
    /// top, wherever the run is placed: a run that an edit above moved keeps it under a new stamp. 0 for a
    /// run that vouches for nothing.
    std::uint64_t shape = 0;
    /// Whether all its boxes span the same, as the rows of a table do: they are read with `across`.
    bool spans = false;
    /// Of blocks stepped over, between which ids their nodes lie, as kept in a box, once the run is held;
    /// none where `least_node` is past `most_node`.
    std::uint32_t least_node = UINT32_MAX;
    std::uint32_t most_node = 0;
    /// Of the rows of a table, where they lie across the page; of blocks stepped over, the column that they
    /// were placed in.
    RunAcross across{};
    /// Of blocks stepped over, the y from which they were placed, which their boxes are kept from, so that a
    /// run moved down the page or up has this alone written anew; with `across` and the stamp, it tells a
    /// layout made in the room of these boxes that they lie where it would place them. Of rows whose tops
    /// the run reads from their running sum, where the sum begins.
    double top = 0;
};

/// A row of a long table that a view keeps where it stands, by its number in the table's list of rows, and
/// how far below the row's top the view's top is, which is less than nothing for a row in sight.
struct HeldRow {
    std::shared_ptr<const std::vector<NodeId>> rows;  ///< The table's list of rows; none holds no row.
    std::size_t row = 0;
    double below = 0;
};

/// The boxes and runs that a layout recorded for a part of a long flow whose blocks it all stepped over in
/// runs, by which a later layout written in their room takes them all over at once.
struct SteppedBoxes {
    std::uint32_t first = 0;  ///< The first of the boxes, and up to `end`.
    std::uint32_t end = 0;
    std::uint32_t first_run = 0;  ///< The number of the first of the runs, and how many there are.
    std::uint32_t runs = 0;
    std::uint64_t layout = 0;  ///< The layout that recorded them, as `LayoutBoxes::layout` names it.
};

/// What the boxes of a run of rows are and where they lie down the page, by their number, held apart from
/// the boxes and shared with what placed them: the rows of a long table, which an edit may move without
/// any of them written again.
struct RowSource {
    std::shared_ptr<const std::vector<NodeId>> nodes;
    std::shared_ptr<const RowTops> tops;  ///< From the run's `top`.
    /// The ids rise down the list, as those of a table read from a file do: a node is found among them by
    /// halving.
    bool ascending = false;
};

/// The block boxes of a layout, in order. The boxes of a run that spans (`BoxRun::spans`) take their x and
/// width from the run, so that a table that widens changes one record, not one for each row, and may take
/// the rest from the rows that they were placed from (`RowSource`), so that a row that grows moves the rows
/// below it without a record written for any. Those of a run of blocks stepped over, a run that does not
/// span, are kept from the run's top, so that an edit above that moves a long flow's runs, as a line more
/// in a message of a long thread moves all those below it, writes their tops and none of their boxes. So a
/// box is only ever read whole, through `operator[]` or an iterator, which give it with its run's.
class LayoutBoxes {
public:
    /// Walks the boxes in order, each read whole.
    class iterator {
    public:
        using iterator_concept = std::random_access_iterator_tag;
        using iterator_category = std::input_iterator_tag;
        using value_type = LayoutBox;
        using difference_type = std::ptrdiff_t;
        using reference = LayoutBox;

        /// Gives the box pointed at to `->`, which needs an address.
        struct Pointer {
            LayoutBox box;
            const LayoutBox* operator->() const { return &box; }
        };

        iterator() = default;
        iterator(const LayoutBoxes* boxes, std::size_t index)
            : boxes_(boxes), index_(index), spanning_(boxes->spanning_from(index)),
              run_(boxes->run_from(index))
        {
        }

        LayoutBox operator*() const { return boxes_->read(index_, spanning_, run_); }
        Pointer operator->() const { return {**this}; }
        LayoutBox operator[](difference_type n) const { return *(*this + n); }

        iterator& operator++()
        {
            ++index_;
            const std::vector<Spanning>& spanning = boxes_->spanning_;
            if (spanning_ < spanning.size() && index_ >= spanning[spanning_].run.end)
                ++spanning_;
            while (run_ < boxes_->run_count_ && index_ >= boxes_->runs_[run_].end)
                ++run_;
            return *this;
        }
        iterator operator++(int)
        {
            iterator before = *this;
            ++*this;
            return before;
        }
        iterator& operator--() { return *this -= 1; }
        iterator operator--(int)
        {
            iterator before = *this;
            --*this;
            return before;
        }
        iterator& operator+=(difference_type n)
        {
            index_ = static_cast<std::size_t>(static_cast<difference_type>(index_) + n);
            spanning_ = boxes_->spanning_from(index_);
            run_ = boxes_->run_from(index_);
            return *this;
        }
        iterator& operator-=(difference_type n) { return *this += -n; }
        friend iterator operator+(iterator at, difference_type n) { return at += n; }
        friend iterator operator+(difference_type n, iterator at) { return at += n; }
        friend iterator operator-(iterator at, difference_type n) { return at -= n; }
        friend difference_type operator-(const iterator& a, const iterator& b)
        {
            return static_cast<difference_type>(a.index_) - static_cast<difference_type>(b.index_);
        }
        friend bool operator==(const iterator& a, const iterator& b) { return a.index_ == b.index_; }
        friend auto operator<=>(const iterator& a, const iterator& b) { return a.index_ <=> b.index_; }

        /// Its number in the boxes.
        std::size_t index() const { return index_; }

    private:
        friend class LayoutBoxes;
        /// Where `spanning` and `run` are the first spanning run and the first run that end after the box.
        iterator(const LayoutBoxes* boxes, std::size_t index, std::size_t spanning, std::size_t run)
            : boxes_(boxes), index_(index), spanning_(spanning), run_(run)
        {
        }

        const LayoutBoxes* boxes_ = nullptr;
        std::size_t index_ = 0;
        std::size_t spanning_ = 0;  ///< The first spanning run that ends after it.
        std::size_t run_ = 0;       ///< The first run that ends after it.
    };
    using const_iterator = iterator;
    using value_type = LayoutBox;

    /// A box as it is kept, its node's id in 32 bits: no document holds as many nodes, and a long one keeps
    /// a box for every block; in a run of blocks stepped over, its y is from the run's top. Its y is a
    /// double, for a float holds no more than about sixteen million rows exactly, and a long document reaches
    /// past that; across the page, and in the height of any block but one that holds a long run of others, a
    /// box stays well within what a float holds.
    struct Kept {
        std::uint32_t node = 0;
        float x = 0;
        double y = 0;
        float w = 0;
        float h = 0;

        Kept() = default;
        Kept(const LayoutBox& box)
            : node(static_cast<std::uint32_t>(box.node)), x(static_cast<float>(box.x)), y(box.y),
              w(static_cast<float>(box.w)), h(static_cast<float>(box.h))
        {
        }
        LayoutBox box() const { return {node, x, y, w, h}; }
    };

    /// The room a flow makes beyond a box for each of its blocks, for some of the blocks inside those in the
    /// band.
    static constexpr std::size_t kRoomForInnerBoxes = 4096;

    LayoutBoxes() = default;
    LayoutBoxes(std::initializer_list<LayoutBox> boxes)
        : stored_(boxes.begin(), boxes.end()), size_(stored_.size()), written_(size_)
    {
        reach_again_from(0);
    }
    LayoutBoxes(const LayoutBoxes&) = default;
    LayoutBoxes& operator=(const LayoutBoxes&) = default;
    LayoutBoxes(LayoutBoxes&& other) noexcept { *this = std::move(other); }
    LayoutBoxes& operator=(LayoutBoxes&& other) noexcept;

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    LayoutBox operator[](std::size_t index) const
    {
        return read(index, spanning_from(index), run_from(index));
    }
    /// The node of the box numbered `index`, which is its own in a run too.
    NodeId node(std::size_t index) const
    {
        const std::size_t spanning = spanning_from(index);
        if (spanning < spanning_.size() && spanning_[spanning].run.first <= index &&
            spanning_[spanning].rows.nodes)
            return (*spanning_[spanning].rows.nodes)[index - spanning_[spanning].run.first];
        return stored_[index].node;
    }
    /// The first box of `node`, as a walk over the boxes read whole finds it, or `end()`; the boxes of a run
    /// whose rows name their nodes are looked for among those names alone.
    iterator find(NodeId node) const;
    /// The number of the last box of `node` from the box numbered `first` on, as a walk back from the last
    /// box finds it, or `size()`; the stretches whose ids cannot hold the node are passed over unread, as
    /// those of the thousands of items that a list records before it finds it records no box of its own.
    std::size_t find_last(NodeId node, std::size_t first) const;
    /// `find` for each of many nodes, in one walk over the stretches of boxes that may hold them.
    std::vector<iterator> find_each(std::span<const NodeId> nodes) const;
    /// `find_each`, where `hints` holds for each node a box number at which it may lie, as where it was found
    /// in the layout before. A hint is taken where the box there is of its node and is its first: no stretch
    /// of boxes before its own may hold the node, and none of the boxes before it in its stretch is of it.
    /// The other nodes are looked for as `find_each` looks.
    std::vector<iterator> find_each(std::span<const NodeId> nodes, std::span<const std::size_t> hints) const;
    LayoutBox front() const { return (*this)[0]; }
    LayoutBox back() const { return (*this)[size() - 1]; }
    iterator begin() const { return {this, 0}; }
    iterator end() const { return {this, size()}; }

    /// In order, each after the boxes before it.
    std::span<const BoxRun> runs() const { return std::span(runs_).first(run_count_); }
    /// Those of `runs()` that span, in order: a long flow's runs are mostly of blocks stepped over, which do
    /// not, and a look for a table's rows reads these alone.
    auto spanning_runs() const { return spanning_ | std::views::transform(&Spanning::run); }

    /// The boxes numbered from `first` up to `end`, or up to the first of them in a run: those that are kept
    /// whole, read where they are, as a walk over the boxes outside the runs may.
    std::span<const Kept> whole(std::size_t first, std::size_t end) const
    {
        if (const std::size_t run = run_from(first); run < run_count_)
            end = std::min(end, std::max<std::size_t>(first, runs_[run].first));
        return std::span(stored_).subspan(first, std::min(end, size_) - first);
    }

    std::size_t capacity() const { return stored_.capacity(); }
    void reserve(std::size_t count)
    {
        stored_.reserve(count);
        reach_.reserve(count / kStretch + 1);
    }
    /// Gives back the room beyond that for `count` boxes, keeping every box held, those of the layout before
    /// too, that a layout written here may take over.
    void give_back_room_beyond(std::size_t count)
    {
        count = std::max(count, stored_.size());
        if (stored_.capacity() <= count)
            return;
        std::vector<Kept> kept;
        kept.reserve(count);
        kept.assign(stored_.begin(), stored_.end());
        stored_.swap(kept);
    }
    /// Leaves no boxes and no runs, and the room that they took.
    void clear()
    {
        begin_again();
        settle();
    }
    /// Leaves no boxes and no runs, but keeps those there were where they lie until `settle`, so that a
    /// layout written in their room may take over a run of blocks stepped over that it places at the same
    /// number, from the same place, as they did (`take_over_run`).
    void begin_again();
    /// Lets go of what `begin_again` kept and was not taken over.
    void settle()
    {
        stored_.resize(size_);
        runs_.resize(run_count_);
        next_earlier_ = 0;
        runs_written_ = run_count_;
        earlier_runs_written_over_ = {};
        earlier_reach_ = {};
        earlier_spanning_ = {};
        earlier_layout_ = 0;
    }
    /// A number for the layout written in these boxes, which no other layout's boxes share but a copy's.
    std::uint64_t layout() const { return layout_; }
    /// Boxes as they stood at one time: the number of their layout and how often they had been written.
    struct Standing {
        std::uint64_t layout = 0;
        std::uint64_t writes = 0;

        bool operator==(const Standing&) const = default;
    };
    /// These boxes as they stand now, which a later layout written in their room names as its earlier.
    Standing standing() const { return {layout_, writes_}; }
    /// The boxes whose room this layout was written in, as they stood when it began; none where it began
    /// in no room of another.
    Standing written_after() const { return written_after_; }
    /// Whether the box numbered `index` is one that this layout took over from the one it was written
    /// after (`written_after`) at the same number, read as it read there: what was found of that box there
    /// holds of it here.
    bool unmoved(std::size_t index) const
    {
        const auto after =
            std::ranges::upper_bound(unmoved_, static_cast<std::uint32_t>(index), {}, &Unmoved::first);
        return after != unmoved_.begin() && index < std::prev(after)->end;
    }
    /// Boxes numbered from `first` up to `end` taken over as they read in the layout written here before.
    struct Unmoved {
        std::uint32_t first = 0;
        std::uint32_t end = 0;
    };
    /// All of those, in order, each after the one before, for a look at many boxes in their order.
    std::span<const Unmoved> unmoved_stretches() const { return unmoved_; }
    /// Takes over, as the next boxes, those of `part` kept since `begin_again`, if the layout written here
    /// before recorded them and they begin where these boxes now end, or would but for fewer or more boxes
    /// coming before them now; answers whether it did, and then names them as they are now held. Where more
    /// come before them, `written_over` holds the first of them, those that this layout has written over
    /// (as many as `written_over(part)` counts), as stepping over their runs writes them, each from its
    /// run's top.
    bool take_over_stepped(SteppedBoxes& part, std::span<const LayoutBox> written_over = {});
    /// Where more runs now come before those of `part` kept since `begin_again` than came before them when it
    /// was kept, as where blocks that the layout before laid out whole above the part are now stepped over in
    /// runs, moves the records of its runs to follow these runs, so that `take_over_stepped` may take them
    /// over; the records that this layout has written over are read from where it kept them
    /// (`earlier_runs_written_over_`). Answers whether its runs now follow these, as they do where no more
    /// runs come before them; not where one of their records is no longer held.
    bool bring_stepped_runs(SteppedBoxes& part);
    /// The runs of `part` kept since `begin_again`, in order, where `take_over_stepped` would take them over;
    /// none where it would not.
    std::span<const BoxRun> stepped_runs(const SteppedBoxes& part) const
    {
        if (!may_take_over_stepped(part) && !may_meet_stepped(part))
            return {};
        return std::span(runs_).subspan(part.first_run, part.runs);
    }
    /// How many of the first boxes of `part` this layout has written over, where it may be taken over but
    /// for more boxes coming before it now than when it was kept, as where a line taken away above pulls the
    /// block below the band's foot into it and that block is laid out in several boxes rather than stepped
    /// over in one; 0 where none.
    std::size_t written_over(const SteppedBoxes& part) const
    {
        return part.first < size_ && may_meet_stepped(part) ? size_ - part.first : 0;
    }
    /// Takes over, as `take_over_stepped` does, the boxes of `part`, which an edit above moved down the page
    /// or up: `moved` gives each of its runs, by its number in the part, the place it is now placed from and
    /// the stamp it is held under, as its boxes no longer lie where the earlier stamp said; they are kept
    /// from that place, and none is written. `written_over` is as `take_over_stepped` takes it. Answers
    /// whether it did.
    template <typename Moved>
    bool take_over_moved_stepped(SteppedBoxes& part, Moved moved,
                                 std::span<const LayoutBox> written_over = {})
    {
        ++writes_;
        const bool met = !may_take_over_stepped(part);
        if (met && !meet_stepped(part, written_over))
            return false;
        const auto taken = std::span(runs_).subspan(part.first_run, part.runs);
        for (std::size_t number = 0; number < taken.size(); ++number) {
            const auto [top, stamp] = moved(number);
            taken[number].top = top;
            taken[number].stamp = stamp;
        }
        // The boxes follow one another down the page, as where they were placed before.
        reach_over_rows(part.first, part.end, taken);
        hold_stepped(part, taken, met ? PartIds::by_runs : PartIds::as_earlier);
        return true;
    }
    /// Takes over, as the next boxes, those of the run kept since `begin_again` that is `run` in all but its
    /// `spans`, if it begins where these boxes now end and none of it has been written over; answers whether
    /// it did. A stamp names the boxes of one run placed from one place, so the boxes are those `run` names.
    bool take_over_run(const BoxRun& run);
    /// Takes over, as `take_over_run` does, the boxes of a run kept that is `run` in all but the place it was
    /// placed from, as an edit above moves a run down the page or up: its boxes, kept from its top, are
    /// placed from `run.top` without one of them written, and the run is held under `stamp`, as its boxes no
    /// longer lie where the earlier stamp said. Answers whether it did.
    bool take_over_moved_run(const BoxRun& run, std::uint64_t stamp)
    {
        ++writes_;
        BoxRun kept = run;
        if (!earlier_run_alike(kept))
            return false;
        kept.top = run.top;
        kept.stamp = stamp;
        take_over_earlier(kept);
        return true;
    }

    /// The y of a box of a run of blocks stepped over from the run's top, as it is kept.
    double from_run_top(std::size_t index) const { return stored_[index].y; }

    void push_back(const LayoutBox& box)
    {
        ++writes_;
        if (size_ < stored_.size())
            stored_[size_] = box;
        else
            stored_.push_back(box);
        widen_reach(size_, stored_[size_]);
        written_ = std::max(written_, ++size_);
    }
    /// Adds boxes after these, in their order.
    void append(std::span<const LayoutBox> boxes)
    {
        for (const LayoutBox& box : boxes)
            push_back(box);
    }
    /// Adds the boxes of a run of blocks stepped over after these, in their order, each y from `top`, the
    /// top of the run (`add_run`) that they are to make once all of them are added.
    void append_from_top(std::span<const LayoutBox> boxes, double top)
    {
        ++writes_;
        for (const LayoutBox& box : boxes) {
            if (size_ < stored_.size())
                stored_[size_] = box;
            else
                stored_.push_back(box);
            const Kept& kept = stored_[size_];
            widen_reach(size_, top + kept.y, top + kept.y + kept.h);
            reach_[size_ / kStretch].widen_nodes(kept.node, kept.node);
            written_ = std::max(written_, ++size_);
        }
    }
    /// Adds boxes after these, in their order, each moved down by `dy`: what `push_back` of each moved box
    /// would leave, each stretch measured once.
    void append_moved(std::span<const LayoutBox> boxes, double dy)
    {
        ++writes_;
        const std::size_t end = size_ + boxes.size();
        if (stored_.size() < end)
            stored_.resize(end);
        const LayoutBox* from = boxes.data() - size_;
        for (std::size_t first = size_; first < end;) {
            const std::size_t stretch_end = std::min(end, (first / kStretch + 1) * kStretch);
            stored_[first] = from[first];
            stored_[first].y += dy;
            widen_reach(first, stored_[first]);
            // The stretch is widened in a copy of its own, which the boxes written meanwhile cannot alias.
            Reach reach = reach_[first / kStretch];
            for (std::size_t index = first + 1; index < stretch_end; ++index) {
                Kept& box = stored_[index] = from[index];
                box.y += dy;
                reach.top = std::min(reach.top, box.y);
                reach.bottom = std::max(reach.bottom, box.y + box.h);
                reach.widen_nodes(box.node, box.node);
            }
            reach_[first / kStretch] = reach;
            first = stretch_end;
        }
        size_ = end;
        written_ = std::max(written_, size_);
    }
    /// Takes over, as the next boxes, the `count` boxes kept since `begin_again` from the number at which
    /// these now end, where the layout written here before is `layout` and held them there outside every run,
    /// as they are to stand: those of a part placed where it stood, written as before. None of them is
    /// written, and each stretch that they fall in reaches at least as far as it did there. Where `dy` is not
    /// 0, they are those of a part that an edit above moved down the page by `dy`, or up: each is moved where
    /// it lies, and the reach of its stretch with it. Answers whether it did.
    bool take_over_in_place(std::uint64_t layout, std::size_t count, double dy = 0);
    /// Writes the box numbered `index` anew; in a spanning run, its x and width are the run's still.
    void set(std::size_t index, const LayoutBox& box)
    {
        moved_from(index);
        stored_[index] = box;
        widen_reach(index, stored_[index]);
    }
    /// Writes anew the `count` boxes numbered from `first` on as `box_of` gives them, by their number from
    /// `first`: boxes that follow those before them and one another down the page without overlapping, as a
    /// table's rows do, so that the first and the last of each stretch tell how far they reach.
    template <typename BoxOf>
    void set_rows(std::size_t first, std::size_t count, BoxOf box_of)
    {
        moved_from(first);
        for (std::size_t row = 0; row < count; ++row)
            stored_[first + row] = box_of(row);
        reach_over_rows(first, first + count);
        for (std::size_t row = 0; row < count; ++row)
            widen_nodes_by(first + row);
    }
    /// Leaves the first `count` boxes, and the runs among them; what is left of a run of blocks stepped over
    /// cut short is kept where it lies, outside any run.
    void truncate(std::size_t count);
    /// Makes the boxes from `run.first` up to `run.end`, all of them there already, a run. The boxes of a
    /// run that spans and is given `rows` are what those say, whatever was written for them; those of a run
    /// that does not are kept from its top, as `append_from_top` adds them, and it notes between which ids
    /// their nodes lie where it does not say.
    void add_run(const BoxRun& run, RowSource rows = {});
    /// Where the boxes end, to move those that follow it later (`move_from`).
    struct Mark {
        std::size_t boxes = 0;
        std::size_t stretches = 0;
        double top = 0;  ///< The reach of the stretch that the next box falls in, if it has begun.
        double bottom = 0;
        std::uint32_t least_node = UINT32_MAX;
        std::uint32_t most_node = 0;
    };
    Mark mark() const;
    /// Moves the boxes added since `mark`, and the runs among them, down the page to where `moved` takes each
    /// y: a part of a flow laid out from a top of its own, set where it stands. The boxes of a run of blocks
    /// stepped over are moved as they read, and kept where they then lie, outside any run, as `moved` need
    /// not move every y alike.
    template <typename Moved>
    void move_from(const Mark& mark, Moved moved)
    {
        moved_from(mark.boxes);
        keep_whole_from(mark.boxes);
        // The runs and those that span are in the order of their boxes.
        for (std::size_t run = run_count_; run > 0 && runs_[run - 1].first >= mark.boxes; --run)
            runs_[run - 1].top = moved(runs_[run - 1].top);
        for (std::size_t each = spanning_.size(); each > 0 && spanning_[each - 1].run.first >= mark.boxes;
             --each)
            spanning_[each - 1].run.top = moved(spanning_[each - 1].run.top);
        // Each box is measured as it moves, one stretch at a time, in the order in which they were added.
        reach_back_to(mark);
        for (std::size_t first = mark.boxes; first < size_;) {
            const std::size_t end = std::min(size_, (first / kStretch + 1) * kStretch);
            stored_[first].y = moved(stored_[first].y);
            widen_reach(first, stored_[first]);
            // The stretch is widened in a copy of its own, which the boxes written meanwhile cannot alias.
            Reach reach = reach_[first / kStretch];
            for (Kept& box : std::span(stored_).subspan(first + 1, end - first - 1)) {
                box.y = moved(box.y);
                reach.top = std::min(reach.top, box.y);
                reach.bottom = std::max(reach.bottom, box.y + box.h);
                reach.widen_nodes(box.node, box.node);
            }
            reach_[first / kStretch] = reach;
            first = end;
        }
        reach_over_spanning_rows_from(mark.boxes);
    }

    /// Takes over from `earlier` the boxes of its `run`, to follow these: the first `kept` of them as they
    /// were there, and room for the rest, each of which must then be written, by `set` or `set_rows`.
    /// `earlier` is left empty.
    void take_over(LayoutBoxes&& earlier, const BoxRun& run, std::size_t kept);
    /// Takes over from `earlier` the room of the boxes of its run `was`, of as many rows, for the run `now`
    /// that follows these boxes and is what `rows` say: none of them is written. `earlier` is left empty.
    void take_over_rows(LayoutBoxes&& earlier, const BoxRun& was, const BoxRun& now, RowSource rows);

    /// The first box numbered from `from` up to `end` that lies in a stretch of boxes where one may reach
    /// into the rows from `top` down to `bottom`; `end` where none does. Those it passes over reach none of
    /// them.
    std::size_t next_that_may_reach(std::size_t from, std::size_t end, double top, double bottom) const
    {
        for (; from < end; from = end_of_stretch(from)) {
            const Reach& reach = reach_[from / kStretch];
            if (reach.top <= bottom && top <= reach.bottom)
                return from;
        }
        return end;
    }
    /// Gives `visit` each box, read whole, of the stretches where one may reach into the rows from `top`
    /// down to `bottom`: every box that does, and some that do not, so that a look at what is in sight
    /// reads what is near it rather than every box.
    template <typename Visit>
    void visit_near(double top, double bottom, Visit visit) const
    {
        for (std::size_t index = next_that_may_reach(0, size_, top, bottom); index < size_;
             index = next_that_may_reach(index, size_, top, bottom))
            for (iterator at(this, index), end(this, end_of_stretch(index)); at != end; ++at, ++index)
                visit(*at);
    }
    /// The end of the stretch of boxes that holds the box numbered `index`.
    std::size_t end_of_stretch(std::size_t index) const
    {
        return std::min(size_, (index / kStretch + 1) * kStretch);
    }

    /// The row of a run of table rows, read from their running sum, whose box holds the height `y`, with how
    /// far the height `top` is below its top; none where no such run reaches `y`.
    HeldRow row_at(double y, double top) const;
    HeldRow row_at(double y) const { return row_at(y, y); }

    /// The same boxes, each read whole, whatever runs hold them.
    bool operator==(const LayoutBoxes& other) const { return std::ranges::equal(*this, other); }

private:
    /// A run whose boxes span the same, and where they lie down the page when they are not read as written.
    struct Spanning {
        BoxRun run;
        RowSource rows;
    };

    /// The first box of each of `nodes`, or `size_`, as `find_each` finds them.
    std::vector<std::size_t> first_boxes(std::span<const NodeId> nodes) const;
    /// An iterator at each of the box numbers `indexes`, `end()` for any past the last: the runs that hold
    /// them are found onward from one to the next, in the order of their numbers.
    std::vector<iterator> iterators_at(std::span<const std::size_t> indexes) const;
    /// The first spanning run that ends after the box numbered `index`.
    std::size_t spanning_from(std::size_t index) const
    {
        if (spanning_.empty())
            return 0;
        const auto after = std::ranges::upper_bound(spanning_, static_cast<std::uint32_t>(index), {},
                                                    [](const Spanning& each) { return each.run.end; });
        return static_cast<std::size_t>(after - spanning_.begin());
    }
    /// The first run that ends after the box numbered `index`, or `run_count_`; most often asked for a box
    /// past the last run, as a layout reads back the boxes it has just written.
    std::size_t run_from(std::size_t index) const
    {
        if (run_count_ == 0 || index >= runs_[run_count_ - 1].end)
            return run_count_;
        const auto runs = std::span(runs_).first(run_count_);
        return static_cast<std::size_t>(
            std::ranges::upper_bound(runs, static_cast<std::uint32_t>(index), {}, &BoxRun::end) -
            runs.begin());
    }
    /// The box numbered `index`, where `spanning` is the first spanning run and `run` the first run that end
    /// after it.
    LayoutBox read(std::size_t index, std::size_t spanning, std::size_t run) const
    {
        LayoutBox box = read(index, spanning);
        if (run < run_count_ && runs_[run].first <= index && !runs_[run].spans)
            box.y = runs_[run].top + box.y;
        return box;
    }
    /// The same, as it is kept but for a spanning run's.
    LayoutBox read(std::size_t index, std::size_t spanning) const
    {
        LayoutBox box = stored_[index].box();
        if (spanning < spanning_.size() && spanning_[spanning].run.first <= index) {
            const Spanning& run = spanning_[spanning];
            box.x = run.run.across.x;
            box.w = run.run.across.w;
            if (const RowSource& rows = run.rows; rows.nodes) {
                const std::size_t row = index - run.run.first;
                box.node = (*rows.nodes)[row];
                box.y = run.run.top + (*rows.tops)[row];
                box.h = run.run.top + (*rows.tops)[row + 1] - box.y;
            }
        }
        return box;
    }

    /// How far up and down the page the boxes of a stretch of `kStretch` reach, and between which ids their
    /// nodes lie, as they are kept: at least as far as they do, as a box written anew widens its stretch's
    /// reach and never narrows it. The ids tell `find` which stretches it need not read; those of the rows
    /// of a run that names them (`RowSource`) are read from the run, not from here.
    struct Reach {
        double top = 0;
        double bottom = 0;
        std::uint32_t least_node = UINT32_MAX;
        std::uint32_t most_node = 0;
        /// Of a whole stretch, whether the ids of its boxes, as kept, never fall from one box to the next: 1
        /// where they do not, -1 where they do, 0 where that is yet to be read. `find_each` reads it once
        /// for a stretch whose boxes it is given hints in; a box written anew there leaves it to be read
        /// again, and the boxes of a whole stretch taken over as the layout before left them keep it.
        mutable std::int8_t rises = 0;

        bool may_hold(std::uint32_t node) const { return least_node <= node && node <= most_node; }
        void widen_nodes(std::uint32_t least, std::uint32_t most)
        {
            least_node = std::min(least_node, least);
            most_node = std::max(most_node, most);
            rises = 0;
        }
        void widen_nodes(const Reach& other) { widen_nodes(other.least_node, other.most_node); }
    };
    static constexpr std::size_t kStretch = 256;

    void widen_reach(std::size_t index, const Kept& box)
    {
        widen_reach(index, box.y, box.y + box.h);
        reach_[index / kStretch].widen_nodes(box.node, box.node);
    }
    /// Widens the ids of the stretch of the box numbered `index` by its node, as it is kept.
    void widen_nodes_by(std::size_t index)
    {
        reach_[index / kStretch].widen_nodes(stored_[index].node, stored_[index].node);
    }
    /// Widens the stretches of the boxes from `first` up to `end`, which are as the layout before left them
    /// but moved down the page by `dy`, to reach as far as those stretches did there, moved as much, and by
    /// the ids they held there.
    void reach_as_earlier(std::size_t first, std::size_t end, double dy);
    /// Widens the ids of the stretches of the boxes from `first` up to `end`, which are as the layout before
    /// left them, by what those stretches held there.
    void widen_nodes_as_earlier(std::size_t first, std::size_t end);
    /// Widens the ids of the stretches of the boxes from `first` up to `end` by those boxes, as they are
    /// kept.
    void widen_nodes_over(std::size_t first, std::size_t end);
    /// Whether the ids of the boxes of the whole stretch numbered `stretch` never fall, read once for it.
    bool rises_through(std::size_t stretch) const;
    void widen_reach(std::size_t index, double top, double bottom)
    {
        const std::size_t stretch = index / kStretch;
        if (stretch >= reach_.size()) {
            // A stretch passed over, whose boxes taken over are yet to be written, widens as they are.
            reach_.resize(stretch, {top, top});
            reach_.push_back({top, bottom});
            return;
        }
        Reach& reach = reach_[stretch];
        reach.top = std::min(reach.top, top);
        reach.bottom = std::max(reach.bottom, bottom);
    }
    /// Takes over the room of `earlier`'s boxes of its `run` for as many to follow these, the first `kept`
    /// of them as they are there.
    void take_room(LayoutBoxes&& earlier, const BoxRun& run, std::size_t kept);
    /// Measures anew the reach of the stretch that holds the box numbered `first` and of all after it.
    void reach_again_from(std::size_t first);
    /// Leaves the reach as it was at `mark`, before the boxes added since were measured.
    void reach_back_to(const Mark& mark);
    /// Widens the reach by the rows of the runs that span from the box numbered `first` on.
    void reach_over_spanning_rows_from(std::size_t first);
    /// Widens the reach of the stretches of a run's rows, read from their running sum.
    void widen_reach_by_rows(const BoxRun& run, const RowTops& tops);
    /// Widens the reach of the stretches by the boxes from `first` up to `end`, read whole, which follow the
    /// boxes before them and one another down the page without overlapping, as a table's rows do; those
    /// of the runs of blocks stepped over among `runs`, in order, from their tops.
    void reach_over_rows(std::size_t first, std::size_t end, std::span<const BoxRun> runs);
    void reach_over_rows(std::size_t first, std::size_t end) { reach_over_rows(first, end, runs()); }
    /// Writes the boxes of the runs of blocks stepped over from the box numbered `first` on as they read,
    /// and lets go of those runs.
    void keep_whole_from(std::size_t first);
    /// Whether the boxes and runs of `part`, kept since `begin_again`, may be taken over as the next.
    bool may_take_over_stepped(const SteppedBoxes& part) const;
    /// Whether the boxes and runs of `part` may be taken over as the next but for fewer or more boxes coming
    /// before them now than when they were kept: fewer where a block at the band's foot that a line more
    /// pushed out of it is stepped over in one box rather than laid out in several, more where a line taken
    /// away pulls one in. Where more, some of the part's boxes are left that these have not written over.
    bool may_meet_stepped(const SteppedBoxes& part) const;
    /// Moves the boxes of such a part to follow these, and its runs with them, so that it begins where these
    /// end: down over those of blocks this layout has passed, or up past those it has written over theirs,
    /// which are then `written_over`. Its stretches then no longer match those of the layout before. Answers
    /// whether it did.
    bool meet_stepped(SteppedBoxes& part, std::span<const LayoutBox> written_over);
    /// How the ids of the stretches of a part taken over are widened as it is held.
    enum class PartIds {
        widened,     ///< They are already.
        as_earlier,  ///< By those the layout before held there, where the boxes lay as they do now.
        by_runs,     ///< By those of each run that reaches into them, where the boxes moved.
    };
    /// Holds the runs `taken` of `part`, whose boxes are written and whose reach is widened, as the next,
    /// the ids of its stretches widened as `ids` says.
    void hold_stepped(SteppedBoxes& part, std::span<const BoxRun> taken, PartIds ids);
    /// Lists among those that span the runs `taken` of `part` that span, each with the rows that the layout
    /// before read it from, so that every run held that spans is listed, as it is read through the list.
    void list_spanning_as_earlier(const SteppedBoxes& part, std::span<const BoxRun> taken);
    /// Finds the run kept since `begin_again` that is `run` in all but its `spans` and `top`, if it begins
    /// where these boxes now end and none of it has been written over, and gives it in `run`.
    bool earlier_run_alike(BoxRun& run);
    /// Takes over the boxes of a run so found, as it is given, as the next.
    void take_over_earlier(const BoxRun& run);
    /// Notes the boxes from `first` up to `end`, the last ones, as taken over where they were and as they
    /// were (`unmoved`).
    void hold_unmoved(std::size_t first, std::size_t end);
    /// Notes the boxes from the one numbered `first` on as written again, no longer as they were (`unmoved`).
    void moved_from(std::size_t first)
    {
        ++writes_;
        while (!unmoved_.empty() && unmoved_.back().end > first) {
            if (unmoved_.back().first >= first) {
                unmoved_.pop_back();
                continue;
            }
            unmoved_.back().end = static_cast<std::uint32_t>(first);
            break;
        }
    }
    /// Writes the record of the run numbered `index`, `run_count_` at most, keeping the one that the layout
    /// before held there, if this layout has not yet written over it.
    void write_run(std::size_t index, const BoxRun& run);

    /// The boxes, and past the first `size_`, while a layout is written in their room, those of the one
    /// before, which may be taken over where `written_` has not reached.
    std::vector<Kept> stored_;
    std::size_t size_ = 0;
    std::size_t written_ = 0;  ///< How far the boxes have been written since `begin_again`.
    /// The runs, and past the first `run_count_`, while a layout is written in their room, those of the one
    /// before, from `next_earlier_` on: a layout that places what it did before holds as many runs before
    /// each as it did, so that each is read where it lies before a run is written over it.
    std::vector<BoxRun> runs_;
    std::size_t run_count_ = 0;
    std::size_t next_earlier_ = 0;
    /// How far the runs have been written since `begin_again`: from there on, those of the layout before lie
    /// where it held them.
    std::size_t runs_written_ = 0;
    /// The records of the layout before that this layout wrote its runs over, each by the number it had
    /// there, in order, so that a part kept after them may still be met (`bring_stepped_runs`).
    std::vector<std::pair<std::uint32_t, BoxRun>> earlier_runs_written_over_;
    /// Those of the runs held that span, every one of them, in order.
    std::vector<Spanning> spanning_;
    /// While a layout is written in the room of another, those that one listed, for the parts taken over.
    std::vector<Spanning> earlier_spanning_;
    std::vector<Reach> reach_;  ///< Of each stretch of the boxes, in order.
    /// While a layout is written in the room of another, that one's reach and number.
    std::vector<Reach> earlier_reach_;
    std::uint64_t earlier_layout_ = 0;
    std::uint64_t layout_ = new_layout();
    /// How often the boxes have been written, in any way: boxes of one number written again are told apart.
    std::uint64_t writes_ = 0;
    /// The boxes taken over unmoved (`unmoved`), and what this layout was written after.
    std::vector<Unmoved> unmoved_;
    Standing written_after_;

    static std::uint64_t new_layout();
};

}  // namespace quorvel
