/*
 * Reads consecutive list items into a tree, with a stack of open lists whose indents decide the
 * nesting. For each marker, `follow_indent` brings the right list to the top of the stack, and
 * `read_item` then takes the item's lines and stops at the one after them. The loop looks for the
 * next marker there.
 */
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/text.h"
#include "markup/common_syntax.h"
#include "markup/dialect/block_reader.h"
#include "markup/dialect/line_syntax.h"

namespace quorvel {
namespace {

/// A list that can still get items.
struct OpenList {
    // An id rather than a reference, as nodes are packed between items.
    NodeId id = kNoNode;
    std::size_t indent = 0;
    bool numbered = false;
};

OpenList add_list(BlockReader& reader, NodeId parent, ListMarker first_marker)
{
    Node& list = reader.add(NodeKind::List, parent);
    list.level = first_marker.numbered() ? kOrderedList : 0;
    return {list.id, reader.line().indent(), first_marker.numbered()};
}

/// Closes and opens nested lists until the last one is that for the item on the current line.
void follow_indent(BlockReader& reader, std::vector<OpenList>& lists, ListMarker marker)
{
    const std::size_t indent = reader.line().indent();
    // The outermost list always stays, even for an item further left than its first. After indents
    // 0 and 4, an item at 2 closes the list at 4 and opens a new one below the outer list's last
    // item.
    while (lists.size() > 1 && lists.back().indent > indent)
        lists.pop_back();
    // `children.back()` exists because every list gets an item before the next call. At the depth
    // limit, deeper items join the last open list.
    if (indent > lists.back().indent && reader.depth() + lists.size() < kMaxNestingDepth)
        lists.push_back(add_list(reader, reader.doc.get(lists.back().id).children.back(), marker));
}

bool continues_item(const MarkupLine& line)
{
    // Indentation is not asked for: plain text at the left margin still continues the item.
    return !line.blank && !list_marker(line.content) &&
           !starts_with_any(line.content, {"#", ">", "|", "```", "~~~", kColons, "<!--"});
}

void read_item(BlockReader& reader, Node& item, ListMarker marker)
{
    const MarkupLine first = reader.take_line();
    std::string_view own_text = first.content.substr(marker.length);
    item.set_label(take_task_box(own_text));

    std::string text(own_text);
    while (continues_item(reader.line()))
        text.append(" ").append(reader.take_line().content);

    // Must follow the loop above, as the current line is then the first one past the item. Without
    // a nested list there, the fold mark stays in the text.
    const bool has_nested_list =
        reader.line().indent() > first.indent() && list_marker(reader.line().content);
    if (has_nested_list && own_text.starts_with(kFoldMark)) {
        item.expanded = false;
        text.erase(0, kFoldMark.size());
    }
    reader.set_text(item, text);
}

}  // namespace

bool read_list(BlockReader& reader)
{
    auto marker = list_marker(reader.line().content);
    if (!marker)
        return false;

    std::vector lists{add_list(reader, reader.home(NodeKind::List), *marker)};
    for (int count = 1; marker; ++count, marker = list_marker(reader.line().content)) {
        follow_indent(reader, lists, *marker);
        const OpenList& list = lists.back();
        // A change between bullets and numbers ends the outermost list, and the line is left
        // untaken for whatever reads next. Nested lists take both kinds.
        if (lists.size() == 1 && list.numbered != marker->numbered())
            break;

        Node& item = reader.add(NodeKind::ListItem, list.id);
        if (list.numbered)
            item.level = marker->numbered() ? marker->number : count;
        read_item(reader, item, *marker);
        // Between items the reader holds no node for writing, and a long list is packed as a table is.
        reader.doc.pack_recent();
    }
    return true;
}

}  // namespace quorvel
