/*
 * Translates folded sections between node ids, which hold for one reading of a document, and text
 * keys that can be matched in the next. A key comes from a label if there is one, and otherwise
 * from the section's place in the tree, which shifts when siblings are added before it. Sections
 * with the same label share a key, so they are restored together.
 */
#include "store/section_fold_keys.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "document/kinds.h"
#include "foundation/text.h"

namespace quorvel {

namespace {

std::string_view section_label(const Document& doc, NodeView section)
{
    if (!section.label().empty())
        return section.label();
    // Only direct children are searched, and the first heading decides even if its label is empty.
    for (const NodeId child : section.children)
        if (is_heading_kind(doc.get(child).kind))
            return doc.get(child).label();
    return {};
}

// Climbs to the root noting the place among siblings, counted from 0, then reverses: the third
// child of the root's second child gives "1.2".
std::string position_path(const Document& doc, NodeId id)
{
    std::vector<std::string> positions;
    for (; id != doc.root; id = doc.get(id).parent) {
        const NodeIdsView siblings = doc.get(doc.get(id).parent).children;
        const auto place = std::ranges::find(siblings, id);
        if (place == siblings.end())
            break;
        positions.push_back(std::to_string(place - siblings.begin()));
    }
    std::ranges::reverse(positions);
    return join(positions, ".");
}

}  // namespace

std::string section_stable_key(const Document& doc, NodeId id)
{
    if (id == kNoNode)
        return {};
    const std::string_view label = section_label(doc, doc.get(id));
    return label.empty() ? "path:" + position_path(doc, id) : concat({"label:", label});
}

std::unordered_set<NodeId> folds_keys_to_ids(const Document& doc, const std::unordered_set<std::string>& keys)
{
    std::unordered_set<NodeId> ids;
    if (keys.empty())
        return ids;
    for (const NodeView node : doc.nodes) {
        const bool is_section = node.kind == NodeKind::Article || node.kind == NodeKind::Section;
        // Testing the kind first saves building a key for every other node.
        if (is_section && keys.contains(section_stable_key(doc, node.id)))
            ids.insert(node.id);
    }
    return ids;
}

std::unordered_set<std::string> folds_ids_to_keys(const Document& doc, const std::unordered_set<NodeId>& ids)
{
    std::unordered_set<std::string> keys;
    for (const NodeId id : ids)
        if (id != kNoNode)
            keys.insert(section_stable_key(doc, id));
    return keys;
}

}  // namespace quorvel
