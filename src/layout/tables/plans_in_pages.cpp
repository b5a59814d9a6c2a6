#include "layout/tables/plans_in_pages.h"

#include <algorithm>
#include <utility>

namespace quorvel::flow {
namespace {

/// Beyond so many changed nodes, measuring every table again costs little more than sorting out what changed.
constexpr std::size_t kMostChangedNodes = 4096;

/// So many tables' measures are kept however few the last layout met.
constexpr std::size_t kFewKept = 64;

/// Whether a block reads as it did but for the list of its children, which the plan of a table in it does not
/// read: the blocks beside a table space it, not its plan.
bool alike_but_children(const NodeView& now, const NodeView& before)
{
    return now.id == before.id && now.parent == before.parent && now.kind == before.kind &&
           now.expanded == before.expanded && now.level == before.level &&
           now.attributes == before.attributes && now.spans == before.spans;
}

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
    earlier_ = std::exchange(latest_, doc);
    reshaped_.clear();
    holders_.clear();
    holder_bits_.reset();
    std::size_t changes = 0;
    all_changed_ = earlier_.root != latest_.root;
    const auto hold_up = [&](const Document& state, NodeId id) {
        for (std::size_t depth = 0; state.has(id) && depth < kMostChangedNodes; ++depth) {
            holders_.insert(id);
            holder_bits_.set(id % holder_bits_.size());
            id = state.get(id).parent;
        }
    };
    if (!all_changed_)
        latest_.nodes.differences(earlier_.nodes, [&](std::size_t index) {
            if (++changes > kMostChangedNodes) {
                all_changed_ = true;
                return false;
            }
            const auto id = static_cast<NodeId>(index + 1);
            // Only a block that holds others can stand around a table; a paragraph typed in is not
            // looked for above every table.
            if (latest_.has(id) && !latest_.get(id).children.empty() &&
                !alike_but_children(latest_.get(id), earlier_.get(id)))
                reshaped_.insert(id);
            hold_up(latest_, id);
            hold_up(earlier_, id);
            return true;
        });
    // The measures that the last layout found or kept were taken for what is now the state before; those of
    // tables that it did not meet, as deleted ones, are let go of once they are many.
    if (!all_changed_ && kept_.size() > 2 * std::exchange(found_since_catch_up_, 0) + kFewKept)
        compact();
    if (all_changed_) {
        kept_.clear();
        rare_.clear();
        cells_.clear();
        widths_.clear();
        spent_ = 0;
    }
}

bool PlansInPages::reshaped_around(NodeId table) const
{
    for (NodeId around = latest_.get(table).parent; latest_.has(around); around = latest_.get(around).parent)
        if (reshaped_.contains(around))
            return true;
    return false;
}

inline bool PlansInPages::unchanged(NodeId table) const
{
    // Most often nothing that holds others changed, and the table is told from the holders by its bit.
    if (all_changed_ || (holder_bits_.test(table % holder_bits_.size()) && holders_.contains(table)))
        return false;
    return reshaped_.empty() || !reshaped_around(table);
}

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

void PlansInPages::still_hold(const Pass& pass, std::span<const NodeId> tables)
{
    catch_up(pass.doc);
    const Stamp latest = latest_.stamp();
    const Stamp earlier = earlier_.stamp();
    for (const NodeId table : tables) {
        const auto found = kept_.find(table);
        if (found == kept_.end())
            continue;
        Kept& kept = found->second;
        ++found_since_catch_up_;
        if (kept.made_for == earlier && unchanged(table))
            kept.made_for = latest;
    }
}

std::optional<TableMeasures> PlansInPages::find(const Pass& pass, const NodeView& table,
                                                const TablePlanKey& key)
{
    catch_up(pass.doc);
    const auto found = kept_.find(table.id);
    if (found == kept_.end())
        return std::nullopt;
    Kept& kept = found->second;
    const bool holds =
        kept.made_for == latest_.stamp() || (kept.made_for == earlier_.stamp() && unchanged(table.id));
    TablePlanKey look = key;
    look.table = kNoNode;
    ++found_since_catch_up_;
    if (!holds || looks_[kept.look] != look)
        return std::nullopt;
    kept.made_for = latest_.stamp();
    TableMeasures measures{.cells = part_of(cells_, kept.cells_at, kept.cells),
                           .widths = part_of(widths_, kept.widths_at, kept.columns)};
    if (kept.rare) {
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
    ++found_since_catch_up_;
    const TableMeasures measures = measures_of(plan);
    if (const auto found = kept_.find(key.table); found != kept_.end()) {
        spent_ += found->second.cells + found->second.columns;
        if (found->second.rare)
            rare_.erase(key.table);
    }
    if (spent_ > cells_.size() + widths_.size() - spent_)
        compact();
    const bool rare =
        !measures.cell_baselines.empty() || !measures.decimals.empty() || !measures.decimal_right.empty();
    kept_.insert_or_assign(key.table, Kept{.made_for = latest_.stamp(),
                                           .look = look_of(key),
                                           .cells_at = static_cast<std::uint32_t>(cells_.size()),
                                           .cells = static_cast<std::uint32_t>(measures.cells.size()),
                                           .widths_at = static_cast<std::uint32_t>(widths_.size()),
                                           .columns = static_cast<std::uint32_t>(measures.widths.size()),
                                           .rare = rare});
    cells_.insert(cells_.end(), measures.cells.begin(), measures.cells.end());
    widths_.insert(widths_.end(), measures.widths.begin(), measures.widths.end());
    if (rare)
        rare_.insert_or_assign(
            key.table,
            Rare{.cell_baselines = {measures.cell_baselines.begin(), measures.cell_baselines.end()},
                 .decimals = {measures.decimals.begin(), measures.decimals.end()},
                 .decimal_right = {measures.decimal_right.begin(), measures.decimal_right.end()}});
}

void PlansInPages::compact()
{
    // Those taken for neither of the two latest states can hold for no later one.
    std::erase_if(kept_, [&](const auto& entry) {
        const Stamp made_for = entry.second.made_for;
        const bool gone = made_for != earlier_.stamp() && made_for != latest_.stamp();
        if (gone && entry.second.rare)
            rare_.erase(entry.first);
        return gone;
    });
    std::vector<TablePlan::Cell> cells;
    std::vector<double> widths;
    std::size_t cell_count = 0;
    std::size_t column_count = 0;
    for (const auto& [table, kept] : kept_) {
        cell_count += kept.cells;
        column_count += kept.columns;
    }
    cells.reserve(cell_count);
    widths.reserve(column_count);
    for (auto& [table, kept] : kept_) {
        const std::span<const TablePlan::Cell> own = part_of(cells_, kept.cells_at, kept.cells);
        kept.cells_at = static_cast<std::uint32_t>(cells.size());
        cells.insert(cells.end(), own.begin(), own.end());
        const std::span<const double> own_widths = part_of(widths_, kept.widths_at, kept.columns);
        kept.widths_at = static_cast<std::uint32_t>(widths.size());
        widths.insert(widths.end(), own_widths.begin(), own_widths.end());
    }
    cells_ = std::move(cells);
    widths_ = std::move(widths);
    spent_ = 0;
}

std::size_t PlansInPages::bytes() const
{
    constexpr std::size_t kPerEntry = 2 * sizeof(void*);  // A node of the map and its bucket, about.
    std::size_t bytes = cells_.capacity() * sizeof(TablePlan::Cell) + widths_.capacity() * sizeof(double) +
                        kept_.size() * (sizeof(NodeId) + sizeof(Kept) + kPerEntry) +
                        kept_.bucket_count() * sizeof(void*);
    for (const auto& [table, rare] : rare_)
        bytes += sizeof(Rare) + rare.cell_baselines.capacity() * sizeof(float) +
                 rare.decimals.capacity() * sizeof(DecimalPart) +
                 rare.decimal_right.capacity() * sizeof(double);
    return bytes;
}

}  // namespace quorvel::flow
