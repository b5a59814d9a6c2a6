/*
 * Works out which rows of a tile's picture must go into the window again, so that a frame leaves
 * alone the pixels that still stand there. Each frame opens with begin_copies, which turns the
 * last frame's drawings into drawn_before, and note_drawn gathers the new ones. For a tile,
 * rows_to_copy compares the copy it recorded last with the present one and returns the whole area
 * or just the rows that changed.
 */
#include "app/drawing/window_copies.h"

#include <algorithm>
#include <utility>

namespace quorvel::app {
namespace {

/// The rows, from top to bottom, as whole-width runs of `area` that do not overlap.
std::vector<Rect> merged_rows(std::vector<std::pair<int, int>> spans, const Rect& area)
{
    std::ranges::sort(spans);
    std::vector<Rect> rows;
    for (const auto& [top, bottom] : spans) {
        // A span that starts within or right at the end of the last row joins it, so 0 to 10 and
        // 10 to 20 give one row of height 20; the maximum keeps a shorter span inside a row from
        // shrinking it.
        if (!rows.empty() && top <= rows.back().bottom())
            rows.back().h = std::max(rows.back().h, bottom - rows.back().y);
        else
            rows.push_back({area.x, top, area.w, bottom - top});
    }
    return rows;
}

}  // namespace

void begin_copies(WindowCopies& copies, bool keeps_pixels, int window_w, int window_h)
{
    ++copies.frame;
    copies.kept = keeps_pixels && window_w == copies.window_w && window_h == copies.window_h;
    copies.window_w = window_w;
    copies.window_h = window_h;
    copies.drawn_before = std::exchange(copies.drawn, {});
}

void note_drawn(WindowCopies& copies, const Rect& rect)
{
    if (rect.w > 0 && rect.h > 0)
        copies.drawn.push_back(rect);
}

void note_drawn_anywhere(WindowCopies& copies)
{
    copies.drawn.push_back({0, 0, copies.window_w, copies.window_h});
}

std::vector<Rect> rows_to_copy(WindowCopies& copies, int tile, const void* picture, const Rect& area,
                               const std::optional<std::vector<Rect>>& painted)
{
    WindowCopies::Copy& last = copies.copies[static_cast<std::size_t>(tile)];
    // The last copy must be exactly one frame old, because drawn_before reaches back no further.
    const bool in_window =
        copies.kept && last.frame + 1 == copies.frame && last.picture == picture && last.area == area;
    last = {picture, area, copies.frame};
    if (!in_window || !painted)
        return {area};

    std::vector<std::pair<int, int>> spans;
    const auto add = [&](int top, int bottom) {
        top = std::max(top, area.y);
        bottom = std::min(bottom, area.bottom());
        if (top < bottom)
            spans.emplace_back(top, bottom);
    };
    // Painted rows count from the top of the picture: with area.y at 100, a row at 5 of height 10
    // becomes 105 to 115. Drawn rectangles are in window coordinates already.
    for (const Rect& row : *painted)
        add(area.y + row.y, area.y + row.bottom());
    for (const std::vector<Rect>* drawn : {&copies.drawn_before, &copies.drawn})
        for (const Rect& rect : *drawn)
            if (rect.x < area.right() && rect.right() > area.x)
                add(rect.y, rect.bottom());
    return merged_rows(std::move(spans), area);
}

}  // namespace quorvel::app
