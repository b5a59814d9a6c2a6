#include "layout/tables/table_plan_cache.h"

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "foundation/hash_mix.h"
#include "layout/tables/table_planner.h"
#include "typeset/fonts/font_role.h"

namespace quorvel::flow {
namespace {

constexpr std::size_t kMaxPlans = 4;

/// Beyond so many changed nodes or cells, measuring the whole table again costs little more than sorting
/// out what changed.
constexpr std::size_t kMostChangedNodes = 4096;
constexpr std::size_t kMostEditedCells = 256;

/// Sorts the nodes that changed into those that leave the plan alone, those inside one of its cells, and
/// those that the plan reads itself.
class EditSorter {
public:
    EditSorter(const Document& earlier, const Document& now, NodeId table)
        : earlier_(earlier), now_(now), table_(table)
    {
        // The blocks around a table decide the fonts and the spacing inside it.
        for (NodeId around = table; now.has(around); around = now.get(around).parent)
            around_.push_back(around);
    }

    /// False once the edit asks for a fresh plan.
    bool take(NodeId id)
    {
        if (++changed_ > kMostChangedNodes || std::ranges::find(around_, id) != around_.end())
            return refuse();
        // A node under the table lies below one of its children and that child's child, when it is in a cell.
        NodeId below_child = kNoNode;
        NodeId child = kNoNode;
        NodeId node = id;
        for (std::size_t depth = 0; now_.has(node) && node != table_; ++depth) {
            if (depth == kMostChangedNodes)
                return refuse();
            below_child = std::exchange(child, node);
            node = now_.get(node).parent;
        }
        if (node != table_)
            return true;
        // The plan lists the captions, which are otherwise laid out apart from it.
        if (child == id && now_.get(child).kind != earlier_.get(child).kind)
            return refuse();
        const bool row = now_.get(child).kind == NodeKind::Row || earlier_.get(child).kind == NodeKind::Row;
        if (!row)
            return true;
        if (child == id || now_.get(below_child).kind != NodeKind::Cell)
            return refuse();
        if (std::ranges::find(edit_.cells, below_child) == edit_.cells.end()) {
            if (edit_.cells.size() == kMostEditedCells)
                return refuse();
            edit_.cells.push_back(below_child);
        }
        return true;
    }

    TableEdit edit() && { return std::move(edit_); }

private:
    bool refuse()
    {
        edit_ = {.whole = true};
        return false;
    }

    const Document& earlier_;
    const Document& now_;
    NodeId table_;
    std::vector<NodeId> around_;
    std::size_t changed_ = 0;
    TableEdit edit_;
};

}  // namespace

std::optional<TablePlanKey> table_plan_key(Pass& pass, const NodeView& table, double width)
{
    // A table in a cell or in a measurement is planned again with the cell around it.
    if (pass.scope.table_depth > 0 || pass.scope.measuring)
        return std::nullopt;
    return TablePlanKey{.table = table.id,
                        .fonts = pass.fonts_hash,
                        .style = pass.scope.style,
                        .style_number = pass.scope.style_number,
                        .settings = pass.settings,
                        .width = width};
}

TableEdit table_edit(const Document& earlier, const Document& now, NodeId table)
{
    if (earlier.root != now.root)
        return {.whole = true};
    EditSorter sorter(earlier, now, table);
    now.nodes.differences(earlier.nodes, [&](std::size_t index) { return sorter.take(index + 1); });
    return std::move(sorter).edit();
}

namespace {

/// The rows of a planned table that a layout may show, and those above them whose heights place them: where
/// the view holds a row, the band moves with it, so those within a band's reach of it; else all from the
/// first down to the band's bottom. A row is never lower than its insets.
RowsToSettle rows_to_settle(const Pass& pass, const TablePlan& plan, double rows_top)
{
    const LayoutViewport band = pass.band();
    if (!pass.request.band_rows_first || !band.limited() || plan.rows.most_spanned > 1)
        return {};
    const double lowest_row = 2 * plan.pad_y + 2;
    const auto rows_within = [&](double height) {
        return static_cast<std::size_t>(std::ceil(std::max(height, 0.0) / lowest_row)) + 2;
    };
    const HeldRow& held = pass.request.held_row;
    if (held.rows && held.rows == plan.rows.nodes) {
        const std::size_t reach = rows_within(band.band_bottom() - band.band_top());
        return {.first = held.row - std::min(held.row, reach),
                .end = held.row + reach,
                .band_reach = held.row < plan.rows.tops->rows() ? (*plan.rows.tops)[held.row] + held.below +
                                                                      band.bottom - band.top + band.margin
                                                                : std::numeric_limits<double>::infinity(),
                .band_height = band.band_bottom() - band.band_top(),
                .held_row = held.row};
    }
    return {.first = 0,
            .end = rows_within(band.band_bottom()),
            .band_reach = band.band_bottom() - rows_top,
            .band_height = band.band_bottom() - band.band_top()};
}

}  // namespace

const TablePlan* TablePlanCache::find(Pass& pass, const NodeView& table, const TablePlanKey& key,
                                      double rows_top)
{
    const auto found = std::ranges::find(plans_, key, &Kept::key);
    if (found == plans_.end()) {
        // The table is planned afresh for this key, and its plan for another, which the new one would take
        // the place of, is let go of before, so that the two are not held at once.
        std::erase_if(plans_, [&](const Kept& kept) { return kept.key.table == key.table; });
        return nullptr;
    }
    std::rotate(found, found + 1, plans_.end());
    Kept& kept = plans_.back();
    if (kept.doc.stamp() == pass.doc.stamp()) {
        settle_rows_left_out(pass, kept.plan, key.width, rows_to_settle(pass, kept.plan, rows_top));
        return &kept.plan;
    }
    const TableEdit edit = table_edit(kept.doc, pass.doc, table.id);
    const std::size_t unsettled = pass.unsettled;
    const RowsToSettle rows = rows_to_settle(pass, kept.plan, rows_top);
    if (edit.whole || !replan_cells(pass, table, edit.cells, kept.doc, kept.plan, key.width, rows) ||
        pass.unsettled != unsettled) {
        plans_.pop_back();
        return nullptr;
    }
    kept.doc = pass.doc;
    return &kept.plan;
}

void TablePlanCache::store(const TablePlanKey& key, TablePlan plan, const Document& doc)
{
    std::erase_if(plans_, [&](const Kept& kept) { return kept.key.table == key.table; });
    if (plans_.size() == kMaxPlans)
        plans_.erase(plans_.begin());
    plans_.push_back({key, std::move(plan), doc});
}

}  // namespace quorvel::flow
