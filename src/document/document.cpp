#include "document/document.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <utility>
#include <vector>

#include "document/tree_walk.h"
#include "foundation/work_apart.h"

namespace quorvel {
namespace {

/// Takes the writes to a bad id. There is one for each thread, since documents are built on several.
Node& blank_scratch_node()
{
    thread_local Node scratch;
    scratch = Node{};
    return scratch;
}

}  // namespace

Node& Document::edit(NodeId id)
{
    return in_range(id) ? nodes.edit(id - 1) : blank_scratch_node();
}

NodeId Document::create(NodeKind kind, NodeId parent)
{
    stop_if_given_up();
    // Past what an id holds, a node made would be another's, and the id after it none; no memory holds so
    // many anyway.
    if (nodes.size() + 1 >= kIdBound)
        return kNoNode;
    const NodeId id = next_id();
    // Asked before the node exists, so that it can never become its own child.
    const bool has_parent = has(parent);

    Node& node = nodes.append();
    node.id = id;
    node.kind = kind;
    node.parent = parent;

    if (has_parent)
        edit(parent).children.push_back(id);
    if (kind == NodeKind::Doc)
        root = id;
    return id;
}

InlineSpan& Document::append_text(NodeId id, std::string_view text, InlineKind kind)
{
    return append_span(id, {.kind = kind, .text = std::string(text)});
}

InlineSpan& Document::append_span(NodeId id, InlineSpan span)
{
    Node& node = has(id) ? edit(id) : blank_scratch_node();
    return node.spans.emplace_back(std::move(span));
}

namespace {

/// Where a child was last placed or found among the long list of its parent's children, on this thread: only
/// a guess, which a look for the child checks against the list before it trusts it, so that it holds
/// whatever document or parent it came from. The few steps of one edit in a long list, where a new child's
/// id stands out of the ids' order, then look for it through the list once at most. A short list is halved
/// or read at once.
constexpr std::size_t kGuessedFrom = 64;
struct PlaceGuess {
    NodeId id = kNoNode;
    std::size_t place = 0;
};
thread_local PlaceGuess place_guess;

}  // namespace

std::optional<std::size_t> child_index(const Document& doc, NodeId id)
{
    const NodeId parent = doc.get(id).parent;
    if (parent == kNoNode)
        return std::nullopt;
    const NodeIdsView siblings = doc.get(parent).children;
    if (siblings.size() < kGuessedFrom)
        return position_of(siblings, id);
    // The child may since have moved a place either way, as one before it came or went.
    if (id == place_guess.id) {
        const std::size_t guess = place_guess.place;
        for (std::size_t at = guess == 0 ? 0 : guess - 1; at <= guess + 1 && at < siblings.size(); ++at)
            if (siblings[at] == id)
                return at;
    }
    const std::optional<std::size_t> place = position_of(siblings, id);
    if (place)
        place_guess = {id, *place};
    return place;
}

bool Document::add_child(NodeId parent, NodeId child)
{
    return insert_child(parent, get(parent).children.size(), child);
}

bool Document::insert_child(NodeId parent, std::size_t index, NodeId child)
{
    if (!has(parent) || !has(child))
        return false;
    NodeIds& children = edit(parent).children;
    const auto position = static_cast<std::ptrdiff_t>(std::min(index, children.size()));
    // Placed by a reading iterator, so that a list shared with a copy is copied once, with room to take it.
    children.insert(children.cbegin() + position, child);
    edit(child).parent = parent;
    if (children.size() >= kGuessedFrom)
        place_guess = {child, static_cast<std::size_t>(position)};
    return true;
}

bool Document::insert_children(NodeId parent, std::size_t index, std::span<const NodeId> children)
{
    if (!has(parent) || !std::ranges::all_of(children, [&](NodeId child) { return has(child); }))
        return false;
    NodeIds& listed = edit(parent).children;
    const auto position = static_cast<std::ptrdiff_t>(std::min(index, listed.size()));
    listed.insert(listed.begin() + position, children.begin(), children.end());
    for (const NodeId child : children)
        edit(child).parent = parent;
    return true;
}

bool Document::insert_after(NodeId sibling, NodeId node)
{
    const NodeId parent = get(sibling).parent;
    const NodeIdsView siblings = get(parent).children;
    const auto found = std::ranges::find(siblings, sibling);
    if (found == siblings.end())
        return false;
    return insert_child(parent, static_cast<std::size_t>(std::distance(siblings.begin(), found)) + 1, node);
}

void Document::detach(NodeId id)
{
    const NodeId parent = get(id).parent;
    if (parent == kNoNode)
        return;
    // Found before the list is written, and only its first place: a node stands once among its parent's
    // children, and a long list is not read through to its end for it.
    const std::optional<std::size_t> place = child_index(*this, id);
    auto& children = edit(parent).children;
    if (place)
        children.erase(children.begin() + static_cast<std::ptrdiff_t>(*place));
    edit(id).parent = kNoNode;
}

void Document::detach_children(NodeId parent, std::size_t first, std::size_t end, bool (*stays)(NodeKind))
{
    end = std::min(end, get(parent).children.size());
    if (first >= end)
        return;
    // Erasing one child at a time would move the rest of the list for each, which for the top of a long
    // document is quadratic; the list is closed up once, and the children are told afterwards.
    std::vector<NodeId> leaving;
    leaving.reserve(end - first);
    auto& children = edit(parent).children;
    auto kept = children.begin() + static_cast<std::ptrdiff_t>(first);
    for (auto at = kept; at != children.begin() + static_cast<std::ptrdiff_t>(end); ++at) {
        if (stays && stays(get(*at).kind))
            *kept++ = *at;
        else
            leaving.push_back(*at);
    }
    children.erase(kept, children.begin() + static_cast<std::ptrdiff_t>(end));
    for (const NodeId id : leaving)
        edit(id).parent = kNoNode;
}

}  // namespace quorvel
