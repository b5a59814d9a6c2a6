#include "layout/list_slots.h"

#include <algorithm>

#include "document/folds.h"

namespace quorvel {
namespace {

bool marked(const NodeView& item)
{
    return item.level > 0 || !item.label().empty();
}

/// Whether `item` is an item of `list` as the document stands.
bool item_of(const Document& doc, NodeId list, NodeId item)
{
    if (item == kNoNode || !doc.has(item))
        return false;
    const NodeView node = doc.get(item);
    return node.parent == list && node.kind == NodeKind::ListItem;
}

}  // namespace

void ListSlots::Kept::take(const Document& doc, NodeId list, NodeId item)
{
    if (!item_of(doc, list, item))
        return;
    const NodeView node = doc.get(item);
    if (node.level > number) {
        number = node.level;
        numbered = item;
    }
    if (!marked && ::quorvel::marked(node)) {
        marked = true;
        marked_by = item;
    }
    if (!foldable && list_item_foldable(doc, item)) {
        foldable = true;
        folds_by = item;
    }
}

void ListSlots::Kept::take_all(const Document& doc, NodeId list)
{
    *this = {};
    for (NodeId item : doc.get(list).children)
        take(doc, list, item);
}

ListSlot ListSlots::tally(const Document& doc, NodeId list)
{
    Kept kept;
    kept.take_all(doc, list);
    return kept.slot();
}

bool ListSlots::Kept::borne_out(const Document& doc, NodeId list) const
{
    if (number > 0 && !(item_of(doc, list, numbered) && doc.get(numbered).level == number))
        return false;
    if (marked && !(item_of(doc, list, marked_by) && ::quorvel::marked(doc.get(marked_by))))
        return false;
    return !foldable || (item_of(doc, list, folds_by) && list_item_foldable(doc, folds_by));
}

ListSlot ListSlots::of(const Document& doc, NodeId list)
{
    // A short list is read at once, and a document of many of them keeps no record of each.
    constexpr std::size_t kFewItems = 64;
    if (doc.get(list).children.size() < kFewItems && !lists_.contains(list))
        return tally(doc, list);
    const auto [found, is_new] = lists_.try_emplace(list);
    Kept& kept = found->second;
    if (is_new || kept.all_changed || !kept.borne_out(doc, list)) {
        kept.take_all(doc, list);
    } else {
        for (NodeId item : kept.changed)
            kept.take(doc, list, item);
    }
    kept.changed.clear();
    kept.all_changed = false;
    return kept.slot();
}

bool ListSlots::keeps_its_slot(const Document& doc, NodeId list)
{
    const auto found = lists_.find(list);
    if (found == lists_.end())
        return false;
    // A list taken out of the document, or turned to another kind, shows no markers.
    if (!doc.has(list) || doc.get(list).kind != NodeKind::List)
        return true;
    const ListSlot was = found->second.slot();
    return of(doc, list) == was;
}

void ListSlots::note_item(NodeId list, NodeId item)
{
    const auto found = lists_.find(list);
    if (found == lists_.end())
        return;
    Kept& kept = found->second;
    if (kept.all_changed || std::ranges::find(kept.changed, item) != kept.changed.end())
        return;
    if (kept.changed.empty())
        noted_.push_back(list);
    // An edit touches a few items; beyond so many, reading them all costs no more.
    constexpr std::size_t kMostListed = 64;
    if (kept.changed.size() == kMostListed) {
        kept.changed.clear();
        kept.all_changed = true;
    } else {
        kept.changed.push_back(item);
    }
}

void ListSlots::forget_from(NodeId first_gone)
{
    std::erase_if(lists_, [&](const auto& entry) { return entry.first >= first_gone; });
    for (auto& [list, kept] : lists_) {
        const bool bearer_gone =
            kept.numbered >= first_gone || kept.marked_by >= first_gone || kept.folds_by >= first_gone;
        kept.all_changed |=
            bearer_gone || std::ranges::any_of(kept.changed, [&](NodeId item) { return item >= first_gone; });
    }
    std::erase_if(noted_, [&](NodeId list) { return list >= first_gone; });
}

void ListSlots::note_change(const Document& doc, NodeId id)
{
    if (lists_.empty() || !doc.has(id))
        return;
    const NodeView node = doc.get(id);
    if (node.parent == kNoNode)
        return;
    note_item(node.parent, id);
    // An item folds by the lists nested in it, which empty or fill without a change to the item itself.
    const NodeView parent = doc.get(node.parent);
    if (node.kind == NodeKind::List && parent.kind == NodeKind::ListItem)
        note_item(parent.parent, parent.id);
}

}  // namespace quorvel
