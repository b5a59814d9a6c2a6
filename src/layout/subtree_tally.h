#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "document/document.h"
#include "foundation/threads.h"
#include "layout/sparse_array.h"

namespace quorvel {

/// A sum over the subtree of every node of a document, kept between edits so that a recount reads again
/// only the nodes that changed and those above them, however long the document.
///
/// `rule.own(node)` is what one node counts by itself, and `Rule::add(sum, parent, child_sum)` adds the
/// sum of a child to that of its parent. The children of a node with very many are added up in runs, so
/// `add` must give the same when the sums of a run of children are first added into an empty sum, and
/// that into the parent's.
///
/// A sum is kept only for a node whose subtree is not small: one that adding up afresh reads more than
/// `kSmallSubtree` nodes (a node with a kept sum read as one), or whose children are summed in runs. Any
/// other node, such as a cell, a row or a whole small table among a hundred thousand, is summed afresh from
/// its few nodes where its sum is needed, unless the rule says, by `Rule::slow_to_recount(own)` where it
/// has one, that its own count reads too much to be made again for every edit beside it. The tally holds a
/// `Rule` of its own, so that a rule may keep what it counted last and count a node again from there.
template <typename Rule>
class SubtreeTally {
public:
    using Sum = decltype(std::declval<Rule&>().own(std::declval<NodeView>()));

    /// The sum of the whole tree. A first count, which reads every node, gives up where the program ends its
    /// threads meanwhile: the tally then has counted nothing, and gives an empty sum.
    const Sum& count(const Document& doc);

    /// Whether any tree has been counted, after which a count of its later states reads only what changed.
    bool counted() const { return counted_nodes_ != 0; }

    /// The rule, with what it keeps of its counts.
    const Rule& rule() const { return rule_; }

    /// The sum of the subtree of a node in the tree, as of the last `count`, which was of `doc`.
    Sum of(const Document& doc, NodeId id) const
    {
        const std::optional<NodeView> node = id <= counted_nodes_ ? node_of(doc, id) : std::nullopt;
        return node ? sum_of(doc, *node) : Sum{};
    }

    /// Whether a sum is kept for the node, rather than made afresh from its subtree when it is asked for.
    bool keeps(NodeId id) const { return id != kNoNode && sums_.find(id - 1) != nullptr; }

