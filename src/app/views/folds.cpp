/*
 * Folds and unfolds stretches, list items and sections, and opens whatever hides a given node.
 * Folds of stretches and list items lie in a map that all views of a buffer share, except that an
 * editable document keeps its stretches' state in itself. Folded sections are a separate set of
 * each buffer, mirrored in the database under the buffer's path. Each change of either kind goes
 * through `remeasure`, so that every view of the buffer is laid out again. The set of sections
 * must be brought in line with the path before it is used, which is the work of
 * `follow_shown_documents`.
 */
#include "app/views/folds.h"

#include <algorithm>
#include <optional>
#include <span>
#include <utility>

#include "app/reading/paged_view.h"
#include "app/shell/app.h"
#include "app/shell/document_buffers.h"
#include "app/shell/status_message.h"
#include "app/views/edit_permission.h"
#include "app/views/scrolling.h"
#include "app/views/side_panels.h"
#include "app/views/view_layout.h"
#include "app/views/view_places.h"
#include "app/views/view_slots.h"
#include "document/kinds.h"
#include "document/tree_walk.h"
#include "import/format_choice.h"
#include "layout/glyph_runs.h"
#include "store/database.h"
#include "store/section_fold_keys.h"
#include "store/stored_addresses.h"

namespace quorvel::app {
namespace {

FoldMap& folds_of(App& app, const Pane& pane)
{
    return buf(app, pane.buffer).folds;
}

template <typename Action>
void for_each_view_of(App& app, BufferId buffer, Action action)
{
    for (int view : live_views(app))
        if (app.panes[view].buffer == buffer)
            action(app.panes[view]);
}

/// A fold shows or hides text in every view of the document: those but the focused one, which moves to
/// what it opened or closed, keep the text at their top. What the changes of size kept before is spent, as
/// the text it stood in may be hidden now or lie elsewhere.
void remeasure(App& app, BufferId buffer, NodeId node)
{
    const Pane& focused = focused_pane(app);
    for_each_view_of(app, buffer, [&](Pane& pane) {
        if (&pane != &focused)
            keep_view(app, pane);
        pane.kept_place = {};
        invalidate_height_around(app, pane, node);
    });
    app.relayout = true;
}

/// Whether the file or the store that the buffer is saved to keeps which stretches are folded.
bool saves_folds(const DocBuffer& buffer)
{
    return buffer.path.empty() || is_stored_document_address(buffer.path) || path_keeps_folds(buffer.path);
}

// Works outwards: after a fold that hides the caret, it asks what hides that fold, and the last
// place found wins. With a folded list item inside a folded stretch, the caret thus ends in the
// stretch's visible text. A caret that nothing hides stays as it is.
void move_out_of_folds(const Document& doc, const FoldMap& folds, Caret& caret)
{
    for (NodeId fold = fold_hiding(doc, caret.node, &folds); fold != kNoNode;
         fold = fold_hiding(doc, fold, &folds)) {
        // Either form can be the hidden one: an expanded stretch hides its summary, a folded one
        // its full text.
        const StretchForm shown = stretch_folded(doc, fold, &folds) ? StretchForm::Short : StretchForm::Long;
        const NodeId place =
            doc.get(fold).kind == NodeKind::Stretch ? stretch_first_text(doc, fold, shown) : fold;
        if (place != kNoNode)
            caret = {place};
    }
}

void apply_folds(App& app, int slot, std::span<const NodeId> nodes, bool folded)
{
    if (nodes.empty())
        return;
    Pane& pane = app.panes[slot];
    Document& doc = doc_of(app, pane);
    FoldMap& folds = folds_of(app, pane);
    // Where saving would not keep it, a fold is the views' alone, as on a page that takes no edits: it
    // leaves the document as saved.
    const bool editable = slot == app.focus && !browsing(app) && saves_folds(buf(app, pane.buffer));
    bool edited = false;
    for (NodeId node : nodes) {
        // List items go into the map even in an editable document; the document's own state is for
        // stretches.
        if (!editable || doc.get(node).kind != NodeKind::Stretch) {
            folds[node] = folded;
        } else {
            // The document itself keeps this state, so that it is saved and undone with it.
            folds.erase(node);
            // `expanded` and `folded` are opposites, so equal values mean that the state has to
            // change. `edit` is called once, before the first change: folding five open stretches
            // calls it once, and folding five that are folded already does not call it.
            if (doc.get(node).expanded == folded) {
                if (!std::exchange(edited, true))
                    edit(app);
                doc.edit(node).expanded = !folded;
            }
        }
        remeasure(app, pane.buffer, node);
    }
    for_each_view_of(app, pane.buffer, [&](Pane& view) {
        view.find_cache.stamp = 0;
        // The folds are shared, so the selection in another view may have been hidden as well.
        // Both of its ends are moved.
        move_out_of_folds(doc_of(app, view), folds, view.sel.active);
        move_out_of_folds(doc_of(app, view), folds, view.sel.anchor);
    });
}

/// A stretch that begins above the view would fold out of sight.
void show_start_of(App& app, Pane& pane, NodeId stretch)
{
    constexpr float kRoomAbove = 40;
    const std::optional<LayoutBox> box =
        pane.paged_live ? paged_block_box(pane, stretch) : block_box(pane.layout, stretch);
    if (!box)
        return;
    if (!pane.paged_live) {
        // This can only scroll up. From 500, a stretch at 300 brings the view to 260 and one at 20
        // brings it to 0, while one at 900 leaves it at 500.
        pane.scroll_y = std::max(0.0, std::min(pane.scroll_y, box->y - kRoomAbove));
        pane.anchor.valid = false;
    } else if (pane.scroll_y > box->y) {
        page_goto_spread(app, pane, spread_at(pane, box->y));
    }
}

void toggle_stretch(App& app, NodeId stretch)
{
    toggle_fold(app, app.focus, stretch);
    Pane& pane = focused_pane(app);
    const Document& doc = doc_of(app, pane);
    // The state is read back after the toggle, so the message tells what really holds now.
    const bool folded = stretch_folded(doc, stretch, &folds_of(app, pane));
    if (stretch_summary(doc, stretch) != kNoNode)
        flash_status(app, folded ? "Summary" : "Full text");
    else
        flash_status(app, folded ? "Collapsed" : "Expanded");
}

// For a caret outside any stretch but level with one, as next to a stretch at the side. The first
// box in layout order whose height takes in the caret's line is chosen.
NodeId stretch_beside_caret(const Document& doc, const Pane& pane)
{
    const CaretScreenPos pos = caret_screen_pos(pane.layout, pane.sel.active, 0, 1);
    for (const LayoutBox& box : pane.layout.boxes)
        if (pos.valid && doc.get(box.node).kind == NodeKind::Stretch &&
            Band{box.y, box.y + box.h}.holds(pos.y))
            return box.node;
    return kNoNode;
}

// A section is recognised by being its own enclosing section.
bool is_section(const Document& doc, NodeId node)
{
    return node != kNoNode && enclosing_section(doc, node) == node;
}

void refresh_open_outline(App& app)
{
    if (app.tool(WindowKind::Outline).open)
        refresh_outline(app);
}

std::unordered_set<NodeId>& focused_sections(App& app)
{
    return buf(app, focused_pane(app).buffer).section_folds.nodes;
}

void set_section_fold(App& app, NodeId section, bool folded)
{
    if (folded)
        focused_sections(app).insert(section);
    else
        focused_sections(app).erase(section);
    Pane& pane = focused_pane(app);
    remeasure(app, pane.buffer, section);
    const std::string& path = path_of(app, pane);
    // Saved under a stable key, because node ids are turned back from keys at each load. Without a
    // path the fold lives in the buffer's set alone.
    if (!path.empty())
        database()->save_section_fold(path, section_stable_key(doc_of(app, pane), section), folded);
    refresh_open_outline(app);
}

}  // namespace

void set_fold(App& app, int slot, NodeId node, bool folded)
{
    Pane& pane = app.panes[slot];
    const Document& doc = doc_of(app, pane);
    if (doc.get(node).kind == NodeKind::Stretch) {
        // Has to come before the fold, while the layout still has the stretch where the reader
        // sees it.
        if (folded)
            show_start_of(app, pane, node);
    } else if (!list_item_foldable(doc, node)) {
        return;
    }
    apply_folds(app, slot, {&node, 1}, folded);
}

void toggle_fold(App& app, int slot, NodeId node)
{
    Pane& pane = app.panes[slot];
    set_fold(app, slot, node, !node_folded(doc_of(app, pane), node, &folds_of(app, pane)));
}

// `node` may be anywhere in the list: the search starts from its outermost list, so nested items
// are folded along with it.
void set_list_folds(App& app, int slot, NodeId node, bool folded)
{
    keep_views_afresh(app);
    const Document& doc = doc_of(app, app.panes[slot]);
    apply_folds(app, slot, foldable_list_items(doc, outermost_list(doc, node)), folded);
}

// Stretches without a summary are left alone here, unlike in `collapse_or_expand_all`.
void set_stretch_folds(App& app, int slot, bool folded)
{
    keep_views_afresh(app);
    const Document& doc = doc_of(app, app.panes[slot]);
    apply_folds(app, slot, stretches(doc, doc.root, StretchFilter::WithSummary), folded);
}

void collapse_or_expand_all(App& app, bool expand)
{
    keep_views_afresh(app);
    const Document& doc = doc_of(app, focused_pane(app));
    std::vector<NodeId> nodes = stretches(doc, doc.root);
    const std::vector<NodeId> items = foldable_list_items(doc, doc.root);
    nodes.insert(nodes.end(), items.begin(), items.end());
    // Stretches and list items go in one call, so the document's part of the change is begun once.
    apply_folds(app, app.focus, nodes, !expand);
    flash_status(app, expand ? "Expanded all" : "Collapsed all");
}

bool toggle_stretch_at_caret(App& app)
{
    Pane& pane = focused_pane(app);
    const Document& doc = doc_of(app, pane);
    NodeId stretch = enclosing_stretch(doc, pane.sel.active.node);
    if (stretch == kNoNode)
        stretch = stretch_beside_caret(doc, pane);
    if (stretch != kNoNode)
        toggle_stretch(app, stretch);
    return stretch != kNoNode;
}

void toggle_fold_at_caret(App& app)
{
    Pane& pane = focused_pane(app);
    const Document& doc = doc_of(app, pane);
    NodeId node = pane.sel.active.node;
    if (list_item_foldable(doc, node)) {
        toggle_fold(app, app.focus, node);
        flash_status(app, list_item_folded(doc, node, &folds_of(app, pane)) ? "List item folded"
                                                                            : "List item expanded");
        return;
    }
    // Climbs to the nearest stretch or section, whichever comes first: inside a stretch within a
    // section, the stretch is toggled. Past the root no node is left, and the last branch reports
    // that.
    while (doc.has(node) && doc.get(node).kind != NodeKind::Stretch && !is_section(doc, node))
        node = doc.get(node).parent;
    if (is_section(doc, node)) {
        toggle_section_fold(app, node);
        flash_status(app, focused_sections(app).contains(node) ? "Section folded" : "Section expanded");
    } else if (doc.has(node)) {
        toggle_stretch(app, node);
    } else {
        flash_status(app, "No section under caret");
    }
}

void toggle_section_fold(App& app, NodeId node)
{
    // Must come first: after a change of path the set would still hold the old document's
    // sections, and the toggle would start from the wrong state.
    follow_shown_documents(app);
    if (is_section(doc_of(app, focused_pane(app)), node))
        set_section_fold(app, node, !focused_sections(app).contains(node));
}

bool section_folded(App& app, NodeId node)
{
    return focused_sections(app).contains(node);
}

// A source view gets null, so the sections folded in the document are not passed on for it.
const std::unordered_set<NodeId>* folded_sections_of(App& app, const Pane& pane)
{
    DocBuffer* const buffer = find_buf(app, pane.buffer);
    return buffer && !shows_source_view(pane) ? &buffer->section_folds.nodes : nullptr;
}

ViewFolds view_folds(App& app, const Pane& pane)
{
    const DocBuffer* buffer = find_buf(app, pane.buffer);
    return {buffer ? &buffer->folds : nullptr, folded_sections_of(app, pane)};
}

// Two views of one buffer cause one reload, as the first brings the recorded path in line.
void follow_shown_documents(App& app)
{
    for (const int view : live_views(app))
        if (DocBuffer* const buffer = find_buf(app, app.panes[view].buffer);
            buffer && buffer->section_folds.path != buffer->path)
            reload_section_folds(app, *buffer);
}

void reload_folds_for_focused(App& app)
{
    reload_section_folds(app, buf(app, focused_pane(app).buffer));
}

void reload_section_folds(App& app, DocBuffer& buffer)
{
    SectionFolds& folds = buffer.section_folds;
    // The set is emptied before the old sections are measured again, so they count as open by
    // then. The newly loaded ones are measured in turn further down.
    for (NodeId section : std::exchange(folds.nodes, {}))
        remeasure(app, buffer.id, section);
    // Recorded for an empty path too; otherwise `follow_shown_documents` would find a difference
    // on every call.
    folds.path = buffer.path;
    if (!buffer.path.empty())
        folds.nodes = folds_keys_to_ids(buffer.doc, database()->load_section_folds(buffer.path));
    for (NodeId section : folds.nodes)
        remeasure(app, buffer.id, section);
    refresh_open_outline(app);
}

bool reveal_folds(App& app, Pane& pane, NodeId node)
{
    const Document& doc = doc_of(app, pane);
    FoldMap& folds = folds_of(app, pane);
    std::unordered_set<NodeId> opened;
    // Asks again about the same node after each opening, since several folds may hide it. Meeting
    // a fold a second time ends the loop, so one that goes on hiding the node cannot keep it
    // running.
    for (NodeId fold = fold_hiding(doc, node, &folds); fold != kNoNode && opened.insert(fold).second;
         fold = fold_hiding(doc, node, &folds)) {
        const bool folded = node_folded(doc, fold, &folds);
        // The state is reversed, not simply set to open: a summary is hidden by an expanded
        // stretch, which must be folded to show it. The map takes the change, so revealing does
        // not edit the document.
        folds[fold] = !folded;
        remeasure(app, pane.buffer, fold);
    }
    return !opened.empty();
}

void expand_ancestors_for_node(App& app, NodeId node)
{
    follow_shown_documents(app);
    Pane& pane = focused_pane(app);
    reveal_chrome(app, pane, node);
    reveal_folds(app, pane, node);
    // Starts with the node itself, so a folded section given here is opened along with those
    // around it. Each opening is saved as if the user had made it.
    for (const Document& doc = doc_of(app, pane); doc.has(node); node = doc.get(node).parent)
        if (focused_sections(app).contains(node))
            set_section_fold(app, node, false);
}

void reveal_edited_node(App& app, NodeId node)
{
    follow_shown_documents(app);
    Pane& pane = focused_pane(app);
    reveal_folds(app, pane, node);
    // A folded section still shows its headings, so the edits of a heading leave it folded.
    const Document& doc = doc_of(app, pane);
    for (NodeId child = node; doc.has(child) && doc.has(doc.get(child).parent);
         child = doc.get(child).parent) {
        const NodeId section = doc.get(child).parent;
        // The test is on the child through which the section is reached. With a folded section
        // inside another, editing the inner heading leaves the inner one folded but opens the
        // outer one, whose child on the way is a section and not a heading.
        if (focused_sections(app).contains(section) && !is_heading_kind(doc.get(child).kind)) {
            set_section_fold(app, section, false);
            flash_status(app, "Section expanded");
        }
    }
}

NodeId current_list_target(App& app)
{
    const Document& doc = doc_of(app, focused_pane(app));
    const NodeId item = enclosing_list_item(doc, app.context_node);
    // It is enough that some item in the whole list can be folded; the one returned need not be
    // foldable itself.
    return has_foldable_list_items(doc, outermost_list(doc, item)) ? item : kNoNode;
}

NodeId current_stretch_target(App& app)
{
    const Document& doc = doc_of(app, focused_pane(app));
    NodeId stretch = enclosing_stretch(doc, app.context_node);
    // Passes over stretches without a summary, so the result may lie further out than the nearest
    // stretch, or be none.
    while (stretch != kNoNode && stretch_summary(doc, stretch) == kNoNode)
        stretch = nearest_ancestor(doc, stretch, NodeKind::Stretch);
    return stretch;
}

}  // namespace quorvel::app
