#include "app/views/side_panels.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <vector>

#include "app/shell/app.h"
#include "app/shell/document_buffers.h"
#include "app/shell/tabs_and_titles.h"
#include "app/views/folds.h"
#include "app/views/view_modes.h"
#include "app/views/view_slots.h"
#include "document/document_comparison.h"
#include "document/kinds.h"
#include "foundation/text.h"

namespace quorvel::app {
namespace {

template <typename Rows>
void keep_within(int& selected, const Rows& rows)
{
    selected = std::max(0, std::min(selected, static_cast<int>(rows.size()) - 1));
}

std::string caret_label(const Document& doc, NodeId node)
{
    std::string label = address_label(doc, node);
    const NodeId section = enclosing_section(doc, node);
    return label.empty() && section != kNoNode ? address_label(doc, section) : label;
}

/// `before` is what the tile showed at the comparison before, and `shape_kept` whether its document's tree
/// has kept its shape since, in which case the same changed blocks stand where they stood on the overview.
/// Whether an edit from `before` changed only the text of blocks that are not headings, which the outline
/// reads no text but of, as typing in a paragraph does.
bool same_headings(const Document& doc, const Document& before)
{
    constexpr std::size_t kMostFollowedNodes = 4096;
    const std::optional<std::vector<NodeId>> changed = text_changes(doc, before, kMostFollowedNodes);
    return changed &&
           std::ranges::none_of(*changed, [&](NodeId id) { return is_heading_kind(doc.get(id).kind); });
}

TileDiff tile_diff(const Document& doc, DiffSide marks, TileDiff& before, KeptOverview& places,
                   bool shape_kept)
{
    // Sorted, so that drawing can look up the blocks in sight; mostly they come so.
    if (!std::ranges::is_sorted(marks.changed))
        std::ranges::sort(marks.changed);
    if (!std::ranges::is_sorted(marks.words, {}, &DiffWordMark::node))
        std::ranges::stable_sort(marks.words, {}, &DiffWordMark::node);
    if (shape_kept && marks.changed == before.marks.changed)
        return {doc.stamp(), std::move(marks), std::move(before.overview), std::move(before.lane),
                before.lane_length};
    std::vector<float> overview = places.positions(doc, marks.changed, shape_kept);
    return {doc.stamp(), std::move(marks), std::move(overview)};
}

}  // namespace

void invalidate_side_layouts(App& app)
{
    app.help_layout_stale = true;
    app.hover_help.relayout = true;
    app.context.relayout = true;
    app.context.hints.clear();
    for (Pane& pane : app.panes)
        pane.footnotes.look_changed = true;
}

void refresh_outline(App& app)
{
    Pane& pane = focused_pane(app);
    const Document& doc = doc_of(app, pane);
    const std::string label = buffer_tab_label(app, pane.buffer);
    const std::unordered_set<NodeId>* folded = folded_sections_of(app, pane);
    // Relayouts ask for the rows again while the window is open, and mostly nothing that they show changed.
    OutlineKey key{.buffer = pane.buffer,
                   .stamp = doc.stamp(),
                   .title = std::string(strip_prefix(label, "*").value_or(label)),
                   .folded = folded ? *folded : std::unordered_set<NodeId>{},
                   .reader = pane_reader(app, pane)};
    if (key != app.outline_key) {
        OutlineKey but_the_stamp = app.outline_key;
        but_the_stamp.stamp = key.stamp;
        if (key != but_the_stamp || !same_headings(doc, app.outline_read))
            app.outline = collect_outline(doc, {folded, key.title, key.reader});
        app.outline_key = std::move(key);
        app.outline_read = doc;
    }
    keep_within(app.outline_sel, app.outline);
}

void refresh_backlinks(App& app)
{
    Pane& pane = focused_pane(app);
    const Document& doc = doc_of(app, pane);
    std::string target = caret_label(doc, pane.sel.active.node);
    if (target != app.backlinks_target || doc.stamp() != app.backlinks_stamp) {
        if (target.empty())
            app.backlinks.clear();
        // A long list is copied only for another label; an edit changes the entries it reached in place.
        else if (target != app.backlinks_target) {
            app.kept_backlinks.update(doc, target);
            app.backlinks = app.kept_backlinks.entries();
        } else {
            app.kept_backlinks.update(doc, target, &app.backlinks);
        }
        app.backlinks_target = std::move(target);
        app.backlinks_stamp = doc.stamp();
    }
    keep_within(app.backlinks_sel, app.backlinks);
}

void refresh_diff(App& app)
{
    const DocBuffer* first = find_buf(app, app.panes[kMainView].buffer);
    const DocBuffer* second = find_buf(app, app.panes[kSplitView].buffer);
    auto& [first_diff, second_diff] = app.tile_diffs;
    if (!app.tile_compare || !first || !second || first == second) {
        app.tile_diffs = {};
        app.tile_comparison = {};
        app.tile_overviews = {};
    } else if (first_diff.stamp != first->doc.stamp() || second_diff.stamp != second->doc.stamp()) {
        DiffMarks marks = app.tile_comparison.compare(first->doc, second->doc);
        const KeptComparison::ShapesKept kept = app.tile_comparison.shapes_kept();
        first_diff =
            tile_diff(first->doc, std::move(marks.old_side), first_diff, app.tile_overviews[0], kept.old_doc);
        second_diff = tile_diff(second->doc, std::move(marks.new_side), second_diff, app.tile_overviews[1],
                                kept.new_doc);
    }
}

}  // namespace quorvel::app
