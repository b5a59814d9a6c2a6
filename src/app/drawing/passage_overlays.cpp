#include <algorithm>

#include "app/drawing/overlay_canvas.h"
#include "app/drawing/overlay_layers.h"
#include "app/hypertext/margin_marks.h"
#include "app/hypertext/page_marks.h"
#include "app/shell/app.h"

namespace quorvel::app {
namespace {

void wash(const OverlayCanvas& canvas, const Selection& range, Rgba color)
{
    if (range.empty())
        return;
    canvas.app.renderer.draw_selection(
        selection_rects(canvas.doc, canvas.layout, range, canvas.origin_y, canvas.extents, canvas.band),
        canvas.origin_x, color);
    canvas.drew_anywhere();
}

Rect icon_rect(const OverlayCanvas& canvas, const MarginIcon& icon)
{
    return {canvas.x_of(icon.x), canvas.area.y + static_cast<int>(icon.y), static_cast<int>(icon.w),
            static_cast<int>(icon.h)};
}

void draw_annotations(const OverlayCanvas& canvas)
{
    App& app = canvas.app;
    const std::vector<AnnotationMark>& marks = canvas.pane.annotation_marks.marks;
    for (const AnnotationMark& mark : marks) {
        wash(canvas, mark.passage, app.style.bookmark);
        if (mark.annotation == app.selected_annotation)
            wash(canvas, mark.passage, app.style.bookmark);
    }
    for (const MarginIcon& icon : annotation_icons(app, canvas.pane)) {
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
        const int length = std::max(1, rect.w / 2 - row);
        canvas.fill({rect.x, y, length, 1}, color);
        canvas.fill({rect.right() - length, y, length, 1}, color);
    }
}

Rgba darkened(Rgba color)
{
    const auto dim = [](std::uint8_t channel) { return static_cast<std::uint8_t>(channel * 3 / 4); };
    return {dim(color.r), dim(color.g), dim(color.b)};
}

void draw_bookmarks(const OverlayCanvas& canvas)
{
    App& app = canvas.app;
    const Rgba color = app.style.bookmark;
    const std::vector<BookmarkMark>& marks = canvas.pane.bookmark_marks.marks;
    const std::vector<Selection>& located = canvas.pane.point_ranges;
    for (const BookmarkMark& mark : marks) {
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
    update_bookmark_marks(canvas.app, canvas.pane);
    update_annotation_marks(canvas.app, canvas.pane);
    if (annotation_marks_fresh(canvas.pane))
        draw_annotations(canvas);
    if (bookmark_marks_fresh(canvas.pane))
        draw_bookmarks(canvas);
    for (const Selection& range : canvas.pane.point_ranges)
        wash(canvas, range, canvas.app.style.mark);
}

}  // namespace quorvel::app
