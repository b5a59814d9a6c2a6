#pragma once

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "layout/tables/table_plan.h"
#include "layout/tables/table_plan_cache.h"

namespace quorvel::flow {

/// What the plans of the tables of a long column cut into pages found by measuring their cells, which the
/// column, laid out whole at every change, would otherwise measure again for every table at every letter.
/// Each table keeps its measures alone, a few numbers a cell, not its plan: the plan is made again from them
/// by reading the table's grid, and only a table that an edit touched is measured again. They are kept with
/// the two latest states of the document that the column was laid out from, and what changed between them.
class PlansInPages {
public:
    /// The measures kept for a table, where they may serve the pass's document as they are: neither the table
    /// nor a node in it has changed since they were taken, nor a block around it but in its list of
    /// children, and the key is the same. Valid until the next `keep`.
    std::optional<TableMeasures> find(const Pass& pass, const NodeView& table, const TablePlanKey& key);

    /// Keeps the measures of the tables that the pass took over as they stood, unchanged, without planning
    /// them, as `find` keeps those it finds to hold.
    void still_hold(const Pass& pass, std::span<const NodeId> tables);

    /// Keeps the measures of a plan made afresh for the pass's document.
    void keep(const Pass& pass, const TablePlanKey& key, const TablePlan& plan);

    /// The tables kept, and the bytes that their measures take.
    std::size_t size() const { return kept_.size(); }
    std::size_t bytes() const;

private:
    /// Takes `doc` as the latest state, finds what changed since the one before, and forgets the measures
    /// that were taken for neither.
    void catch_up(const Document& doc);

    /// Whether the measures of `table`, taken for the state before the latest, hold for the latest too.
    bool unchanged(NodeId table) const;
    /// Whether a block around `table` in the latest state changed between the two other than in its children.
    bool reshaped_around(NodeId table) const;

    /// The number of a key's look, all of it but the table.
    std::uint32_t look_of(const TablePlanKey& key);

    /// Moves the measures still kept to the front of their lists, once most of those lists hold measures no
    /// table keeps.
    void compact();

    struct Kept {
        Stamp made_for = 0;  ///< The stamp of the document they were taken for, or last found to hold for.
        std::uint32_t look = 0;
        std::uint32_t cells_at = 0;
        std::uint32_t cells = 0;
        std::uint32_t widths_at = 0;
        std::uint32_t columns = 0;
        bool rare = false;  ///< Some cell is set on its baseline, or some column on decimal points.
    };

    /// What few tables' plans hold beside their cells and widths.
    struct Rare {
        std::vector<float> cell_baselines;
        std::vector<DecimalPart> decimals;
        std::vector<double> decimal_right;
    };

    std::unordered_map<NodeId, Kept> kept_;
    std::unordered_map<NodeId, Rare> rare_;
    std::vector<TablePlan::Cell> cells_;
    std::vector<double> widths_;
    std::size_t spent_ = 0;                 ///< The entries of `cells_` and `widths_` that no table keeps.
    std::size_t found_since_catch_up_ = 0;  ///< The tables found or kept since the latest state was taken.
    std::vector<TablePlanKey> looks_;       ///< With no table; few.

    Document earlier_;
    Document latest_;
    bool all_changed_ = false;  ///< So much changed that no measures are taken to hold.
    /// The nodes holding others in the latest state that changed between the two other than in the list of
    /// their children: those that may stand around a table.
    std::unordered_set<NodeId> reshaped_;
    /// Every node that changed between them, and every node above it in either state.
    std::unordered_set<NodeId> holders_;
    /// A bit for the holders' ids modulo its size, so that most tables are told from them without a look-up.
    std::bitset<1024> holder_bits_;
};

}  // namespace quorvel::flow
