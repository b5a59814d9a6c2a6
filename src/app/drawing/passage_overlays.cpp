/*
 * Paints a view's annotations, bookmarks and point ranges over its text, through an OverlayCanvas.
 * The entry point first brings the pane's lists up to date, then gathers the blocks with glyphs in
 * the band, which the annotation and bookmark passes share to skip passages early. Washes go
 * through one helper, which turns a passage into rectangles; pins, ribbons and bubbles are built
 * from plain fills. Later layers lie over earlier ones: annotations, then bookmarks, then point
 * ranges.
 */
#include <algorithm>
#include <cstdint>
#include <unordered_set>
#include <vector>

#include "app/drawing/overlay_canvas.h"
#include "app/drawing/overlay_layers.h"
#include "app/hypertext/apply_locator.h"
#include "app/hypertext/margin_marks.h"
#include "app/hypertext/page_marks.h"
#include "app/shell/app.h"

namespace quorvel::app {
namespace {

/// The blocks that have glyphs in the canvas's band. A passage within one block that is none of them has
/// nothing there to wash, and its pin stands out of sight, so neither is looked for glyph by glyph: a long
/// page may hold thousands of marks, and most of them lie outside the least and the most of these blocks'
/// ids, which tells them apart at once.
struct BlocksInBand {
    std::unordered_set<NodeId> blocks;
    NodeId least = kNoNode;
    NodeId most = kNoNode;

