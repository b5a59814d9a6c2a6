/*
 * Keeps the measures of tables between layouts, so that a table no change has reached can be
 * planned without measuring its cells again. The cells and widths of all tables lie one after
 * another in two shared lists, and `kept_` tells where each table's part begins. Storing or
 * handing out measures begins with `catch_up`, which compares the document with the one last seen,
 * drops the measures of tables changed within, and notes changed blocks under a rising state
 * number. Measures are refused where a block around their table has a note newer than they are.
 */
#include "layout/tables/plans_in_pages.h"

#include <algorithm>
#include <utility>

namespace quorvel::flow {
namespace {

/// Beyond so many changed nodes, measuring every table again costs little more than sorting out what changed.
constexpr std::size_t kMostChangedNodes = 4096;

/// Whether a block reads as it did but for the list of its children, which the plan of a table in it does not
/// read: the blocks beside a table space it, not its plan.
bool alike_but_children(const NodeView& now, const NodeView& before)
{
    return now.id == before.id && now.parent == before.parent && now.kind == before.kind &&
           now.expanded == before.expanded && now.level == before.level &&
           now.attributes == before.attributes && now.spans == before.spans;
}

// The view is void once `list` reallocates or is replaced.
template <typename T>
std::span<const T> part_of(const std::vector<T>& list, std::uint32_t at, std::uint32_t count)
{
    return std::span<const T>(list).subspan(at, count);
}

}  // namespace

void PlansInPages::catch_up(const Document& doc)
{
    if (doc.stamp() == latest_.stamp() && doc.root == latest_.root)
        return;
    const Document earlier = std::exchange(latest_, doc);
    // Raised before the differences are read, so that a block noted below gets a number above the
    // `taken` of all measures kept so far.
    ++state_;
    std::size_t changes = 0;
    bool all_changed = earlier.root != latest_.root;
    // A table that a change reached, in it or above it in either state, plans from its measures no more.
    const auto forget_up = [&](const Document& state, NodeId id) {
        for (std::size_t depth = 0; state.has(id) && depth < kMostChangedNodes; ++depth) {
            forget(id);
            id = state.get(id).parent;
        }
    };
    if (!all_changed)
        latest_.nodes.differences(earlier.nodes, [&](std::size_t index) {
            if (++changes > kMostChangedNodes) {
                // Everything is cleared below, so it does not matter which measures were forgotten
                // before the limit was passed.
                all_changed = true;
                return false;
            }
            const auto id = static_cast<NodeId>(index + 1);
            // Only a block that holds others can stand around a table; a paragraph typed in is not
            // looked for above every table.
            if (latest_.has(id) && !latest_.get(id).children.empty() &&
                !alike_but_children(latest_.get(id), earlier.get(id)))
                reshaped_.insert_or_assign(id, state_);
            // Both walks are needed: a node moved from one table to another is found under the new
            // one through its latest parents and under the old one through its earlier parents. A
            // node that one state lacks ends that walk at once.
            forget_up(latest_, id);
            forget_up(earlier, id);
            return true;
        });
    if (all_changed) {
        kept_.clear();
        rare_.clear();
        cells_.clear();
        widths_.clear();
        reshaped_.clear();
        reshaped_pruned_at_ = 0;
        // The lists are empty now, so nothing in them is spent, whatever `forget` counted on the
        // way here.
        spent_ = 0;
        alike_.reset();
    }
    prune_reshaped();
}

void PlansInPages::prune_reshaped()
{
    // A note tells against measures taken before it alone, and a block no longer in the document stands
    // around no table; one that an undo brings back is noted again as it returns.
    constexpr std::size_t kFewest = 16;
    // Waiting until the notes have doubled spreads the cost of looking through them: if 10 were
    // left last time, the next pass comes at 20; if 3 were left, at 16.
    if (reshaped_.size() < std::max(kFewest, 2 * reshaped_pruned_at_))
        return;
    // With nothing kept, this stays at the current state and every note goes.
    std::uint64_t oldest = state_;
    kept_.for_each([&](std::size_t, const Kept& kept) { oldest = std::min(oldest, kept.taken); });
    if (alike_)
        oldest = std::min(oldest, alike_->taken);
    std::erase_if(reshaped_,
                  [&](const auto& note) { return note.second <= oldest || !latest_.has(note.first); });
    reshaped_pruned_at_ = reshaped_.size();
}

// Measures taken at state 5 are refused by a note of 6; taken anew at 6 they pass, since they were
// taken with that change already in the document.
bool PlansInPages::reshaped_since(NodeId block, std::uint64_t taken) const
{
    const auto found = reshaped_.find(block);
    return found != reshaped_.end() && found->second > taken;
}

// Starts at the parent, because a change to the table's own node has already dropped its measures
// in `catch_up`. The table must be in the latest document.
bool PlansInPages::reshaped_around(NodeId table, std::uint64_t taken) const
{
    if (reshaped_.empty())
        return false;
    for (NodeId around = latest_.get(table).parent; latest_.has(around); around = latest_.get(around).parent)
        if (reshaped_since(around, taken))
            return true;
    return false;
}

void PlansInPages::forget(NodeId table)
{
    const Kept* const kept = kept_.find(table);
    if (!kept)
        return;
    // Its cells and widths stay in the shared lists, where no entry points to them any more, until
    // `compact` leaves them out.
    spent_ += kept->cells + kept->columns;
    if (kept->rare)
        rare_.erase(table);
    kept_.erase(table);
}

// The number of the key with its table blanked out, so that tables planned under the same
// conditions share one entry. New looks go at the end, which keeps the numbers already held in
// `kept_` valid.
std::uint32_t PlansInPages::look_of(const TablePlanKey& key)
{
    TablePlanKey look = key;
    look.table = kNoNode;
    const auto found = std::ranges::find(looks_, look);
    if (found != looks_.end())
        return static_cast<std::uint32_t>(found - looks_.begin());
    looks_.push_back(look);
    return static_cast<std::uint32_t>(looks_.size() - 1);
}

std::optional<TableMeasures> PlansInPages::find(const Pass& pass, const NodeView& table,
                                                const TablePlanKey& key)
{
    // Has to come before the lookup, which could otherwise find measures that a change since has
    // made stale.
    catch_up(pass.doc);
    const Kept* const kept = kept_.find(table.id);
    if (!kept)
        return std::nullopt;
    TablePlanKey look = key;
    look.table = kNoNode;
    if (looks_[kept->look] != look || reshaped_around(table.id, kept->taken))
        return std::nullopt;
    // Cells and widths are views into the shared lists, so they must be used before the next
    // `keep`, or a `catch_up` that clears all, moves or drops what they show.
    TableMeasures measures{.cells = part_of(cells_, kept->cells_at, kept->cells),
                           .widths = part_of(widths_, kept->widths_at, kept->columns)};
    if (kept->rare) {
        const Rare& rare = rare_.at(table.id);
        measures.cell_baselines = rare.cell_baselines;
        measures.decimals = rare.decimals;
        measures.decimal_right = rare.decimal_right;
    }
    return measures;
}

void PlansInPages::keep(const Pass& pass, const TablePlanKey& key, const TablePlan& plan)
{
    catch_up(pass.doc);
    const TableMeasures measures = measures_of(plan);
    forget(key.table);
    // Compacts once more than half of the entries are spent: of 1000, 501 spent against 499 in use
    // do it, 500 against 500 do not. Copying is thus paid for by at least as many entries given
    // up.
    if (spent_ > cells_.size() + widths_.size() - spent_)
        compact();
    const bool rare =
        !measures.cell_baselines.empty() || !measures.decimals.empty() || !measures.decimal_right.empty();
    // The places are the lists' sizes before this table's entries are appended below; appending
    // first would point past them.
    kept_.insert(key.table) = Kept{.taken = state_,
                                   .look = look_of(key),
                                   .cells_at = static_cast<std::uint32_t>(cells_.size()),
                                   .cells = static_cast<std::uint32_t>(measures.cells.size()),
                                   .widths_at = static_cast<std::uint32_t>(widths_.size()),
                                   .columns = static_cast<std::uint32_t>(measures.widths.size()),
                                   .rare = rare};
    cells_.insert(cells_.end(), measures.cells.begin(), measures.cells.end());
    widths_.insert(widths_.end(), measures.widths.begin(), measures.widths.end());
    if (rare)
        rare_.insert_or_assign(
            key.table,
            Rare{.cell_baselines = {measures.cell_baselines.begin(), measures.cell_baselines.end()},
                 .decimals = {measures.decimals.begin(), measures.decimals.end()},
                 .decimal_right = {measures.decimal_right.begin(), measures.decimal_right.end()}});
}

// Copies the parts still in use into new lists and replaces the old ones only after the last copy,
// since each part is read through its old place. `rare_` is found by table and not by place, so it
// needs no change.
void PlansInPages::compact()
{
    SparseArray<Kept> still_kept;
    std::vector<TablePlan::Cell> cells;
    std::vector<double> widths;
    std::size_t cell_count = 0;
    std::size_t column_count = 0;
    kept_.for_each([&](std::size_t, const Kept& kept) {
        cell_count += kept.cells;
        column_count += kept.columns;
    });
    cells.reserve(cell_count);
    widths.reserve(column_count);
    kept_.for_each([&](std::size_t table, const Kept& kept) {
        Kept& moved = still_kept.insert(table) = kept;
        const std::span<const TablePlan::Cell> own = part_of(cells_, kept.cells_at, kept.cells);
        moved.cells_at = static_cast<std::uint32_t>(cells.size());
        cells.insert(cells.end(), own.begin(), own.end());
        const std::span<const double> own_widths = part_of(widths_, kept.widths_at, kept.columns);
        moved.widths_at = static_cast<std::uint32_t>(widths.size());
        widths.insert(widths.end(), own_widths.begin(), own_widths.end());
    });
    kept_ = std::move(still_kept);
    cells_ = std::move(cells);
    widths_ = std::move(widths);
    spent_ = 0;
}

// Hands the cells over rather than lending them: once the key matches, nothing stays kept, even
// where the cells prove outdated and an empty set is returned. With another key, what is kept
// stays.
AlikeCells PlansInPages::alike_cells(const Pass& pass, const TablePlanKey& key)
{
    catch_up(pass.doc);
    if (!alike_ || alike_->key != key)
        return {};
    AlikeKept kept = std::move(*alike_);
    // The table itself is asked about too, because `forget` does not touch these cells. A row
    // added to the table changes just its list of children, so they outlast it.
    alike_.reset();
    // What a cell's measure depends on beside its text stands as it stood where neither the table nor a
    // block around it changed but in its list of children.
    if (reshaped_since(key.table, kept.taken) || reshaped_around(key.table, kept.taken))
        return {};
    return std::move(kept.cells);
}

// One set is held at a time, so this replaces that of any other key.
void PlansInPages::keep_alike_cells(const Pass& pass, const TablePlanKey& key, AlikeCells alike)
{
    catch_up(pass.doc);
    if (alike_) {
        alike_->key = key;
        alike_->taken = state_;
        alike_->cells = std::move(alike);
    } else {
        alike_.emplace(AlikeKept{.key = key, .taken = state_, .cells = std::move(alike)});
    }
}

// Counts the room the lists have taken, spent entries included, and leaves out the looks, the
// notes and the alike cells.
std::size_t PlansInPages::bytes() const
{
    std::size_t bytes = cells_.capacity() * sizeof(TablePlan::Cell) + widths_.capacity() * sizeof(double) +
                        kept_.room() * sizeof(Kept);
    for (const auto& [table, rare] : rare_)
        bytes += sizeof(Rare) + rare.cell_baselines.capacity() * sizeof(float) +
                 rare.decimals.capacity() * sizeof(DecimalPart) +
                 rare.decimal_right.capacity() * sizeof(double);
    return bytes;
}

}  // namespace quorvel::flow
