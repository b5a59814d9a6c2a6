/*
 * Rebuilds the hover record from nothing for a point of the window, trying what may lie there in
 * order of precedence. `find_hover` asks the footnote overlay first, then marks, column borders,
 * images, text and blocks, and several of these end the search when they match. Later steps read
 * what earlier ones wrote into the shared record, so their order matters. The finished record
 * carries the state of the view it was made from, which lets a caller tell when it has gone stale.
 */
#include "app/input/pointer_hover.h"

#include <algorithm>

#include "app/hypertext/margin_marks.h"
#include "app/hypertext/quote_marks.h"
#include "app/input/view_targets.h"
#include "app/navigation/link_resolution.h"
#include "app/reading/footnote_overlay_drawing.h"
#include "app/shell/app.h"
#include "app/shell/document_buffers.h"
#include "app/views/central_area.h"
#include "app/views/edit_permission.h"
#include "document/links.h"
#include "layout/handles.h"

namespace quorvel::app {
namespace {

constexpr float kColumnHoverReach = 5;

/// Asked again after each edit, through the places kept with the pane's document, so that a pointer
/// resting on a link within the document costs an edit what the edit changed.
const LinkPreviewMemo& preview_of(LinkPreviewMemo& memo, AnchorIndex& anchors, const Document& doc,
                                  std::string_view href)
{
    // The memo holds for one document stamp and one href. A link without a preview is stored as an
    // empty text, so that answer is remembered too. Only an href that begins with '#' can name
    // nothing: it does so when the document has no such place.
    if (memo.stamp != doc.stamp() || memo.href != href)
        memo = {.stamp = doc.stamp(),
                .href = std::string(href),
                .preview = link_preview_text(doc, href, &anchors).value_or(""),
                .names_nothing = href.starts_with('#') && !place_in_page(doc, href, &anchors)};
    return memo;
}

void hover_link(HoverState& hover, LinkPreviewMemo& memo, AnchorIndex& anchors, const Document& doc, int view,
                const LinkHit& link)
{
    // The record stays untouched, so `find_hover` still sees an empty `link_href` and goes on to
    // the blocks.
    if (link.href.empty())
        return;
    hover.link_href = link.href;
    hover.link_rel = link.rel;
    hover.link_cite = link.kind == InlineKind::Cite;
    hover.link_node = link.node;
    hover.link_span = link.span;
    hover.link_offset = link.target;
    hover.link_view = view;
    const LinkPreviewMemo& named = preview_of(memo, anchors, doc, link.href);
    hover.link_preview = named.preview;
    hover.link_names_nothing = named.names_nothing;
}

// These marks do not exclude one another, and finding one does not end the search. `hover_block`
// later reads the bookmark key.
void hover_marks(App& app, const ViewPoint& at)
{
    HoverState& hover = app.hover;
    hover.quote = quote_at(app, at.pane, at.x, at.y);
    if (hover.quote >= 0)
        hover.quote_view = at.view;
    hover.reader_notice = on_reader_notice(at);
    if (const BookmarkMark* const mark = bookmark_icon_at(app, at.pane, at.x, at.y)) {
        hover.bookmark_key = mark->address;
        hover.bookmark_view = at.view;
    }
    if (const AnnotationMark* const mark = annotation_icon_at(app, at.pane, at.x, at.y)) {
        hover.annotation_key = mark->annotation;
        hover.annotation_view = at.view;
    }
}

// True ends the search, whether or not the image carries a link. The resize handle counts only
// where the view takes edits.
bool hover_image(HoverState& hover, const Document& doc, const ViewPoint& at, bool takes_edits)
{
    const auto image = std::ranges::find_if(at.layout.images, [&at](const PositionedImage& candidate) {
        return is_block_image(candidate) && at.inside(candidate);
    });
    if (image == at.layout.images.end())
        return false;
    hover.image = image->node;
    hover.image_view = at.view;
    hover.image_thumb = image->thumb > 0;
    hover.image_handle = takes_edits && on_resize_handle(*image, at);

    const InlineSpansView spans = doc.get(image->node).spans;
    // The first link with an href among the node's spans stands for the whole image. Its preview
    // is not looked up, so those fields keep their cleared values.
    const auto link = std::ranges::find_if(
        spans, [](const InlineSpan& span) { return span.kind == InlineKind::Link && !span.href().empty(); });
    if (link != spans.end()) {
        hover.link_href = link->href().view();
        hover.link_rel = link->rel().view();
        hover.link_node = image->node;
        hover.link_span = static_cast<std::uint32_t>(link - spans.begin());
        hover.link_view = at.view;
    }
    return true;
}

void hover_text(HoverState& hover, LinkPreviewMemo& memo, const Document& doc, const ViewPoint& at)
{
    const auto marker = hit_test_fold(at.layout, at.x, at.y, at.pane.scroll_y);
    // A fold marker hides any link at the same point, and the timestamp below it as well.
    const auto link = marker ? std::nullopt : link_under(doc, at);
    const NodeId node = link ? link->node : marker.value_or(kNoNode);
    // A stretch node wins over both cases below: its marker, or a link hit inside it, is noted as
    // a stretch and not as a fold or a link.
    if (doc.get(node).kind == NodeKind::Stretch) {
        hover.stretch_node = node;
        hover.stretch_view = at.view;
    } else if (marker) {
        hover.fold_node = node;
        hover.fold_view = at.view;
    } else if (link) {
        hover_link(hover, memo, at.pane.anchors, doc, at.view, *link);
    }
    if (!marker)
        hover.time_stamp = hit_test_timestamp(doc, at.layout, at.x, at.y, at.pane.scroll_y).value_or("");
}

void hover_block(HoverState& hover, const Document& doc, const ViewPoint& at, bool takes_edits)
{
    // The order is task box, block handle, include, and the first hit ends the search. A fold
    // marker rules out the task box and a bookmark rules out the block handle, while an include is
    // noted even in a view that refuses edits.
    if (hover.fold_node == kNoNode && takes_edits)
        hover.task_node = task_box_under(doc, at);
    if (hover.task_node != kNoNode) {
        hover.task_view = at.view;
        return;
    }
    if (hover.bookmark_key.empty() && takes_edits)
        hover.handle_block = block_handle_under(doc, at);
    if (hover.handle_block != kNoNode) {
        hover.handle_view = at.view;
        return;
    }
    hover.include_node = include_under(doc, at);
    if (hover.include_node != kNoNode) {
        hover.include_view = at.view;
        hover.include_src = doc.get(hover.include_node).src().view();
    }
}

void find_hover(App& app, const ViewPoint& at)
{
    const Document& doc = doc_of(app, at.pane);
    HoverState& hover = app.hover;
    // The overlay covers the text, so nothing behind it may be hovered, even where the overlay has
    // no link.
    if (in_footnote_overlay(app, at.view, at.x, at.y)) {
        if (const auto link = footnote_overlay_link(app, at.view, at.x, at.y))
            hover_link(hover, app.link_preview, at.pane.anchors, doc, at.view, *link);
        hover.link_in_footnotes = !hover.link_href.empty();
        return;
    }
    hover_marks(app, at);
    // The handles of images, columns, tasks and blocks answer only where a press on them does something:
    // in a view that takes edits.
    const bool takes_edits = !pane_refuses_edits(app, at.pane);
    if (takes_edits && column_border_under(at, kColumnHoverReach)) {
        hover.column_border = true;
        hover.column_view = at.view;
        return;
    }
    if (hover_image(hover, doc, at, takes_edits))
        return;
    hover_text(hover, app.link_preview, doc, at);
    // A fold marker alone does not stop the search here, so a block handle can be noted together
    // with it.
    if (hover.stretch_node == kNoNode && hover.link_href.empty())
        hover_block(hover, doc, at, takes_edits);
}

}  // namespace

void update_hover(App& app, int x, int y)
{
    const ViewPoint at(app, pane_at(app, static_cast<float>(x), static_cast<float>(y)), x, y);
    // Clearing first lets the helpers write only what they find; otherwise a link from the last
    // position would linger.
    app.hover = {};
    find_hover(app, at);
    app.hover.ground = hover_ground(app, at.view);
}

// A change in any of these values, such as a scroll, another buffer or a new layout, makes the
// ground differ from the one noted. The view must be a valid index into the panes.
HoverGround hover_ground(const App& app, int view)
{
    const Pane& pane = app.panes[view];
    return {view, pane.buffer, pane.scroll_y, pane.layout.generation};
}

}  // namespace quorvel::app
