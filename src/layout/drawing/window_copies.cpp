/*
 * Works out which parts of the window a frame must copy again and which must go to the screen.
 * begin_copies opens each frame and turns the last frame's drawings into the ones before. The note
 * functions then add to two lists: `drawn` holds what may lie over a picture, `changed` holds what
 * must be sent. The copy functions compare a picture's last copy with both frames' drawings,
 * answer the parts to copy and record them at once, so a caller has to carry out each copy it is
 * told of.
 */
#include "layout/drawing/window_copies.h"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace quorvel {
namespace {

/// The rows, from top to bottom, as whole-width runs of `area` that do not overlap.
std::vector<Rect> merged_rows(std::vector<std::pair<int, int>> spans, const Rect& area)
{
    std::ranges::sort(spans);
    std::vector<Rect> rows;
    for (const auto& [top, bottom] : spans) {
        // With the spans sorted by their top, only the last run can meet the next one. Runs that
        // merely touch are joined too: 0 to 10 and 10 to 25 become 0 to 25.
        if (!rows.empty() && top <= rows.back().bottom())
            rows.back().h = std::max(rows.back().h, bottom - rows.back().y);
        else
            rows.push_back({area.x, top, area.w, bottom - top});
    }
    return rows;
}

/// Collects rows of an area, clipped to it.
class Rows {
public:
    explicit Rows(const Rect& area) : area_(area) {}

    void add(int top, int bottom)
    {
        top = std::max(top, area_.y);
        bottom = std::min(bottom, area_.bottom());
        if (top < bottom)
            spans_.emplace_back(top, bottom);
    }

    /// The rows of all that the frame before and this one drew across the area, but for what was told
    /// under the numbers `own` and `answered_for`.
    void add_drawn_over(const WindowCopies& copies, std::uint64_t own, std::uint64_t answered_for = 0)
    {
        // Number 0 is tested first because `answered_for` is 0 by default, which would otherwise
        // leave out every drawing told without a number.
        const auto counts = [&](std::uint64_t picture) {
            return picture == 0 || (picture != own && picture != answered_for);
        };
        // What the frame before drew still stands in the kept pixels, even where this frame does
        // not draw it again, so both lists count.
        for (const std::vector<WindowCopies::Drawn>* drawn : {&copies.drawn_before, &copies.drawn})
            for (const auto& [rect, picture] : *drawn)
                if (counts(picture) && rect.x < area_.right() && rect.right() > area_.x)
                    add(rect.y, rect.bottom());
    }

    // Gives its spans away, and so can be called only on a collection that is done with.
    std::vector<Rect> merged() && { return merged_rows(std::move(spans_), area_); }

private:
    Rect area_;
    std::vector<std::pair<int, int>> spans_;
};

/// The parts of `area` that `rects` cover, cut into rectangles that cover exactly their union: from top to
/// bottom, each the columns painted alike through a run of rows.
std::vector<Rect> covered(const std::vector<Rect>& rects, const Rect& area)
{
    std::vector<Rect> inside;
    std::vector<int> edges;
    for (const Rect& rect : rects) {
        const int left = std::max(rect.x, area.x);
        const int top = std::max(rect.y, area.y);
        const int right = std::min(rect.right(), area.right());
        const int bottom = std::min(rect.bottom(), area.bottom());
        if (left >= right || top >= bottom)
            continue;
        inside.push_back({left, top, right - left, bottom - top});
        edges.push_back(top);
        edges.push_back(bottom);
    }
    // No rectangle begins or ends between two neighbouring edges, so each one either spans such a
    // run of rows whole or stays out of it.
    std::ranges::sort(edges);
    edges.erase(std::ranges::unique(edges).begin(), edges.end());

    std::vector<Rect> parts;
    std::vector<std::size_t> reaching;  // The parts that reach down to the top of the next run of rows.
    std::vector<std::pair<int, int>> columns;
    for (std::size_t edge = 0; edge + 1 < edges.size(); ++edge) {
        const int top = edges[edge];
        const int bottom = edges[edge + 1];
        columns.clear();
        for (const Rect& rect : inside)
            if (rect.y <= top && rect.bottom() >= bottom)
                columns.emplace_back(rect.x, rect.right());
        std::ranges::sort(columns);
        std::vector<std::size_t> reached;
        for (std::size_t column = 0; column < columns.size();) {
            auto [left, right] = columns[column];
            for (++column; column < columns.size() && columns[column].first <= right; ++column)
                right = std::max(right, columns[column].second);
            // A part grows downwards while its columns stay the same. Columns 0 to 10 in rows 0 to
            // 20 and columns 0 to 20 in rows 10 to 30 give two parts: 0 to 10 through rows 0 to
            // 10, then 0 to 20 through rows 10 to 30, the latter extended at row 20.
            const auto same = std::ranges::find_if(reaching, [&](std::size_t part) {
                return parts[part].x == left && parts[part].right() == right && parts[part].bottom() == top;
            });
            if (same != reaching.end()) {
                parts[*same].h = bottom - parts[*same].y;
                reached.push_back(*same);
            } else {
                // Parts are remembered by index, since adding to the vector may move them.
                reached.push_back(parts.size());
                parts.push_back({left, top, right - left, bottom - top});
            }
        }
        reaching = std::move(reached);
    }
    return parts;
}

/// The parts of the window that the frame painted from its `first` painting on; nothing when the whole
/// window must go.
std::optional<std::vector<Rect>> parts_painted_since(const WindowCopies& copies, std::size_t first)
{
    const Rect window{0, 0, copies.window_w, copies.window_h};
    if (!copies.kept || copies.send_all)
        return std::nullopt;
    const std::vector<Rect> changed(copies.changed.begin() + static_cast<std::ptrdiff_t>(first),
                                    copies.changed.end());
    std::vector<Rect> painted = covered(changed, window);
    // An empty list differs from no list: it means that nothing was painted, while no list stands
    // for the whole window.
    if (painted.size() == 1 && painted.front() == window)
        return std::nullopt;
    return painted;
}

/// Tells of a picture's copy, which draws over whatever else lay there.
void note_copied(WindowCopies& copies, const Rect& rect, std::uint64_t picture)
{
    if (rect.w > 0 && rect.h > 0) {
        copies.drawn.push_back({rect, picture});
        copies.changed.push_back(rect);
    }
}

}  // namespace

