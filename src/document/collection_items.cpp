/*
 * Compares two versions of a document by giving each message or article node a textual key. Nodes
 * are visited in document order, and each key comes from the node's label, its first link or its
 * opening text, tried in that order. The newer document's keys are then looked up in the set of
 * the older one's, so node ids are never compared across documents.
 */
#include "document/collection_items.h"

#include <string_view>
#include <utility>

#include "document/tree_walk.h"
#include "foundation/string_map.h"
#include "foundation/text.h"

namespace quorvel {

namespace {

constexpr std::size_t kMaxLinkDepth = 8;
constexpr std::size_t kMaxTextKeyBytes = 1024;
constexpr std::size_t kMaxComparedItems = 100'000;

/// Such a label only numbers the entries, and so passes to another one when the collection grows.
bool is_generated_label(std::string_view label)
{
    return consume_prefix(label, "e") && all_digits(label);
}

std::string_view first_link(const Document& doc, NodeId item)
{
    TreeWalk walk(doc, item);
    for (const NodeView node : walk) {
        for (const InlineSpan& span : node.spans)
            if (span.kind == InlineKind::Link && !span.href().empty())
                return span.href();
        // Checked after the node's own spans, so links at depth 8 still count and only deeper ones
        // are passed over.
        if (walk.depth() == kMaxLinkDepth)
            walk.skip_children();
    }
    return {};
}

/// The beginning of the first child that has any text. It is only ever compared, so the cut is by bytes.
std::string opening_text(const Document& doc, NodeView item)
{
    std::string text;
    for (const NodeId child : item.children) {
        // The remainder cannot wrap below zero: with 1000 bytes held, at most 24 more are taken,
        // and at 1024 none.
        for (const InlineSpan& span : doc.get(child).spans)
            text.append(span.text, 0, kMaxTextKeyBytes - text.size());
        if (!text.empty())
            break;
    }
    return text;
}

/// Empty when nothing identifies the item.
std::string item_key(const Document& doc, NodeView item)
{
    const bool generated = is_generated_label(item.label());
    if (!item.label().empty() && !generated)
        return "id:" + item.label();
    if (const std::string_view link = first_link(doc, item.id); !link.empty())
        return concat({"link:", link});
    // An item with neither label nor link gets no key.
    const std::string text = generated ? opening_text(doc, item) : std::string();
    return text.empty() ? text : "text:" + text;
}

}  // namespace

std::vector<ItemKey> collection_item_keys(const Document& doc, std::size_t limit)
{
    std::vector<ItemKey> items;
    StringSet seen;
    for (const NodeView node : doc.nodes) {
        if (node.kind != NodeKind::Message && node.kind != NodeKind::Article)
            continue;
        std::string key = item_key(doc, node);
        // Repeats are dropped before the limit is tested, so they use up none of it.
        if (key.empty() || !seen.insert(key).second)
            continue;
        items.push_back({std::move(key), node.id});
        if (items.size() >= limit)
            break;
    }
    return items;
}

std::vector<NodeId> fresh_items(const Document& old_doc, const Document& new_doc)
{
    StringSet old_keys;
    for (ItemKey& item : collection_item_keys(old_doc, kMaxComparedItems))
        old_keys.insert(std::move(item.key));

    const std::vector<ItemKey> items = collection_item_keys(new_doc, kMaxComparedItems);
    std::vector<NodeId> fresh;
    for (const ItemKey& item : items)
        if (!old_keys.contains(item.key))
            fresh.push_back(item.node);
    // With three new keys, two unknown ones are returned, but three unknown ones give an empty
    // result.
    if (fresh.size() == items.size())
        fresh.clear();
    return fresh;
}

}  // namespace quorvel
