/*
 * Resolves a locator step by step: each cut narrows the scope in which the next selector is looked
 * up, and the point is looked up last. `resolve_one` tries a node first and then a range of text
 * or lines, and `narrow` carries its result into the running `ResolvedLocator`. The first selector
 * that fails goes into `missing`, and the locator is trimmed to what came before it.
 */
#include "hypertext/resolve_locator.h"

#include "document/tree_walk.h"
#include "hypertext/selector_resolution.h"
#include "hypertext/text_selector.h"

namespace quorvel {
namespace {

NodeId block_around(const Document& doc, const Selection& range)
{
    // A passage may span several blocks, so the view narrows to the closest one holding both its
    // ends.
    const NodeId ancestor = common_ancestor(doc, range.anchor.node, range.active.node);
    return ancestor != kNoNode ? ancestor : doc.root;
}

bool narrow(const Document& doc, const Selector& cut, ResolvedLocator& resolved, AnchorIndex* anchors,
            LineIndex* lines)
{
    // A passage has no blocks of its own for a further cut to name.
    if (resolved.cut_selection)
        return false;
    // `resolved` changes only after this succeeds, so a failed cut leaves the earlier block for
    // the caller to return.
    const std::optional<ResolvedSelector> found = resolve_one(doc, resolved.cut, cut, anchors, lines);
    if (!found)
        return false;
    resolved.cut = found->range ? block_around(doc, *found->range) : found->node;
    resolved.cut_selection = found->range;
    return true;
}

}  // namespace

std::optional<ResolvedSelector> resolve_one(const Document& doc, NodeId scope, const Selector& selector,
                                            AnchorIndex* anchors, LineIndex* lines)
{
    // `resolve_node` finds nothing for a `Text` or `Line` selector, and an `Id` or `Path` that
    // failed ends in `resolve_line`, which turns away every kind but `Line`.
    if (const std::optional<NodeId> node = resolve_node(doc, scope, selector, anchors))
        return ResolvedSelector{*node};
    const std::optional<Selection> range = selector.kind == SelectorKind::Text
                                               ? resolve_text(doc, scope, selector)
                                               : resolve_line(doc, scope, selector, lines);
    if (!range)
        return std::nullopt;
    return ResolvedSelector{range->anchor.node, range};
}

std::optional<TextQuote> lone_text_quote(const Locator& locator)
{
    // A lone cut that quotes a passage is its own point, for no further cut narrows it.
    const Selector* const quote = locator.cuts.empty() ? (locator.point ? &*locator.point : nullptr)
                                  : locator.cuts.size() == 1 && !locator.point ? &locator.cuts.front()
                                                                               : nullptr;
    if (!quote || quote->kind != SelectorKind::Text)
        return std::nullopt;
    return parse_text_quote(quote->value);
}

ResolvedLocator resolve_locator(const Document& doc, Locator& locator, std::string& missing,
                                AnchorIndex* anchors, LineIndex* lines)
{
    ResolvedLocator resolved;
    for (auto cut = locator.cuts.begin(); cut != locator.cuts.end(); ++cut) {
        if (!narrow(doc, *cut, resolved, anchors, lines)) {
            // Copied before the erase, which destroys the selector that `cut` points to.
            missing = cut->value;
            locator.cuts.erase(cut, locator.cuts.end());
            locator.point.reset();
            return {.cut = resolved.cut};
        }
    }

    if (locator.point) {
        if (const std::optional<ResolvedSelector> found =
                resolve_one(doc, resolved.cut, *locator.point, anchors, lines)) {
            resolved.point = found->node;
            // A point that names a node selects all the text under it.
            resolved.selection = found->range ? *found->range : node_range(doc, found->node);
            return resolved;
        }
        missing = locator.point->value;
        locator.point.reset();
    }

    // Without a point that holds, the passage of the last cut serves as the point.
    if (resolved.cut_selection) {
        resolved.point = resolved.cut_selection->anchor.node;
        resolved.selection = resolved.cut_selection;
    }
    return resolved;
}

}  // namespace quorvel