    /// A node whose subtree adds up afresh from at most this many nodes keeps no sum.
    static constexpr std::uint32_t kSmallSubtree = 16;

private:
    /// Where a run begins once its children were added, taken out or moved among, with the lowest and
    /// highest of their ids, by which a child is looked for only in the runs that may hold it.
    struct RunPlace {
        std::uint32_t start = 0;
        NodeId lowest = kNoNode;
        NodeId highest = kNoNode;
        bool rising =
            false;  ///< Whether the run's ids rise with their places, so a child is found by halving.
    };
    /// The sums of runs of the children of a node that has very many, such as the top of a long document,
    /// so that a change below one child adds up that child's run and the runs, not every child.
    struct Runs {
        /// Of the node when they were summed: a node of the same stamp has the same children.
        Stamp stamp = 0;
        std::vector<Sum> sums;
        /// The children's ids rise with their places, as a reader makes them, so a child's place is found
        /// by halving and none is kept in `slots_`.
        bool ascending = false;
        std::size_t length =
            0;  ///< How many children each run holds, the last excepted, while `places` is empty.
        /// Once children were added, taken out or moved among them, the runs either side of the change are
        /// kept, those after it shifted, and each run holds as many as it came to.
        std::vector<RunPlace> places;
        /// The runs made again over the children that changed places, to be summed with the marked ones.
        std::vector<std::uint32_t> stale;
        /// The sums of groups of runs, so that a change below one child adds up its run, its group's runs
        /// and the groups, each a few, rather than every run.
        std::vector<Sum> groups;
        std::size_t group_length = 0;  ///< How many runs each group holds, the last excepted.
    };
    /// A node with more children than this sums them in runs.
    static constexpr std::size_t kManyChildren = 64;
    /// A change below one child adds up the run's children, the runs of its group and then the groups. A
    /// child that keeps no sum is added up afresh from its few nodes, which in a long document lie far
    /// apart in memory, so a run holds about the cube root of the children, and a group about as many runs
    /// as there are groups: among 100,000 small tables a letter adds up 46 children, 47 runs and 47 groups,
    /// where runs alone would take 316 children and 316 runs.
    static std::size_t run_length(std::size_t children)
    {
        constexpr std::size_t kShortestRun = 16;
        return std::max(kShortestRun, static_cast<std::size_t>(std::cbrt(static_cast<double>(children))));
    }
    static std::size_t group_length(std::size_t runs)
    {
        constexpr std::size_t kShortestGroup = 4;
        return std::max(kShortestGroup, static_cast<std::size_t>(std::sqrt(static_cast<double>(runs))));
    }
    static void make_runs(Runs& runs, std::size_t children)
    {
        runs.length = run_length(children);
        runs.places.clear();
        runs.stale.clear();
        runs.sums.assign((children + runs.length - 1) / runs.length, Sum{});
        runs.group_length = group_length(runs.sums.size());
        runs.groups.assign((runs.sums.size() + runs.group_length - 1) / runs.group_length, Sum{});
    }
    static std::size_t run_of(const Runs& runs, std::size_t slot)
    {
        if (runs.places.empty())
            return slot / runs.length;
        const auto after = std::ranges::upper_bound(runs.places, slot, {}, &RunPlace::start);
        return static_cast<std::size_t>(after - runs.places.begin()) - 1;
    }
    static std::size_t run_begin(const Runs& runs, std::size_t run)
    {
        return runs.places.empty() ? run * runs.length : runs.places[run].start;
    }
    static std::size_t run_end(const Runs& runs, std::size_t run, std::size_t children)
    {
        if (runs.places.empty())
            return std::min(children, (run + 1) * runs.length);
        return run + 1 < runs.places.size() ? runs.places[run + 1].start : children;
    }
    static void sum_group(const NodeView& node, Runs& runs, std::size_t group)
    {
        Sum sum{};
        const std::size_t end = std::min(runs.sums.size(), (group + 1) * runs.group_length);
        for (std::size_t run = group * runs.group_length; run < end; ++run)
            Rule::add(sum, node, runs.sums[run]);
        runs.groups[group] = std::move(sum);
    }

    /// How many nodes adding up a subtree afresh reads, stopping at nodes with kept sums; past
    /// `kSmallSubtree` it stays at `kManyReads`, as it does for a node reached twice, round a loop or from a
    /// second parent, whose sum is then always kept.
    static constexpr std::uint32_t kManyReads = kSmallSubtree + 1;
    static std::uint32_t more_reads(std::uint32_t reads, std::uint32_t more)
    {
        return std::min(kManyReads, reads + more);
    }

    /// A node being summed: all its children in turn, or, when its runs still hold, only its marked ones.
    struct Open {
        NodeId id;
        std::size_t next_child = 0;
        Sum sum;
        std::vector<std::uint32_t> marked_slots;  ///< In order, while summing by runs.
        bool by_runs = false;     ///< Whether its runs hold, but for those of marked children.
        std::uint32_t reads = 1;  ///< What adding it up afresh would read.
        bool slow_own = false;    ///< Whether its own count reads too much to be made again.
        /// The runs of a node of very many children that is summed child by child, into which each child's
        /// sum is added as it is done, rather than every child being summed again for them.
        Runs* gathering = nullptr;
    };

    /// A node being summed by a first count, which reads every child of every node: it keeps the node's view,
    /// read once as it is entered, and none of the marks that a recount steps by.
    struct Walked {
        NodeView node;
        Sum sum;
        std::uint32_t next_child = 0;
        std::uint32_t reads = 1;
        bool slow_own = false;
        Runs* gathering = nullptr;
    };

    /// A first count looks whether the program is ending its threads once in so many nodes that it enters.
    static constexpr std::uint32_t kNodesBetweenLooks = 4096;

