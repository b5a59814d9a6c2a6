/*
 * Ties a view's cut and point to the buffer they were set for, named by `locator_buf`: once the
 * view shows another buffer, `pane_cut` drops them, while `clear_pane_point` leaves them alone.
 */
#include "app/hypertext/pane_locator.h"

#include "app/shell/app.h"
#include "app/shell/document_buffers.h"
#include "app/views/view_layout.h"
#include "app/views/view_slots.h"
#include "hypertext/block_selectors.h"

namespace quorvel::app {

std::string pane_page(App& app, Pane& pane)
{
    if (const DocBuffer* const buffer = find_buf(app, pane.buffer); buffer && buffer->new_tab)
        return {};
    const std::string& path = path_of(app, pane);
    return path.empty() ? app.link_base : path;
}

void reset_pane_locator(Pane& pane)
{
    pane.locator = {};
    pane.locator_buf = kNoBuffer;
    pane.view_doc.reset();
    pane.view_doc_buf = kNoBuffer;
    pane.cut_node = kNoNode;
    pane.point_ranges.clear();
    pane.gallery = {};
}

NodeId pane_cut(App& app, Pane& pane)
{
    if (pane.locator_buf == kNoBuffer)
        return kNoNode;
    if (pane.locator_buf != pane.buffer)
        reset_pane_locator(pane);
    // The block may have left the document since it was cut to, which counts as no cut.
    return find_buf(app, pane.buffer) && doc_of(app, pane).has(pane.cut_node) ? pane.cut_node : kNoNode;
}

void set_pane_cut(App& app, Pane& pane, NodeId node)
{
    // A derived document must go even if the cut is unchanged, so `kNoNode` on an uncut view can
    // still reset.
    if (node == pane_cut(app, pane) && !pane.view_doc)
        return;
    // Must come before the new cut is stored, which it would wipe; any point goes too.
    reset_pane_locator(pane);
    if (node != kNoNode) {
        pane.cut_node = node;
        pane.locator_buf = pane.buffer;
        pane.locator.cuts = {node_selector(doc_of(app, pane), node, &pane.anchors)};
    }
    drop_height_hints_for_buf(app, pane.buffer);
    app.relayout = true;
}

void clear_pane_point(App&, Pane& pane)
{
    if (pane.locator_buf != pane.buffer || !pane.locator.point)
        return;
    pane.locator.point.reset();
    pane.point_ranges.clear();
    // A remaining cut still needs its buffer, else `pane_cut` would report none.
    if (pane.locator.cuts.empty())
        pane.locator_buf = kNoBuffer;
}

}  // namespace quorvel::app
