#include "layout/tables/table_plan_cache.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "foundation/hash_mix.h"
#include "layout/engine/caches.h"
#include "typeset/fonts/font_role.h"

namespace quorvel::flow {
namespace {

constexpr std::size_t kMaxPlans = 4;

/// Stamps name contents, so equal stamps all through mean an unchanged table. Those of the blocks around it
/// count too, since they decide the fonts and the spacing inside it.
std::size_t contents_hash(const Document& doc, NodeId table)
{
    std::size_t hash = 0;
    for (NodeId around = doc.get(table).parent; doc.has(around); around = doc.get(around).parent)
        mix_hash(hash, doc.stamp(around));
    std::vector<NodeId> pending{table};
    while (!pending.empty()) {
        const NodeId id = pending.back();
        pending.pop_back();
        mix_hash(hash, doc.stamp(id));
        const std::vector<NodeId>& children = doc.get(id).children;
        pending.insert(pending.end(), children.rbegin(), children.rend());
    }
    return hash;
}

std::size_t fonts_hash(const Pass& pass)
{
    std::size_t hash = 0;
    for (std::size_t number = 0; number < kFontRoleCount; ++number) {
        const Font& font = pass.font(static_cast<FontRole>(number));
        mix_hash(hash, font.size());
        mix_hash(hash, std::hash<std::string>{}(font.face().path));
    }
    return hash;
}

}  // namespace

std::optional<TablePlanKey> table_plan_key(Pass& pass, const Node& table, float width)
{
    // A table in a cell or in a measurement is planned again with the cell around it.
    if (pass.scope.table_depth > 0 || pass.scope.measuring)
        return std::nullopt;
    return TablePlanKey{.table = table.id,
                        .contents = pass.caches.table_plans.contents(pass.doc, table.id),
                        .fonts = fonts_hash(pass),
                        .style = pass.scope.style,
                        .style_number = pass.scope.style_number,
                        .settings = pass.settings,
                        .width = width};
}

const TablePlan* TablePlanCache::find(const TablePlanKey& key)
{
    const auto found = std::ranges::find(plans_, key, &std::pair<TablePlanKey, TablePlan>::first);
    if (found == plans_.end())
        return nullptr;
    std::rotate(found, found + 1, plans_.end());
    return &plans_.back().second;
}

std::size_t TablePlanCache::contents(const Document& doc, NodeId table)
{
    const auto known = std::ranges::find_if(contents_, [&](const KnownContents& contents) {
        return contents.document == doc.stamp() && contents.table == table;
    });
    if (known != contents_.end()) {
        std::rotate(known, known + 1, contents_.end());
        return contents_.back().hash;
    }
    if (contents_.size() == kMaxPlans)
        contents_.erase(contents_.begin());
    contents_.push_back({doc.stamp(), table, contents_hash(doc, table)});
    return contents_.back().hash;
}

void TablePlanCache::store(const TablePlanKey& key, TablePlan plan)
{
    std::erase_if(plans_, [&](const auto& kept) { return kept.first.table == key.table; });
    if (plans_.size() == kMaxPlans)
        plans_.erase(plans_.begin());
    plans_.emplace_back(key, std::move(plan));
}

}  // namespace quorvel::flow