    void restart();
    bool count_afresh(const Document& doc);
    void mark_changed_and_above(const Document& doc);
    void mark_with_ancestors(const Document& doc, NodeId id);
    void recount_marked(const Document& doc);
    void find_marked_slots(const Document& doc);
    bool follow_children(const Document& doc, NodeId id, Runs& runs);
    std::size_t slot_of(const Runs& runs, NodeIdsView children, std::size_t index) const;
    Open open_node(const Document& doc, NodeId id);
    Runs& gather_runs(const Document& doc, const NodeView& node);
    void finish_node(const Document& doc, Open& done);
    void sum_runs(const Document& doc, const NodeView& node, Open& done);
    void finish_gathering(const Document& doc, const NodeView& node, Runs& runs);
    void settle(const Document& doc);
    static bool slow(const Sum& own);
    static bool kept(const NodeView& node, bool slow_own, std::uint32_t reads);
    /// The node of an id in the tree, in one look-up where `has` and `get` would make one each; null for
    /// none. Inlined, as every count asks it for each node: out of line it copies each view once more.
    [[gnu::always_inline]] static std::optional<NodeView> node_of(const Document& doc, NodeId id)
    {
        const NodeView node = doc.get(id);
        return id != kNoNode && node.id == id ? std::optional(node) : std::nullopt;
    }
    Sum sum_of(const Document& doc, const NodeView& node) const;
    Sum summed_afresh(const Document& doc, const NodeView& node, std::uint32_t& reads) const;
    template <typename Frame>
    void add_child(Frame& parent, const NodeView& node, std::size_t slot, Sum sum, std::uint32_t reads) const;
    void keep(const NodeView& node, const Open& done);

