#include "editing/list_editing.h"

#include <cstddef>
#include <string_view>

#include "document/text_queries.h"
#include "document/tree_walk.h"
#include "editing/tree_surgery.h"

namespace quorvel {
namespace {

/// The list of which the node is an item, or `kNoNode`.
NodeId list_of(const Document& doc, NodeId item)
{
    const NodeId parent = doc.get(item).parent;
    return is_kind(doc, item, NodeKind::ListItem) && is_kind(doc, parent, NodeKind::List) ? parent : kNoNode;
}

NodeId nested_list_for(Document& doc, NodeId item)
{
    if (const NodeId nested = first_child_of_kind(doc, item, NodeKind::List))
        return nested;
    const NodeId nested = doc.create(NodeKind::List, item);
    doc.edit(nested).level = doc.get(list_of(doc, item)).level;
    return nested;
}

/// The block among whose children a paragraph can stand in place of the list: the item that holds a nested
/// list, or whatever holds the outermost one. A list never holds a paragraph of its own.
NodeId holder_of_list(const Document& doc, NodeId list)
{
    while (is_kind(doc, doc.get(list).parent, NodeKind::List))
        list = doc.get(list).parent;
    return list;
}

/// Makes an item a paragraph that follows its list, one level out: a nested item stays in the item that held
/// its list.
bool leave_list(Document& doc, NodeId item)
{
    const NodeId list = list_of(doc, item);
    const NodeId holder = holder_of_list(doc, list);
    if (!is_linked(doc, holder))
        return false;
    move_after(doc, item, holder);
    convert_to_leaf(doc, item, NodeKind::Paragraph);
    tidy_list(doc, list);
    return true;
}

/// Whether the block is an empty paragraph that ends an item which holds more than it.
bool closes_item(const Document& doc, NodeId block)
{
    const NodeView node = doc.get(block);
    const NodeView item = doc.get(node.parent);
    return node.kind == NodeKind::Paragraph && plain_text(node).empty() && list_of(doc, item.id) != kNoNode &&
           !item.children.empty() && item.children.back() == block &&
           (item.children.size() > 1 || !plain_text(item).empty());
}

ListType type_of_list(NodeView list)
{
    return list.level == kOrderedList ? ListType::Numbered : ListType::Bulleted;
}

/// Gives a list the other marker, with numbers from 1 or with none.
void set_list_type(Document& doc, NodeId list, ListType type)
{
    doc.edit(list).level = type == ListType::Numbered ? kOrderedList : 0;
    for (const NodeId child : doc.get(list).children)
        if (is_kind(doc, child, NodeKind::ListItem))
            doc.edit(child).level = 0;
    renumber_ordered_list(doc, list);
}

bool start_list(Document& doc, NodeId block, ListType type)
{
    if (!is_prose_kind(doc.get(block).kind) || !is_linked(doc, block))
        return false;
    doc.edit(block).kind = NodeKind::ListItem;
    const NodeId list = wrap_nodes(doc, {&block, 1}, NodeKind::List);
    doc.edit(list).level = type == ListType::Numbered ? kOrderedList : 0;
    renumber_ordered_list(doc, list);
    return true;
}

std::string_view next_task_state(std::string_view state)
{
    if (state == kOpenTask)
        return kDoneTask;
    return state == kDoneTask ? "" : kOpenTask;
}

}  // namespace

bool indent_list_item(Document& doc, Caret caret)
{
    const NodeId list = list_of(doc, caret.node);
    const std::size_t index = child_index(doc, caret.node).value_or(0);
    if (list == kNoNode || index == 0)
        return false;
    const NodeId previous = doc.get(list).children[index - 1];
    if (!is_kind(doc, previous, NodeKind::ListItem))
        return false;

    move_to_end(doc, caret.node, nested_list_for(doc, previous));
    doc.edit(previous).expanded = true;
    return true;
}

bool outdent_list_item(Document& doc, Caret caret)
{
    const NodeId list = list_of(doc, caret.node);
    const NodeId outer_item = doc.get(list).parent;
    if (list_of(doc, outer_item) == kNoNode)
        return false;
    move_after(doc, caret.node, outer_item);
    tidy_list(doc, list);
    return true;
}

bool toggle_list(Document& doc, Caret caret, ListType type)
{
    if (!is_kind(doc, caret.node, NodeKind::ListItem))
        return start_list(doc, caret.node, type);
    const NodeId list = list_of(doc, caret.node);
    if (list != kNoNode && type_of_list(doc.get(list)) != type) {
        set_list_type(doc, list, type);
        return true;
    }
    return leave_list(doc, caret.node);
}

bool toggle_task_item(Document& doc, Caret caret)
{
    const bool was_item = is_kind(doc, caret.node, NodeKind::ListItem);
    if (!was_item && !start_list(doc, caret.node, ListType::Bulleted))
        return false;
    Node& item = doc.edit(caret.node);
    item.set_label(was_item ? next_task_state(item.label()) : kOpenTask);
    return true;
}

bool leave_item(Document& doc, Caret& caret)
{
    if (!closes_item(doc, caret.node))
        return false;
    const NodeId holder = holder_of_list(doc, list_of(doc, doc.get(caret.node).parent));
    if (!is_linked(doc, holder))
        return false;
    move_after(doc, caret.node, holder);
    caret = {.node = caret.node};
    return true;
}

bool end_list(Document& doc, Caret& caret)
{
    if (!leave_list(doc, caret.node))
        return false;
    doc.edit(caret.node).spans.clear();
    caret = {.node = caret.node};
    return true;
}

}  // namespace quorvel