    // False for every node while no block was gathered, since the set is then empty whatever the
    // bounds hold.
    bool holds(NodeId node) const { return least <= node && node <= most && blocks.contains(node); }
};

BlocksInBand blocks_in_band(const OverlayCanvas& canvas)
{
    BlocksInBand in_band;
    for (const std::uint32_t number : glyphs_in_band(canvas.layout, canvas.band)) {
        const NodeId node = canvas.layout.glyphs[number].node;
        // Many glyphs share a block, so the bounds are touched only when its id is new. The first
        // id sets `least` outright, as a minimum taken with the starting kNoNode could keep that
        // value instead.
        if (in_band.blocks.insert(node).second) {
            in_band.least = in_band.blocks.size() == 1 ? node : std::min(in_band.least, node);
            in_band.most = std::max(in_band.most, node);
        }
    }
    return in_band;
}

// Only a passage that starts and ends in one block can be ruled out here. One that spans blocks
// may cross the band though neither end has glyphs in it, so it goes on to selection_rects.
bool out_of_band(const BlocksInBand& in_band, const Selection& passage)
{
    return passage.anchor.node == passage.active.node && !in_band.holds(passage.anchor.node);
}

void wash(const OverlayCanvas& canvas, const Selection& range, Rgba color)
{
    if (range.empty())
        return;
    const std::vector<SelRect> rects =
        selection_rects(canvas.doc, canvas.layout, range, canvas.origin_y, canvas.extents, canvas.band);
    if (rects.empty())
        return;
    canvas.app.renderer.draw_selection(rects, canvas.origin_x, color);
    canvas.drew_anywhere();
}

Rect icon_rect(const OverlayCanvas& canvas, const MarginIcon& icon)
{
    return {canvas.x_of(icon.x), canvas.area.y + static_cast<int>(icon.y), static_cast<int>(icon.w),
            static_cast<int>(icon.h)};
}

void draw_annotations(const OverlayCanvas& canvas, const BlocksInBand& in_band)
{
    App& app = canvas.app;
    const std::vector<AnnotationMark>& marks = canvas.pane.annotation_marks.marks;
    for (const AnnotationMark& mark : marks) {
        if (out_of_band(in_band, mark.passage))
            continue;
        wash(canvas, mark.passage, app.style.bookmark);
        // The selected annotation gets a second wash over the first, so a translucent colour shows
        // stronger there.
        if (mark.annotation == app.selected_annotation)
            wash(canvas, mark.passage, app.style.bookmark);
    }
    for (const MarginIcon& icon : annotation_icons(app, canvas.pane)) {
        // An icon's index counts in the whole list of marks, including those skipped above as out
        // of the band, so that list must not be filtered or reordered before this lookup.
        const bool hovered = app.hover.annotation_view == canvas.view &&
                             app.hover.annotation_key == marks[icon.index].annotation;
        const Rgba color = app.style.bookmark.with_alpha(hovered ? Rgba::kOpaque : 220);
        const Rect rect = icon_rect(canvas, icon);
        canvas.fill({rect.x, rect.y, rect.w, rect.h - 2}, color);
        // The tail of the speech bubble.
        for (int step = 0; step < 3; ++step)
            canvas.fill({rect.x + 5 + step, rect.y + 8 + step, 1, 1}, color);
    }
}

void draw_pin(const OverlayCanvas& canvas, const Caret& place)
{
    const CaretScreenPos pos = caret_screen_pos(canvas.layout, place, canvas.origin_y, canvas.line_height);
    if (!pos.valid)
        return;
    const Rgba color = canvas.app.style.bookmark.with_alpha(220);
    const int x = canvas.x_of(pos.x);
    // With y 100 and height 20 the stem starts at 84 and covers 20 rows, four of them below y. The
    // head takes rows 80 to 84, centred on the same x.
    const auto top = static_cast<int>(pos.y - 0.8 * pos.height);
    canvas.fill({x - 1, top, 3, static_cast<int>(pos.height)}, color);
    canvas.fill({x - 4, top - 4, 9, 5}, color);
}

void draw_ribbon(const OverlayCanvas& canvas, const Rect& rect, Rgba color)
{
    const int notch = std::max(3, rect.w / 2);
    canvas.fill({rect.x, rect.y, rect.w, rect.h - notch}, color);
    for (int row = 0; row < notch; ++row) {
        const int y = rect.bottom() - notch + row;
        // Cuts the swallowtail: each row keeps a piece at either edge, one pixel shorter than the
        // row above. A width of 10 gives a notch of 5 and pieces of 5, 4, 3, 2 and 1; the minimum
        // of 1 keeps narrow ribbons from reaching zero.
        const int length = std::max(1, rect.w / 2 - row);
        canvas.fill({rect.x, y, length, 1}, color);
        canvas.fill({rect.right() - length, y, length, 1}, color);
    }
}

Rgba darkened(Rgba color)
{
    // The product is reckoned as int, so 200 becomes 600 and then 150 without wrapping in eight
    // bits.
    const auto dim = [](std::uint8_t channel) { return static_cast<std::uint8_t>(channel * 3 / 4); };
    return {dim(color.r), dim(color.g), dim(color.b)};
}

void draw_bookmarks(const OverlayCanvas& canvas, const BlocksInBand& in_band)
{
    App& app = canvas.app;
    const Rgba color = app.style.bookmark;
    const std::vector<BookmarkMark>& marks = canvas.pane.bookmark_marks.marks;
    const std::vector<Selection>& located = canvas.pane.point_ranges;
    for (const BookmarkMark& mark : marks) {
        if (out_of_band(in_band, mark.passage))
            continue;
        // An empty passage has no extent to wash, so it gets a pin. One that equals a point range
        // is left to the wash that draw_passage_marks makes last, and so isn't tinted twice.
        if (mark.passage.empty())
            draw_pin(canvas, mark.passage.active);
        else if (std::ranges::find(located, mark.passage) == located.end())
            wash(canvas, mark.passage, color);
    }
    for (const MarginIcon& icon : bookmark_icons(app, canvas.pane)) {
        const bool hovered =
            app.hover.bookmark_view == canvas.view && app.hover.bookmark_key == marks[icon.index].address;
        draw_ribbon(canvas, icon_rect(canvas, icon), hovered ? darkened(color) : color.with_alpha(210));
    }
}

}  // namespace

void draw_passage_marks(const OverlayCanvas& canvas)
{
    // These updates come before the freshness checks and the drawing, which read the lists they
    // maintain; draw_bookmarks also compares its passages with the point ranges.
    follow_point_ranges(canvas.app, canvas.pane);
    update_bookmark_marks(canvas.app, canvas.pane);
    update_annotation_marks(canvas.app, canvas.pane);
    const bool annotations =
        annotation_marks_fresh(canvas.pane) && !canvas.pane.annotation_marks.marks.empty();
    const bool bookmarks = bookmark_marks_fresh(canvas.pane) && !canvas.pane.bookmark_marks.marks.empty();
    // The band's glyphs are walked only when there are marks to test against them.
    const BlocksInBand in_band = annotations || bookmarks ? blocks_in_band(canvas) : BlocksInBand{};
    if (annotations)
        draw_annotations(canvas, in_band);
    if (bookmarks)
        draw_bookmarks(canvas, in_band);
    for (const Selection& range : canvas.pane.point_ranges)
        wash(canvas, range, canvas.app.style.mark);
}

}  // namespace quorvel::app
