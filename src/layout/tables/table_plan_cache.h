#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "layout/tables/table_plan.h"

namespace quorvel::flow {

/// Everything that a table's plan depends on.
struct TablePlanKey {
    NodeId table = kNoNode;
    std::size_t contents = 0;  ///< Of the stamps of the table and of every node inside it.
    std::size_t fonts = 0;
    const DocStyle* style = nullptr;
    std::uint32_t style_number = 0;
    LayoutSettings settings{};
    float width = 0;

    bool operator==(const TablePlanKey&) const = default;
};

/// The key of a table that is in no other and may be kept; nothing for one whose plan depends on more than
/// the key says.
std::optional<TablePlanKey> table_plan_key(Pass& pass, const Node& table, float width);

/// The plans of the few long tables last seen to run out of view, so that a layout of another part of one
/// does not measure all its cells again.
class TablePlanCache {
public:
    /// Null when there is none; else valid until the next `store`.
    const TablePlan* find(const TablePlanKey& key);

    /// Keeps a plan in place of the one used longest ago.
    void store(const TablePlanKey& key, TablePlan plan);

    /// `TablePlanKey::contents` of a table, read again only when the document has changed since.
    std::size_t contents(const Document& doc, NodeId table);

private:
    /// Equal stamps of two documents mean equal contents, so the hash of a table holds while the stamp does.
    struct KnownContents {
        Stamp document = 0;
        NodeId table = kNoNode;
        std::size_t hash = 0;
    };

    std::vector<std::pair<TablePlanKey, TablePlan>> plans_;  ///< The one used last is at the end.
    std::vector<KnownContents> contents_;                    ///< Likewise.
};

}  // namespace quorvel::flow
