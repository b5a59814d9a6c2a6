#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "layout/tables/table_plan.h"

namespace quorvel::flow {

/// Everything that a table's plan depends on but the document.
struct TablePlanKey {
    NodeId table = kNoNode;
    std::size_t fonts = 0;
    const DocStyle* style = nullptr;
    std::uint32_t style_number = 0;
    LayoutSettings settings{};
    double width = 0;

    bool operator==(const TablePlanKey&) const = default;
};

/// The key of a table that is in no other and may be kept; nothing for one whose plan depends on more than
/// the key and the document say.
std::optional<TablePlanKey> table_plan_key(Pass& pass, const NodeView& table, double width);

/// What an edit changed of a table's plan since an earlier state of its document.
struct TableEdit {
    bool whole = false;         ///< Its rows, its own attributes or the blocks around it: plan it afresh.
    std::vector<NodeId> cells;  ///< Otherwise the cells whose contents changed, perhaps none.
};

/// Tells what changed in `table` between `earlier` and `now`, in time in proportion to the change.
TableEdit table_edit(const Document& earlier, const Document& now, NodeId table);

/// The plans of the few long tables last seen to run out of view, or of thousands of cells in view, each with
/// the document it was made for, so that a layout of another part of one, or after an edit in some of its
/// cells, does not measure all its cells again.
class TablePlanCache {
public:
    /// The plan kept for `key`, brought up to date with the pass's document by measuring again only the cells
    /// that changed, those of a view's rows first where it asks so, its rows beginning at `rows_top` or
    /// below. Null when none is kept for `key`, and then the table's plans for other keys are let go of, or
    /// when the change asks for a fresh plan; else valid until the next `find` or `store`.
    const TablePlan* find(Pass& pass, const NodeView& table, const TablePlanKey& key, double rows_top);

    /// Keeps a plan, made for `doc`, in place of the one used longest ago.
    void store(const TablePlanKey& key, TablePlan plan, const Document& doc);

private:
    struct Kept {
        TablePlanKey key;
        TablePlan plan;
        Document doc;
    };

    std::vector<Kept> plans_;  ///< The one used last is at the end.
};

}  // namespace quorvel::flow
