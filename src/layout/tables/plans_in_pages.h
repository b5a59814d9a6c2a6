#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "layout/sparse_array.h"
#include "layout/tables/cell_measurement.h"
#include "layout/tables/table_plan.h"
#include "layout/tables/table_plan_cache.h"

namespace quorvel::flow {

/// What the plans of the tables of a long column cut into pages found by measuring their cells, which the
/// column, laid out whole at every change, would otherwise measure again for every table at every letter.
/// Each table keeps its measures alone, a few numbers a cell, not its plan: the plan is made again from them
/// by reading the table's grid, and only a table that an edit touched is measured again. The measures of a
/// table hold from the state of the document they were taken for until a change reaches the table: each
/// state is compared with the one before as it comes, and the measures of the tables that the changes reach
/// are let go then, so that the tables that a pass takes over unchanged are told nothing.
class PlansInPages {
public:
    /// The measures kept for a table, where they may serve the pass's document as they are: neither the table
    /// nor a node in it has changed since they were taken, nor a block around it but in its list of
    /// children, and the key is the same. Valid until the next `keep`.
    std::optional<TableMeasures> find(const Pass& pass, const NodeView& table, const TablePlanKey& key);

    /// Keeps the measures of a plan made afresh for the pass's document.
    void keep(const Pass& pass, const TablePlanKey& key, const TablePlan& plan);

    /// The measures of cells by their texts that the table of `key` took when it was last planned afresh,
    /// where nothing but the contents of its cells has changed since: a letter in a table lets the measures
    /// of its plan go, and the plan after it then measures only the cells whose texts the letter changed.
    /// Empty for any other table or key.
    AlikeCells alike_cells(const Pass& pass, const TablePlanKey& key);

    /// Keeps the measures by their texts that the plan of `key`, made afresh for the pass's document, took,
    /// in place of those of the table kept before.
    void keep_alike_cells(const Pass& pass, const TablePlanKey& key, AlikeCells alike);

    /// The tables kept, and the bytes that their measures take.
    std::size_t size() const { return kept_.size(); }
    std::size_t bytes() const;

private:
    /// Takes `doc` as the latest state, and lets go of the measures of the tables that changed since the one
    /// before.
    void catch_up(const Document& doc);

    /// Lets go of the notes of blocks reshaped that no measures kept can be older than, and of blocks no
    /// longer in the document, once the notes have doubled since the last time.
    void prune_reshaped();

    /// Whether a block around `table` changed other than in its children after the state numbered `taken`.
    bool reshaped_around(NodeId table, std::uint64_t taken) const;
    /// Whether `block` itself did.
    bool reshaped_since(NodeId block, std::uint64_t taken) const;

    /// The number of a key's look, all of it but the table.
    std::uint32_t look_of(const TablePlanKey& key);

    /// Lets go of the measures of a table, if it has some.
    void forget(NodeId table);

    /// Moves the measures still kept to the front of their lists, once most of those lists hold measures no
    /// table keeps.
    void compact();

    struct Kept {
        std::uint64_t taken = 0;  ///< The number of the state of the document they were taken for.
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

    /// By the tables' ids.
    SparseArray<Kept> kept_;
    std::unordered_map<NodeId, Rare> rare_;
    std::vector<TablePlan::Cell> cells_;
    std::vector<double> widths_;
    std::size_t spent_ = 0;            ///< The entries of `cells_` and `widths_` that no table keeps.
    std::vector<TablePlanKey> looks_;  ///< With no table; few.

    /// The measures by their texts of the table last planned afresh, with its key and the number of the
    /// state they were taken for.
    struct AlikeKept {
        TablePlanKey key;
        std::uint64_t taken = 0;
        AlikeCells cells;
    };
    std::optional<AlikeKept> alike_;

    Document latest_;
    /// The number of the latest state among those caught up with, one on from the state before: a state
    /// that an undo takes again keeps its stamp, so these tell the order they came in.
    std::uint64_t state_ = 0;
    /// The nodes holding others that changed other than in the list of their children, with the number of
    /// the latest state that they changed for: those that may stand around a table.
    std::unordered_map<NodeId, std::uint64_t> reshaped_;
    std::size_t reshaped_pruned_at_ = 0;  ///< How many of those notes were left by the last pruning.
};

}  // namespace quorvel::flow
