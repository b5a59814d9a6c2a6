#include <algorithm>
#include <array>
#include <span>
#include <utility>

#include "layout/layout_boxes.h"

// The look-ups of a view's boxes by their nodes: the one box of a node, the boxes of many at once, and the
// iterators at given places, each reading as few of the stretches as their reaches allow.

namespace quorvel {
namespace {

/// Up to this many nodes wanted in one stretch of boxes are each compared with every box read, all of them at
/// once.
constexpr std::size_t kFewWanted = 4;

/// The first of `items` from `from` on of which `past` holds, where it holds of every one after the first
/// it holds of: the first few read in turn, then in steps that double, so that one at or just past `from` is
/// found in a few reads.
template <typename Item, typename Past>
std::size_t first_past_onward(std::span<const Item> items, std::size_t from, Past past)
{
    constexpr std::size_t kNear = 4;
    for (const std::size_t near = std::min(items.size(), from + kNear); from < near; ++from)
        if (past(items[from]))
            return from;
    if (from >= items.size())
        return from;
    if (past(items[from]))
        return from;
    for (std::size_t step = 1;; step *= 2) {
        // The one at `from` is not past: the first that is lies after it, at `probe` or before.
        const std::size_t probe = std::min(items.size(), from + step);
        if (probe < items.size() && !past(items[probe])) {
            from = probe;
            continue;
        }
        return static_cast<std::size_t>(
            std::partition_point(items.begin() + static_cast<std::ptrdiff_t>(from + 1),
                                 items.begin() + static_cast<std::ptrdiff_t>(probe),
                                 [&](const Item& item) { return !past(item); }) -
            items.begin());
    }
}

/// The first of the sorted `ids` that is not below `value`. Where all those before `hint` are below it, it is
/// looked for onward from `hint`; else among those before `hint`.
std::size_t bound_onward(std::span<const std::uint32_t> ids, std::uint64_t value, std::size_t hint)
{
    const auto begin = ids.begin();
    if (hint > ids.size() || (hint > 0 && ids[hint - 1] >= value))
        return static_cast<std::size_t>(
            std::lower_bound(begin, begin + static_cast<std::ptrdiff_t>(std::min(hint, ids.size())), value,
                             [](std::uint32_t id, std::uint64_t sought) { return id < sought; }) -
            begin);
    return first_past_onward(ids, hint, [value](std::uint32_t id) { return id >= value; });
}

/// The number of the first of the boxes from `from` up to `last` that is of `node`, or `last`: four read at
/// a time, as in a stretch of a long page the one wanted is mostly far in.
template <typename Box>
std::size_t first_of(const Box* boxes, std::size_t from, std::size_t last, std::uint32_t node)
{
    for (; from + 4 <= last; from += 4)
        if ((boxes[from].node == node) | (boxes[from + 1].node == node) | (boxes[from + 2].node == node) |
            (boxes[from + 3].node == node))
            break;
    for (; from < last; ++from)
        if (boxes[from].node == node)
            return from;
    return last;
}

}  // namespace

std::size_t LayoutBoxes::find_last(NodeId node, std::size_t first) const
{
    const auto kept = static_cast<std::uint32_t>(node);
    if (static_cast<NodeId>(kept) != node)
        return size_;
    for (std::size_t index = size_; index > first;) {
        const std::size_t stretch = (index - 1) / kStretch;
        const std::size_t start = std::max(first, stretch * kStretch);
        if (stretch >= reach_.size() || reach_[stretch].may_hold(kept)) {
            for (std::size_t at = index; at > start; --at)
                if (this->node(at - 1) == node)
                    return at - 1;
        }
        index = start;
    }
    return size_;
}

LayoutBoxes::iterator LayoutBoxes::find(NodeId node) const
{
    const auto kept = static_cast<std::uint32_t>(node);
    if (static_cast<NodeId>(kept) != node)
        return end();
    // Only the stretches whose ids may hold the node are read.
    const auto among_kept = [&](std::size_t from, std::size_t to) {
        while (from < to) {
            const std::size_t stretch = from / kStretch;
            const std::size_t last = std::min(to, (stretch + 1) * kStretch);
            if (stretch >= reach_.size() || reach_[stretch].may_hold(kept)) {
                const auto first = stored_.begin() + static_cast<std::ptrdiff_t>(from);
                const auto found = std::find_if(first, stored_.begin() + static_cast<std::ptrdiff_t>(last),
                                                [&](const Kept& box) { return box.node == kept; });
                if (found != stored_.begin() + static_cast<std::ptrdiff_t>(last))
                    return from + static_cast<std::size_t>(found - first);
            }
            from = last;
        }
        return to;
    };
    std::size_t from = 0;
    for (const Spanning& run : spanning_) {
        const std::size_t first = std::min<std::size_t>(run.run.first, size_);
        const std::size_t last = std::min<std::size_t>(run.run.end, size_);
        if (first < from)
            continue;
        if (const std::size_t at = among_kept(from, first); at < first)
            return {this, at};
        if (const std::shared_ptr<const std::vector<NodeId>>& nodes = run.rows.nodes) {
            const auto rows = nodes->begin();
            const auto rows_end = rows + static_cast<std::ptrdiff_t>(last - first);
            // A caret in a cell out of sight, as the other tile's of a split often is, is sought among every
            // row of its table.
            const auto found =
                run.rows.ascending ? std::lower_bound(rows, rows_end, node) : std::find(rows, rows_end, node);
            if (found != rows_end && *found == node)
                return {this, first + static_cast<std::size_t>(found - rows)};
        } else if (const std::size_t at = among_kept(first, last); at < last) {
            return {this, at};
        }
        from = last;
    }
    const std::size_t at = among_kept(from, size_);
    return {this, at};
}

std::vector<LayoutBoxes::iterator> LayoutBoxes::find_each(std::span<const NodeId> nodes) const
{
    return iterators_at(first_boxes(nodes));
}

std::vector<std::size_t> LayoutBoxes::first_boxes(std::span<const NodeId> nodes) const
{
    // The ids wanted, in order and each once, tell which stretches may hold one of them, and only those are
    // read, so that the few marks of a long page are found among the boxes near them. The first box of each
    // is noted beside it, `size_` until one is met.
    std::vector<std::uint32_t> ids;
    ids.reserve(nodes.size());
    for (const NodeId node : nodes)
        if (static_cast<NodeId>(static_cast<std::uint32_t>(node)) == node)
            ids.push_back(static_cast<std::uint32_t>(node));
    std::ranges::sort(ids);
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    std::vector<std::size_t> first_box(ids.size(), size_);
    std::size_t left = ids.size();
    const auto slot_of = [&](std::uint32_t id) {
        return static_cast<std::size_t>(std::ranges::lower_bound(ids, id) - ids.begin());
    };
    // Whether the node is wanted and now met for the first time.
    const auto meet_at = [&](std::size_t slot, std::size_t index) {
        if (first_box[slot] != size_)
            return false;
        first_box[slot] = index;
        --left;
        return true;
    };
    const auto meet = [&](NodeId node, std::size_t index) {
        const auto id = static_cast<std::uint32_t>(node);
        if (static_cast<NodeId>(id) != node)
            return;
        if (const std::size_t slot = slot_of(id); slot < ids.size() && ids[slot] == id)
            meet_at(slot, index);
    };
    // The slots of those a stretch may hold, or all of them where its reach is yet to be measured.
    // The stretches of a long page follow one another in their ids, so the wanted ids of each begin at or
    // just past those of the stretch before: they are looked for onward from there.
    std::size_t hint = 0;
    const auto wanted_in = [&](std::size_t stretch) -> std::pair<std::size_t, std::size_t> {
        if (stretch >= reach_.size())
            return {0, ids.size()};
        const std::size_t from = bound_onward(ids, reach_[stretch].least_node, hint);
        hint = from;
        return {from, bound_onward(ids, std::uint64_t{reach_[stretch].most_node} + 1, from)};
    };
    // The boxes of a stretch are read only until every node wanted there is met. A stretch of a long page
    // holds few of them, which each box is told apart from at once; only a stretch that may hold many
    // looks each box up among them.
    const auto meet_in_stretch = [&](std::size_t from, std::size_t last, std::size_t first_slot,
                                     std::size_t end_slot) {
        std::array<std::size_t, kFewWanted> few{};
        std::size_t pending = 0;
        for (std::size_t slot = first_slot; slot < end_slot; ++slot)
            if (first_box[slot] == size_ && pending < kFewWanted)
                few[pending++] = slot;
            else if (first_box[slot] == size_)
                pending = kFewWanted + 1;
        if (pending == 0)
            return;
        if (pending <= kFewWanted) {
            // Each box is compared with all four at once, those past the pending ones standing for the first,
            // and with the last one alone once only that one is left, as in a stretch of a long page it
            // mostly is from the start.
            const Kept* const boxes = stored_.data();
            std::size_t index = from;
            while (pending > 1 && index < last) {
                std::array<std::uint32_t, kFewWanted> sought{};
                for (std::size_t each = 0; each < kFewWanted; ++each)
                    sought[each] = ids[few[each < pending ? each : 0]];
                for (; index < last; ++index) {
                    const std::uint32_t node = boxes[index].node;
                    if ((node == sought[0]) | (node == sought[1]) | (node == sought[2]) | (node == sought[3]))
                        break;
                }
                if (index == last)
                    return;
                const auto each = static_cast<std::size_t>(
                    std::ranges::find(sought.begin(), sought.begin() + static_cast<std::ptrdiff_t>(pending),
                                      boxes[index].node) -
                    sought.begin());
                first_box[few[each]] = index++;
                --left;
                few[each] = few[--pending];
            }
            if (pending == 1)
                if (const std::size_t at = first_of(boxes, index, last, ids[few[0]]); at < last) {
                    first_box[few[0]] = at;
                    --left;
                }
            return;
        }
        const auto wanted = std::span(ids).subspan(first_slot, end_slot - first_slot);
        for (std::size_t index = from; index < last; ++index) {
            const std::uint32_t node = stored_[index].node;
            const auto found = std::ranges::lower_bound(wanted, node);
            if (found != wanted.end() && *found == node)
                meet_at(first_slot + static_cast<std::size_t>(found - wanted.begin()), index);
        }
    };
    const auto meet_kept = [&](std::size_t from, std::size_t to) {
        while (from < to && left > 0) {
            const std::size_t last = std::min(to, (from / kStretch + 1) * kStretch);
            const auto [first_slot, end_slot] = wanted_in(from / kStretch);
            meet_in_stretch(from, last, first_slot, end_slot);
            from = last;
        }
    };
    std::size_t index = 0;
    for (const Spanning& run : spanning_) {
        const std::size_t first = std::min<std::size_t>(run.run.first, size_);
        const std::size_t last = std::min<std::size_t>(run.run.end, size_);
        if (index < first) {
            meet_kept(index, first);
            index = first;
        }
        if (run.rows.nodes) {
            for (; index < last && left > 0; ++index)
                meet((*run.rows.nodes)[index - first], index);
        } else if (index < last) {
            meet_kept(index, last);
        }
        index = std::max(index, last);
    }
    meet_kept(index, size_);

    std::vector<std::size_t> found;
    found.reserve(nodes.size());
    for (const NodeId node : nodes) {
        const auto id = static_cast<std::uint32_t>(node);
        const std::size_t slot = static_cast<NodeId>(id) == node ? slot_of(id) : ids.size();
        found.push_back(slot < ids.size() && ids[slot] == id ? first_box[slot] : size_);
    }
    return found;
}

std::vector<LayoutBoxes::iterator> LayoutBoxes::iterators_at(std::span<const std::size_t> indexes) const
{
    std::vector<iterator> found(indexes.size(), end());
    const auto runs = std::span(runs_).first(run_count_);
    const auto spanning = std::span(spanning_);
    std::size_t first_spanning = 0;
    std::size_t first_run = 0;
    // Boxes asked for among few runs each, as the many marks of a long page are, walk the runs in turn.
    const bool walk_runs = runs.size() <= 4 * indexes.size();
    const auto place = [&](std::size_t each) {
        const std::size_t index = indexes[each];
        first_spanning = first_past_onward(spanning, first_spanning,
                                           [index](const Spanning& run) { return run.run.end > index; });
        if (walk_runs)
            while (first_run < runs.size() && runs[first_run].end <= index)
                ++first_run;
        else
            first_run =
                first_past_onward(runs, first_run, [index](const BoxRun& run) { return run.end > index; });
        found[each] = {this, index, first_spanning, first_run};
    };
    // The boxes of a page's marks are mostly asked for in order, and those that are not are put in order.
    if (std::ranges::is_sorted(indexes)) {
        for (std::size_t each = 0; each < indexes.size() && indexes[each] < size_; ++each)
            place(each);
        return found;
    }
    std::vector<std::size_t> order(indexes.size());
    for (std::size_t each = 0; each < order.size(); ++each)
        order[each] = each;
    std::ranges::sort(order, {}, [&](std::size_t each) { return indexes[each]; });
    for (std::size_t each = 0; each < order.size() && indexes[order[each]] < size_; ++each)
        place(order[each]);
    return found;
}

std::vector<LayoutBoxes::iterator> LayoutBoxes::find_each(std::span<const NodeId> nodes,
                                                          std::span<const std::size_t> hints) const
{
    // The boxes of rows that name their nodes are kept without them, so a hint is taken only before the first
    // of those. Of each stretch, the highest id that those before it may hold: where that is below a node,
    // none of them holds it.
    std::size_t named_rows = size_;
    for (const Spanning& run : spanning_)
        if (run.rows.nodes) {
            named_rows = std::min<std::size_t>(run.run.first, size_);
            break;
        }
    const std::size_t stretches = std::min(reach_.size(), (named_rows + kStretch - 1) / kStretch);
    // Only as far as the last hint reaches: the few carets of a tile deep in a long flow read none of the
    // stretches after theirs.
    std::size_t hinted_stretches = 0;
    for (const std::size_t hint : hints.first(std::min(hints.size(), nodes.size())))
        if (hint < named_rows)
            hinted_stretches = std::max(hinted_stretches, hint / kStretch + 1);
    std::vector<std::uint32_t> most_before(std::min(stretches, hinted_stretches));
    for (std::size_t stretch = 1; stretch < most_before.size(); ++stretch)
        most_before[stretch] = std::max(most_before[stretch - 1], reach_[stretch - 1].most_node);
    // A hint that may be taken: its box is of its node, and no stretch before its own holds the node.
    struct Hinted {
        std::size_t box = 0;
        std::uint32_t id = 0;
        std::size_t each = 0;
    };
    const auto may_take = [&](std::size_t index, NodeId node) {
        const auto id = static_cast<std::uint32_t>(node);
        if (index >= named_rows || static_cast<NodeId>(id) != node || stored_[index].node != id)
            return false;
        const std::size_t stretch = index / kStretch;
        return stretch < most_before.size() && (stretch == 0 || most_before[stretch] < id);
    };

    std::vector<std::size_t> found(nodes.size(), size_);
    std::vector<NodeId> sought;
    std::vector<std::size_t> sought_for;
    std::vector<Hinted> hinted;
    hinted.reserve(nodes.size());
    for (std::size_t each = 0; each < nodes.size(); ++each) {
        if (each < hints.size() && may_take(hints[each], nodes[each])) {
            hinted.push_back({hints[each], static_cast<std::uint32_t>(nodes[each]), each});
            continue;
        }
        sought.push_back(nodes[each]);
        sought_for.push_back(each);
    }
    // The boxes before the hints of one stretch are read once for all of them: ids mostly rise through a
    // stretch, so a hint is its node's first where no box before it holds as high an id, and else where a
    // look through those boxes meets none of its node.
    if (!std::ranges::is_sorted(hinted, {}, &Hinted::box))
        std::ranges::sort(hinted, {}, &Hinted::box);
    std::size_t read_to = 0;
    std::uint32_t most_read = 0;
    for (std::size_t at = 0; at < hinted.size(); ++at) {
        const Hinted& hint = hinted[at];
        const std::size_t start = hint.box / kStretch * kStretch;
        // In a stretch whose ids never fall, a box is its node's first where the box before it is not of it.
        const std::int8_t rises = reach_[start / kStretch].rises;
        if (start + kStretch <= size_ && (rises > 0 || (rises == 0 && rises_through(start / kStretch)))) {
            if (hint.box == start || stored_[hint.box - 1].node != hint.id) {
                found[hint.each] = hint.box;
                continue;
            }
            sought.push_back(nodes[hint.each]);
            sought_for.push_back(hint.each);
            continue;
        }
        const bool alone =
            read_to <= start && (at + 1 == hinted.size() || hinted[at + 1].box >= start + kStretch);
        if (read_to < start) {
            read_to = start;
            most_read = 0;
        }
        // A hint alone in its stretch is looked for as it is, which reads each box once.
        if (!alone) {
            for (; read_to + 4 <= hint.box; read_to += 4)
                most_read = std::max({most_read, stored_[read_to].node, stored_[read_to + 1].node,
                                      stored_[read_to + 2].node, stored_[read_to + 3].node});
            for (; read_to < hint.box; ++read_to)
                most_read = std::max(most_read, stored_[read_to].node);
        }
        if ((!alone && most_read < hint.id) ||
            first_of(stored_.data(), start, hint.box, hint.id) == hint.box) {
            found[hint.each] = hint.box;
            continue;
        }
        sought.push_back(nodes[hint.each]);
        sought_for.push_back(hint.each);
    }
    if (!sought.empty()) {
        const std::vector<std::size_t> rest = first_boxes(sought);
        for (std::size_t each = 0; each < rest.size(); ++each)
            found[sought_for[each]] = rest[each];
    }
    return iterators_at(found);
}

bool LayoutBoxes::rises_through(std::size_t stretch) const
{
    const Reach& reach = reach_[stretch];
    if (reach.rises == 0) {
        const Kept* const boxes = stored_.data() + stretch * kStretch;
        bool falls = false;
        for (std::size_t index = 1; index < kStretch; ++index)
            falls |= boxes[index].node < boxes[index - 1].node;
        reach.rises = falls ? -1 : 1;
    }
    return reach.rises > 0;
}

}  // namespace quorvel