std::uint64_t new_picture_number()
{
    // Raised before it is returned, so the first number is 1 and 0 stays free for drawings that
    // belong to no picture.
    static std::uint64_t painted = 0;
    return ++painted;
}

void begin_copies(WindowCopies& copies, bool keeps_pixels, int window_w, int window_h)
{
    ++copies.frame;
    // The size is compared before the new one is stored below.
    copies.kept = keeps_pixels && window_w == copies.window_w && window_h == copies.window_h &&
                  !std::exchange(copies.pixels_lost, false);
    copies.window_w = window_w;
    copies.window_h = window_h;
    copies.drawn_before = std::exchange(copies.drawn, {});
    copies.changed.clear();
    copies.sent = 0;
    copies.tiles_drawn = 0;
    copies.send_all = std::exchange(copies.screen_lost, false);
    // The frame was already counted up, so in frame 7 a copy from frame 6 stays and one from frame
    // 5 goes.
    std::erase_if(copies.numbered,
                  [&](const WindowCopies::Numbered& copy) { return copy.frame + 1 < copies.frame; });
}

void note_drawn(WindowCopies& copies, const Rect& rect)
{
    if (rect.w > 0 && rect.h > 0) {
        copies.drawn.push_back({rect});
        copies.changed.push_back(rect);
    }
}

void note_drawn_anywhere(WindowCopies& copies)
{
    note_drawn(copies, {0, 0, copies.window_w, copies.window_h});
}

void note_screen_lost(WindowCopies& copies)
{
    copies.screen_lost = true;
}

void note_pixels_lost(WindowCopies& copies)
{
    copies.pixels_lost = true;
}

void note_repainted(WindowCopies& copies, const Rect& rect)
{
    // Left out of `drawn`, so the part is sent to the screen but makes no picture be copied again.
    if (rect.w > 0 && rect.h > 0)
        copies.changed.push_back(rect);
}

std::optional<std::vector<Rect>> parts_painted(const WindowCopies& copies)
{
    return parts_painted_since(copies, 0);
}

std::optional<std::vector<Rect>> parts_unsent(const WindowCopies& copies)
{
    return parts_painted_since(copies, copies.sent);
}

void note_sent(WindowCopies& copies)
{
    // `changed` only grows within a frame, so its length now marks where the unsent part begins.
    copies.sent = copies.changed.size();
}

bool drawn_over_tiles(const WindowCopies& copies, const Rect& area, std::span<const Rect> apart)
{
    const auto within = [](const Rect& inner, const Rect& outer) {
        return inner.x >= outer.x && inner.y >= outer.y && inner.right() <= outer.right() &&
               inner.bottom() <= outer.bottom();
    };
    // Reads the list that begin_copies moves away, which is why it must be asked before the next
    // frame starts.
    for (std::size_t index = copies.tiles_drawn; index < copies.drawn.size(); ++index)
        if (const Rect& rect = copies.drawn[index].rect;
            rect.x < area.right() && rect.right() > area.x && rect.y < area.bottom() &&
            rect.bottom() > area.y &&
            std::ranges::none_of(apart, [&](const Rect& part) { return within(rect, part); }))
            return true;
    return false;
}