    /// The kept sums of nodes' subtrees, by node id - 1. They hold for every node but those that changed
    /// since the last count, which `seen_` tells, and those in `unsettled_`.
    SparseArray<Sum> sums_;
    Sum total_{};
    std::size_t counted_nodes_ = 0;  ///< The size of the node table at the last count.
    SeenStamps seen_;
    /// Nodes that had changed but were out of the tree, and so are not counted as they stand.
    std::vector<std::size_t> unsettled_;
    std::vector<std::size_t> candidates_;
    std::vector<std::size_t> marked_list_;
    std::vector<bool> marked_;
    std::unordered_map<std::size_t, Runs> runs_;  ///< By node id - 1.
    /// Where each child of a node summed in runs stood among its parent's children then, by node id - 1;
    /// only for the children of nodes whose runs are not `ascending`, and empty while there are none.
    std::vector<std::uint32_t> slots_;
    /// The table as of the last count, while a recount reads it, for the children that nodes summed in runs
    /// had then.
    NodeTable before_;
    /// The marked children of nodes whose runs hold, by the parent's id - 1.
    std::unordered_map<std::size_t, std::vector<std::uint32_t>> marked_slots_;
    Stamp counted_ = 0;
    NodeId root_ = kNoNode;
    /// Also read where a kept sum is: what it keeps of its last count changes no result.
    [[no_unique_address]] mutable Rule rule_;
};

template <typename Rule>
const typename SubtreeTally<Rule>::Sum& SubtreeTally<Rule>::count(const Document& doc)
{
    static const Sum kNothing{};
    if (!doc.has(doc.root))
        return kNothing;
    // Stamps name contents in any document, so a tally of another document, or of an earlier state
    // that undo brought back, is told apart node by node; only a shorter table cannot be the same.
    if (doc.nodes.size() < counted_nodes_)
        restart();
    if (doc.stamp() != counted_ || doc.root != root_ || doc.nodes.size() != counted_nodes_) {
        const bool first = counted_nodes_ == 0;
        counted_nodes_ = doc.nodes.size();
        marked_.resize(doc.nodes.size());
        if (first) {
            if (!count_afresh(doc)) {
                restart();
                total_ = {};
                return kNothing;
            }
        } else {
            mark_changed_and_above(doc);
            recount_marked(doc);
            settle(doc);
        }
        counted_ = doc.stamp();
        root_ = doc.root;
        total_ = sum_of(doc, doc.get(doc.root));
    }
    return total_;
}

template <typename Rule>
void SubtreeTally<Rule>::restart()
{
    sums_.clear();
    counted_nodes_ = 0;
    seen_.clear();
    unsettled_.clear();
    runs_.clear();
    slots_.clear();
}

/// To a tally that has counted nothing every node is new, so the whole tree is summed in one walk that
/// looks for no marks and no runs, of which there are none yet. Nodes that the walk did not reach are out
/// of the tree: they are kept for the next count, as `settle` keeps them. False where it gave up, as the
/// program ends its threads.
template <typename Rule>
bool SubtreeTally<Rule>::count_afresh(const Document& doc)
{
    doc.nodes.catch_up(seen_, [](std::size_t) {});
    // Here a mark says that the walk has not reached the node yet.
    marked_.assign(marked_.size(), true);
    // The document does not change while it is counted, so each open node's view serves all its children.
    std::vector<Walked> open;
    std::uint32_t entered_nodes = 0;
    const auto enter = [&](const NodeView& node) {
        ++entered_nodes;
        marked_[node.id - 1] = false;
        Walked& entered = open.emplace_back(Walked{.node = node, .sum = rule_.own(node)});
        entered.slow_own = slow(entered.sum);
        if (node.children.size() > kManyChildren)
            entered.gathering = &gather_runs(doc, node);
    };
    enter(doc.get(doc.root));
    while (!open.empty()) {
        if (entered_nodes >= kNodesBetweenLooks) {
            entered_nodes = 0;
            if (threads_asked_to_end())
                return false;
        }
        Walked& top = open.back();
        if (top.next_child < top.node.children.size()) {
            const std::size_t slot = top.next_child++;
            const std::optional<NodeView> child = node_of(doc, top.node.children[slot]);
            if (!child)
                continue;
            // A node reached again, round a loop or from a second parent, adds what it holds so far, and
            // its parent keeps its sum, as adding it up afresh would not end or would count twice.
            if (marked_[child->id - 1]) {
                enter(*child);
            } else {
                const Sum* held = sums_.find(child->id - 1);
                const bool still_open = !held && std::ranges::any_of(open, [&](const Walked& on) {
                    return on.node.id == child->id;
                });
                std::uint32_t reads = 0;
                Sum sum = held ? *held : still_open ? rule_.own(*child) : summed_afresh(doc, *child, reads);
                add_child(top, top.node, slot, std::move(sum), kManyReads);
            }
            continue;
        }
        if (top.gathering)
            finish_gathering(doc, top.node, *top.gathering);
        // Where a reader made the nodes, their ids rise in the order that they are done here but for those
        // holding others, so most sums kept are added after the last.
        const bool keeps_sum = kept(top.node, top.slow_own, top.reads);
        if (keeps_sum)
            sums_.insert(top.node.id - 1) = top.sum;
        Walked done = std::move(top);
        open.pop_back();
        if (!open.empty())
            add_child(open.back(), open.back().node, open.back().next_child - 1, std::move(done.sum),
                      keeps_sum ? 1 : done.reads);
    }
    for (std::size_t index = 0; index < marked_.size(); ++index) {
        if (!marked_[index])
            continue;
        marked_[index] = false;
        if (doc.nodes[index].parent != kNoNode)
            unsettled_.push_back(index);
    }
    // The sums of a long document stay as long as it is open; the room they grew into beyond them need not.
    sums_.shrink();
    return true;
}

/// A changed node changes the sums of every node above it, and a moved one has changed its parents.
template <typename Rule>
void SubtreeTally<Rule>::mark_changed_and_above(const Document& doc)
{
    // Both the nodes kept from the last count and those that changed since come in order, so merging them
    // orders the candidates: a first count, which finds every node changed, sorts nothing.
    candidates_ = std::exchange(unsettled_, {});
    const auto kept = static_cast<std::ptrdiff_t>(candidates_.size());
    if (!runs_.empty())
        before_ = seen_.table;
    doc.nodes.catch_up(seen_, [this](std::size_t index) { candidates_.push_back(index); });
    std::ranges::inplace_merge(candidates_, candidates_.begin() + kept);
    // A root that was out of the tree need not have changed since.
    if (const std::size_t root = doc.root - 1; doc.root != root_) {
        const auto place = std::ranges::lower_bound(candidates_, root);
        if (place == candidates_.end() || *place != root)
            candidates_.insert(place, root);
    }
    candidates_.erase(std::ranges::unique(candidates_).begin(), candidates_.end());
    for (std::size_t index : candidates_)
        mark_with_ancestors(doc, static_cast<NodeId>(index + 1));
}

template <typename Rule>
void SubtreeTally<Rule>::mark_with_ancestors(const Document& doc, NodeId id)
{
    // Marking stops at the first node already marked, which also ends a walk round a loop.
    for (; doc.has(id) && !marked_[id - 1]; id = doc.get(id).parent) {
        marked_[id - 1] = true;
        marked_list_.push_back(id - 1);
    }
}

/// Sums each marked node after its children, taking the sums of unmarked children as they stand.
template <typename Rule>
void SubtreeTally<Rule>::recount_marked(const Document& doc)
{
    find_marked_slots(doc);
    std::vector<Open> open;
    if (marked_[doc.root - 1])
        open.push_back(open_node(doc, doc.root));
    while (!open.empty()) {
        Open& top = open.back();
        const NodeView node = doc.get(top.id);
        const bool by_runs = top.by_runs;
        if (top.next_child < (by_runs ? top.marked_slots.size() : node.children.size())) {
            const std::size_t slot = by_runs ? top.marked_slots[top.next_child] : top.next_child;
            ++top.next_child;
            const std::optional<NodeView> child = node_of(doc, node.children[slot]);
            if (!child)
                continue;
            if (marked_[child->id - 1]) {
                open.push_back(open_node(doc, child->id));
            } else if (!by_runs) {
                std::uint32_t reads = 0;
                const Sum* held = sums_.find(child->id - 1);
                Sum sum = held ? *held : summed_afresh(doc, *child, reads);
                add_child(top, node, slot, std::move(sum), held ? 1 : reads);
            }
            continue;
        }
        Open done = std::move(top);
        open.pop_back();
        finish_node(doc, done);
        // A parent summed by runs adds its children up when it is done.
        if (!open.empty() && !open.back().by_runs)
            add_child(open.back(), doc.get(open.back().id), open.back().next_child - 1, std::move(done.sum),
                      keeps(done.id) ? 1 : done.reads);
    }
    marked_slots_.clear();
    before_ = NodeTable{};
}

/// Gathers, for each node whose runs still hold, where its marked children stand. A node of which one
/// marked child is not where it was is summed child by child.
template <typename Rule>
void SubtreeTally<Rule>::find_marked_slots(const Document& doc)
{
    marked_slots_.clear();
    // A node of many children whose list changed keeps the runs either side of the change first, so that
    // its marked children are then found among them.
    if (!runs_.empty()) {
        for (std::size_t index : marked_list_) {
            const NodeId id = static_cast<NodeId>(index + 1);
            if (const auto runs = runs_.find(index); runs != runs_.end() &&
                                                     runs->second.stamp != doc.stamp(id) &&
                                                     follow_children(doc, id, runs->second))
                marked_slots_[index];
        }
    }
    for (std::size_t index : marked_list_) {
        const NodeId parent = doc.nodes[index].parent;
        const auto runs = doc.has(parent) ? runs_.find(parent - 1) : runs_.end();
        if (runs == runs_.end() || runs->second.stamp != doc.stamp(parent))
            continue;
        NodeIdsView children = doc.get(parent).children;
        const std::size_t slot = slot_of(runs->second, children, index);
        if (slot < children.size() && children[slot] == static_cast<NodeId>(index + 1)) {
            marked_slots_[parent - 1].push_back(static_cast<std::uint32_t>(slot));
        } else {
            runs_.erase(runs);
            marked_slots_.erase(parent - 1);
        }
    }
    for (auto& [parent, slots] : marked_slots_)
        std::ranges::sort(slots);
}

/// Where the node at `index` stood among `children` when the runs were summed; past the end if nowhere.
template <typename Rule>
std::size_t SubtreeTally<Rule>::slot_of(const Runs& runs, NodeIdsView children, std::size_t index) const
{
    const auto id = static_cast<NodeId>(index + 1);
    if (runs.ascending)
        return static_cast<std::size_t>(std::ranges::lower_bound(children, id) - children.begin());
    if (runs.places.empty())
        return index < slots_.size() ? slots_[index] : children.size();
    for (std::size_t run = 0; run < runs.places.size(); ++run) {
        const RunPlace& place = runs.places[run];
        if (id < place.lowest || id > place.highest)
            continue;
        const auto begin = children.begin() + place.start;
        const auto end = children.begin() + static_cast<std::ptrdiff_t>(run_end(runs, run, children.size()));
        const auto found = place.rising ? std::lower_bound(begin, end, id) : std::find(begin, end, id);
        if (found != end && *found == id)
            return static_cast<std::size_t>(found - children.begin());
    }
    return children.size();
}

/// Where the children of a node summed in runs changed since the runs were summed, finds the stretch that
/// changed by the start and end the lists share, keeps the runs before it and those after it, shifted, and
/// makes runs again over that stretch, to be summed with the marked children. False where the runs cannot
/// follow, as where the children they were summed over are not known, and the node is then summed anew.
template <typename Rule>
bool SubtreeTally<Rule>::follow_children(const Document& doc, NodeId id, Runs& runs)
{
    if (runs.sums.empty() || !runs.stale.empty() || id > before_.size() || before_.id(id - 1) != id ||
        before_.stamp(id - 1) != runs.stamp)
        return false;
    const NodeIdsView was = before_[id - 1].children;
    const NodeIdsView now = doc.get(id).children;
    const std::size_t length = run_length(now.size());
    if (now.size() <= kManyChildren || runs.sums.size() > 2 * (now.size() / length) + 8)
        return false;
    // Compared a stretch at a time, as a list of a million children is read to find one added.
    constexpr std::size_t kStretch = 256;
    const std::size_t common = std::min(was.size(), now.size());
    std::size_t head = 0;
    while (head + kStretch <= common && std::memcmp(&was[head], &now[head], kStretch * sizeof(NodeId)) == 0)
        head += kStretch;
    while (head < common && was[head] == now[head])
        ++head;
    std::size_t tail = 0;
    while (tail + kStretch <= common - head &&
           std::memcmp(&was[was.size() - tail - kStretch], &now[now.size() - tail - kStretch],
                       kStretch * sizeof(NodeId)) == 0)
        tail += kStretch;
    while (tail < common - head && was[was.size() - 1 - tail] == now[now.size() - 1 - tail])
        ++tail;
    runs.stamp = doc.stamp(id);
    if (head == was.size() && head == now.size())
        return true;
    runs.ascending = false;
    const auto place_of = [](NodeIdsView children, std::size_t begin, std::size_t end) {
        const auto ids = children.subspan(begin, end - begin);
        const auto [lowest, highest] = std::ranges::minmax(ids);
        return RunPlace{static_cast<std::uint32_t>(begin), lowest, highest, std::ranges::is_sorted(ids)};
    };
    if (runs.places.empty()) {
        runs.places.reserve(runs.sums.size());
        for (std::size_t run = 0; run < runs.sums.size(); ++run)
            runs.places.push_back(
                place_of(was, run * runs.length, std::min(was.size(), (run + 1) * runs.length)));
    }
    // The runs that held the old children in between, or the one an added child goes into.
    const std::size_t old_end = was.size() - tail;
    const std::size_t first = run_of(runs, std::min(head, was.size() - 1));
    const std::size_t last = old_end > head ? run_of(runs, old_end - 1) : first;
    const std::size_t begin = run_begin(runs, first);
    const std::size_t end = run_end(runs, last, was.size()) + now.size() - was.size();
    std::vector<RunPlace> made;
    for (std::size_t start = begin; start < end;) {
        const std::size_t stop = end - start > 2 * length ? start + length : end;
        made.push_back(place_of(now, start, stop));
        start = stop;
    }
    for (std::size_t run = last + 1; run < runs.places.size(); ++run)
        runs.places[run].start = static_cast<std::uint32_t>(runs.places[run].start + now.size() - was.size());
    const auto from = static_cast<std::ptrdiff_t>(first);
    const auto to = static_cast<std::ptrdiff_t>(last + 1);
    runs.places.erase(runs.places.begin() + from, runs.places.begin() + to);
    runs.places.insert(runs.places.begin() + from, made.begin(), made.end());
    runs.sums.erase(runs.sums.begin() + from, runs.sums.begin() + to);
    runs.sums.insert(runs.sums.begin() + from, made.size(), Sum{});
    for (std::size_t run = first; run < first + made.size(); ++run)
        runs.stale.push_back(static_cast<std::uint32_t>(run));
    // The groups are made again from the runs, of which there may now be more or fewer.
    runs.group_length = group_length(runs.sums.size());
    runs.groups.assign((runs.sums.size() + runs.group_length - 1) / runs.group_length, Sum{});
    return true;
}

template <typename Rule>
typename SubtreeTally<Rule>::Open SubtreeTally<Rule>::open_node(const Document& doc, NodeId id)
{
    marked_[id - 1] = false;
    const NodeView opened = doc.get(id);
    Open node{id, 0, rule_.own(opened), {}};
    node.slow_own = slow(node.sum);
    if (const auto slots = marked_slots_.find(id - 1); slots != marked_slots_.end()) {
        node.marked_slots = std::move(slots->second);
        node.by_runs = true;
    } else if (opened.children.size() > kManyChildren)
        node.gathering = &gather_runs(doc, opened);
    return node;
}

/// Makes the runs of a node of very many children afresh, empty, for its children's sums to be added into
/// as they are done. An element of `runs_` stays where it is while others come and go.
template <typename Rule>
typename SubtreeTally<Rule>::Runs& SubtreeTally<Rule>::gather_runs(const Document& doc, const NodeView& node)
{
    Runs& runs = runs_[node.id - 1];
    runs.stamp = doc.stamp(node.id);
    make_runs(runs, node.children.size());
    runs.ascending = std::ranges::is_sorted(node.children);
    return runs;
}

template <typename Rule>
void SubtreeTally<Rule>::finish_node(const Document& doc, Open& done)
{
    const NodeView node = doc.get(done.id);
    if (node.children.size() > kManyChildren || done.by_runs)
        sum_runs(doc, node, done);
    else
        runs_.erase(done.id - 1);
    keep(node, done);
}

/// Adds up again the runs that hold a marked child and the groups that hold those runs, or all of them
/// when the node was summed child by child, and makes the node's sum its own count and the groups'.
template <typename Rule>
void SubtreeTally<Rule>::sum_runs(const Document& doc, const NodeView& node, Open& done)
{
    Runs& runs = runs_[done.id - 1];
    if (done.gathering) {
        finish_gathering(doc, node, runs);
        done.gathering = nullptr;
        return;
    }
    const bool afresh = !done.by_runs;
    if (afresh) {
        runs.stamp = doc.stamp(done.id);
        make_runs(runs, node.children.size());
        runs.ascending = std::ranges::is_sorted(node.children);
    }
    const std::size_t count = runs.sums.size();
    const bool keep_slots = !runs.ascending && runs.places.empty();
    if (keep_slots)
        slots_.resize(std::max(slots_.size(), counted_nodes_));
    const auto sum_run = [&](std::size_t run) {
        Sum sum{};
        const std::size_t end = run_end(runs, run, node.children.size());
        for (std::size_t slot = run_begin(runs, run); slot < end; ++slot) {
            const std::optional<NodeView> child = node_of(doc, node.children[slot]);
            if (!child)
                continue;
            if (keep_slots)
                slots_[child->id - 1] = static_cast<std::uint32_t>(slot);
            Rule::add(sum, node, sum_of(doc, *child));
        }
        runs.sums[run] = std::move(sum);
    };
    if (afresh) {
        for (std::size_t run = 0; run < count; ++run)
            sum_run(run);
        for (std::size_t group = 0; group < runs.groups.size(); ++group)
            sum_group(node, runs, group);
        return;
    }
    // The marked slots are in order, so the runs and groups they fall in come in order too.
    const bool regroup = !runs.stale.empty();
    for (const std::uint32_t run : std::exchange(runs.stale, {}))
        sum_run(run);
    std::size_t last_run = count;
    std::size_t last_group = runs.groups.size();
    for (const std::uint32_t slot : done.marked_slots)
        if (const std::size_t run = run_of(runs, slot); std::exchange(last_run, run) != run)
            sum_run(run);
    if (regroup) {
        for (std::size_t group = 0; group < runs.groups.size(); ++group)
            sum_group(node, runs, group);
    } else {
        for (const std::uint32_t slot : done.marked_slots)
            if (const std::size_t group = run_of(runs, slot) / runs.group_length;
                std::exchange(last_group, group) != group)
                sum_group(node, runs, group);
    }
    for (const Sum& group : runs.groups)
        Rule::add(done.sum, node, group);
}

/// Summed child by child, a node of very many children has added their sums into its runs on the way, and
/// only their places and the groups are left to note.
template <typename Rule>
void SubtreeTally<Rule>::finish_gathering(const Document& doc, const NodeView& node, Runs& runs)
{
    if (!runs.ascending) {
        slots_.resize(std::max(slots_.size(), counted_nodes_));
        for (std::size_t slot = 0; slot < node.children.size(); ++slot)
            if (const std::optional<NodeView> child = node_of(doc, node.children[slot]))
                slots_[child->id - 1] = static_cast<std::uint32_t>(slot);
    }
    for (std::size_t group = 0; group < runs.groups.size(); ++group)
        sum_group(node, runs, group);
}

/// Keeps the nodes that changed but that the recount did not reach, which are still marked, for the next
/// count: they may come back into the tree without changing again. The top of a detached part is the
/// exception, since linking it again changes it. Then clears the marks that are left.
template <typename Rule>
void SubtreeTally<Rule>::settle(const Document& doc)
{
    for (std::size_t index : candidates_)
        if (marked_[index] && doc.nodes[index].parent != kNoNode)
            unsettled_.push_back(index);
    candidates_.clear();
    for (std::size_t index : marked_list_)
        marked_[index] = false;
    marked_list_.clear();
}

template <typename Rule>
bool SubtreeTally<Rule>::slow(const Sum& own)
{
    if constexpr (requires { Rule::slow_to_recount(own); })
        return Rule::slow_to_recount(own);
    return false;
}

/// Whether a node just summed keeps its sum: where its own count is slow, where adding its subtree up
/// afresh reads many nodes, and where its children are summed in runs.
template <typename Rule>
bool SubtreeTally<Rule>::kept(const NodeView& node, bool slow_own, std::uint32_t reads)
{
    return slow_own ||
           (!node.children.empty() && (reads > kSmallSubtree || node.children.size() > kManyChildren));
}

/// The sum of a node as of the last count: kept, or else added up afresh from its small subtree.
template <typename Rule>
typename SubtreeTally<Rule>::Sum SubtreeTally<Rule>::sum_of(const Document& doc, const NodeView& node) const
{
    if (const Sum* sum = sums_.find(node.id - 1))
        return *sum;
    std::uint32_t reads = 0;
    return summed_afresh(doc, node, reads);
}

/// Adds up a subtree that keeps no sum from its nodes, taking kept sums where it meets them, and counts
/// in `reads` the nodes it read. A subtree that keeps no sum reads at most `kSmallSubtree`; the walk
/// stops past that, so that one asked for while its sums are being made, round a loop, ends.
template <typename Rule>
typename SubtreeTally<Rule>::Sum SubtreeTally<Rule>::summed_afresh(const Document& doc, const NodeView& node,
                                                                   std::uint32_t& reads) const
{
    reads = more_reads(reads, 1);
    Sum sum = rule_.own(node);
    for (const NodeId id : node.children) {
        if (reads > kSmallSubtree)
            break;
        const std::optional<NodeView> child = node_of(doc, id);
        if (!child)
            continue;
        if (const Sum* held = sums_.find(id - 1)) {
            reads = more_reads(reads, 1);
            Rule::add(sum, node, *held);
        } else {
            Rule::add(sum, node, summed_afresh(doc, *child, reads));
        }
    }
    return sum;
}

/// Adds the sum of the child at `slot` of the node being summed, which adding that child up afresh
/// would read `reads` nodes for.
template <typename Rule>
template <typename Frame>
void SubtreeTally<Rule>::add_child(Frame& parent, const NodeView& node, std::size_t slot, Sum sum,
                                   std::uint32_t reads) const
{
    parent.reads = more_reads(parent.reads, reads);
    if (parent.gathering)
        Rule::add(parent.gathering->sums[slot / parent.gathering->length], node, sum);
    Rule::add(parent.sum, node, sum);
}

/// Keeps the new sum of a node that was counted again. A sum once kept is kept on, also when the node
/// comes to hold little.
template <typename Rule>
void SubtreeTally<Rule>::keep(const NodeView& node, const Open& done)
{
    if (Sum* held = sums_.find(node.id - 1))
        *held = done.sum;
    else if (kept(node, done.slow_own, done.reads))
        sums_.insert(node.id - 1) = done.sum;
}

}  // namespace quorvel