void note_picture_taken_over(WindowCopies& copies, int tile, const void* was, const void* now)
{
    // Only the picture's identity changes. Area, frame and number stay, so rows_to_copy still
    // finds the copy in the window.
    WindowCopies::Copy& last = copies.copies[static_cast<std::size_t>(tile)];
    if (last.picture == was)
        last.picture = now;
}

std::vector<Rect> rows_to_copy(WindowCopies& copies, int tile, const void* picture, const Rect& area,
                               const std::optional<std::vector<Rect>>& painted)
{
    WindowCopies::Copy& last = copies.copies[static_cast<std::size_t>(tile)];
    // Decided before the record is overwritten below. A skipped frame, another picture or a moved
    // area each make the whole area be copied.
    const bool in_window =
        copies.kept && last.frame + 1 == copies.frame && last.picture == picture && last.area == area;
    // The tile keeps one number through all its pictures, so its earlier copies never count
    // against it.
    const std::uint64_t number = last.number != 0 ? last.number : new_picture_number();
    last = {picture, area, copies.frame, number};
    if (!in_window || !painted) {
        note_copied(copies, area, number);
        return {area};
    }

    Rows rows(area);
    rows.add_drawn_over(copies, number);
    std::vector<Rect> parts = std::move(rows).merged();
    // The painted parts are in the picture's own place and move to the area's: with the area at
    // 100, 50, a part at 10, 20 lands at 110, 70.
    for (const Rect& part : *painted)
        parts.push_back({area.x + part.x, area.y + part.y, part.w, part.h});
    // Rows and painted parts may overlap; cutting them anew keeps any pixel from being copied
    // twice.
    std::vector<Rect> copied = covered(parts, area);
    for (const Rect& part : copied)
        note_copied(copies, part, number);
    return copied;
}

std::vector<Rect> picture_rows_to_copy(WindowCopies& copies, std::uint64_t picture, const Rect& area,
                                       std::uint64_t answered_for)
{
    // A repainted picture comes with a new number, is not found here and is therefore copied
    // whole.
    const auto last = std::ranges::find(copies.numbered, picture, &WindowCopies::Numbered::picture);
    const bool in_window =
        copies.kept && last != copies.numbered.end() && last->frame + 1 == copies.frame && last->area == area;
    if (last != copies.numbered.end())
        *last = {picture, area, copies.frame};
    else
        copies.numbered.push_back({picture, area, copies.frame});
    // The whole area is told as drawn, even if few rows are copied below, because the picture lies
    // over all of it and must count against whatever is under it.
    if (area.w > 0 && area.h > 0)
        copies.drawn.push_back({area, picture});
    if (!in_window) {
        note_repainted(copies, area);
        return {area};
    }
    Rows rows(area);
    rows.add_drawn_over(copies, picture, answered_for);
    std::vector<Rect> copied = std::move(rows).merged();
    for (const Rect& part : copied)
        note_repainted(copies, part);
    return copied;
}

std::vector<Rect> parts_drawn_since(const WindowCopies& copies, std::size_t first, const Rect& area)
{
    std::vector<Rect> drawn;
    // A numbered picture counts here with its whole area, not just with the rows that were copied.
    for (std::size_t index = first; index < copies.drawn.size(); ++index)
        drawn.push_back(copies.drawn[index].rect);
    return covered(drawn, area);
}

std::optional<std::vector<Rect>> parts_copied(const WindowCopies& copies, int tile, const Rect& area)
{
    const WindowCopies::Copy& last = copies.copies[static_cast<std::size_t>(tile)];
    // A tile copied in this frame that needed no pixels gives an empty list instead. Number 0 is
    // refused because it would match every drawing that belongs to no picture.
    if (last.frame != copies.frame || last.number == 0)
        return std::nullopt;
    std::vector<Rect> copied;
    for (const auto& [rect, picture] : copies.drawn)
        if (picture == last.number)
            copied.push_back(rect);
    return covered(copied, area);
}

void note_drawn_with_tile(WindowCopies& copies, int tile, const Rect& rect)
{
    // Takes the number that rows_to_copy gave the tile, so that has to come first; parts_copied
    // then reports this part too.
    note_copied(copies, rect, copies.copies[static_cast<std::size_t>(tile)].number);
}

}  // namespace quorvel
