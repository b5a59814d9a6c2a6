#include "app/hypertext/margin_marks.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "app/hypertext/page_marks_state.h"
#include "app/hypertext/pane_locator.h"
#include "app/shell/app.h"
#include "app/shell/document_buffers.h"
#include "app/shell/status_message.h"
#include "app/views/scrolling.h"
#include "app/views/view_slots.h"
#include "document/tree_walk.h"
#include "layout/caret_geometry.h"
#include "layout/glyph_runs.h"

namespace quorvel::app {
namespace {

/// How the icons of one kind are sized, and how they make room for each other.
struct IconStyle {
    double width = 0;
    double left_gap = 0;  ///< Between the icon and what it marks.
    double step = 0;      ///< Between an icon and the one that it moves aside.
};

constexpr IconStyle kBookmarkIcon{.width = 10, .left_gap = 18 + 10 + 2, .step = 10 + 3};
constexpr IconStyle kNoteIcon{.width = 9, .left_gap = 9 + 2, .step = 9 + 3};
constexpr double kMinIconX = 2;

double line_height(App& app, const Pane& pane)
{
    const FontSet& fonts = pane.layout.fonts ? *pane.layout.fonts : app.fonts;
    return static_cast<double>(fonts.pick(FontRole::regular).height());
}

/// Whether a caret is drawn near enough to the view to matter.
bool near_view(const Pane& pane, const CaretScreenPos& pos, double line)
{
    return pos.valid && pos.y >= -line && pos.y <= static_cast<double>(pane.view_h) + line;
}

bool bookmark_overlaps(const MarginIcon& earlier, const MarginIcon& icon)
{
    return std::abs(earlier.y - icon.y) < 2 && earlier.x - icon.x < 12;
}

bool note_overlaps(const MarginIcon& earlier, const MarginIcon& icon)
{
    return std::abs(earlier.y - icon.y) < 3 && std::abs(earlier.x - icon.x) < 11;
}

/// Moves a new icon left of every earlier one that it would cover.
template <typename Overlaps>
void make_room(const std::vector<MarginIcon>& placed, MarginIcon& icon, const IconStyle& style,
               Overlaps overlaps)
{
    for (const MarginIcon& earlier : placed)
        if (overlaps(earlier, icon))
            icon.x = std::max(kMinIconX, earlier.x - style.step);
}

/// An icon for each mark near the view that `icon_for` gives one, moved left of those before it that it
/// covers.
template <typename Mark, typename IconFor, typename Overlaps>
std::vector<MarginIcon> place_icons(App& app, Pane& pane, PageMarks<Mark>& page_marks, IconFor icon_for,
                                    const IconStyle& style, Overlaps overlaps)
{
    std::vector<MarginIcon> icons;
    const double line = line_height(app, pane);
    const std::vector<Mark>& marks = page_marks.marks;
    // Where a caret a pixel high stands, which the scrollbar's marks keep: one of a line's height stands no
    // higher and at most a line lower, so only the marks near the view are placed again at that height.
    const std::vector<CaretScreenPos>& starts = passage_starts(marks, page_marks.on_track, pane.layout, 1);
    const auto above = [&](const CaretScreenPos& start) { return start.y - pane.scroll_y < -2 * line; };
    const auto below = [&](const CaretScreenPos& start) {
        return start.y - pane.scroll_y > static_cast<double>(pane.view_h) + line;
    };
    // Where the starts rise down the page, those above the view and those below it are passed over at once.
    const bool rising = page_marks.on_track.rising;
    const std::size_t first =
        rising ? static_cast<std::size_t>(std::ranges::partition_point(starts, above) - starts.begin()) : 0;
    for (std::size_t index = first; index < marks.size(); ++index) {
        if (rising && below(starts[index]))
            break;
        if (!starts[index].valid || below(starts[index]) || above(starts[index]))
            continue;
        const CaretScreenPos pos =
            caret_screen_pos(pane.layout, marks[index].passage.anchor, pane.scroll_y, line);
        if (!near_view(pane, pos, line))
            continue;
        std::optional<MarginIcon> icon = icon_for(marks[index], pos);
        if (!icon)
            continue;
        icon->index = index;
        make_room(icons, *icon, style, overlaps);
        icons.push_back(*icon);
    }
    return icons;
}

/// The left edge of the block that holds a caret, or of the nearest block around it that was laid out.
double block_left(App& app, Pane& pane, const Caret& caret, double fallback)
{
    const std::optional<LayoutBox> box = enclosing_block_box(doc_of(app, pane), pane.layout, caret.node);
    return box ? box->x : fallback;
}

}  // namespace

bool bookmark_marks_fresh(const Pane& pane)
{
    return pane.bookmark_marks.buffer == pane.buffer && pane.bookmark_marks.layout == pane.layout.generation;
}

bool annotation_marks_fresh(const Pane& pane)
{
    return pane.annotation_marks.buffer == pane.buffer &&
           pane.annotation_marks.layout == pane.layout.generation;
}

std::vector<MarginIcon> bookmark_icons(App& app, Pane& pane)
{
    if (!bookmark_marks_fresh(pane))
        return {};
    const auto icon_for = [&](const BookmarkMark& mark,
                              const CaretScreenPos& pos) -> std::optional<MarginIcon> {
        const double anchor = block_left(app, pane, mark.passage.anchor, pos.x);
        return MarginIcon{0, std::max(kMinIconX, anchor - kBookmarkIcon.left_gap), pos.y - 0.8 * pos.height,
                          kBookmarkIcon.width, std::max(12.0, 0.8 * pos.height)};
    };
    return place_icons(app, pane, pane.bookmark_marks, icon_for, kBookmarkIcon, bookmark_overlaps);
}

std::vector<MarginIcon> annotation_icons(App& app, Pane& pane)
{
    if (!annotation_marks_fresh(pane))
        return {};
    const auto icon_for = [](const AnnotationMark& mark,
                             const CaretScreenPos& pos) -> std::optional<MarginIcon> {
        if (mark.motivation != "note" || mark.passage.empty())
            return std::nullopt;
        return MarginIcon{0, std::max(kMinIconX, pos.x - kNoteIcon.left_gap), pos.y - 0.8 * pos.height,
                          kNoteIcon.width, 10};
    };
    return place_icons(app, pane, pane.annotation_marks, icon_for, kNoteIcon, note_overlaps);
}

const BookmarkMark* bookmark_icon_at(App& app, Pane& pane, double x, double y)
{
    for (const MarginIcon& icon : bookmark_icons(app, pane))
        if (x >= icon.x - 2 && x < icon.x + icon.w + 2 && y >= icon.y && y < icon.y + icon.h + 2)
            return &pane.bookmark_marks.marks[icon.index];
    return nullptr;
}

const AnnotationMark* annotation_icon_at(App& app, Pane& pane, double x, double y)
{
    for (const MarginIcon& icon : annotation_icons(app, pane))
        if (x >= icon.x - 2 && x <= icon.x + icon.w + 2 && y >= icon.y - 2 && y <= icon.y + icon.h + 2)
            return &pane.annotation_marks.marks[icon.index];
    return nullptr;
}

void select_bookmark(App& app, int view, const std::string& address)
{
    if (!is_view_slot(view))
        return;
    Pane& pane = app.panes[static_cast<std::size_t>(view)];
    const std::vector<BookmarkMark>& marks = pane.bookmark_marks.marks;
    const auto mark = std::ranges::find(marks, address, &BookmarkMark::address);
    if (mark == marks.end()) {
        flash_status(app, "Bookmark not found in this page");
        return;
    }
    const Selection passage = mark->passage;
    pane.sel = passage;
    if (const NodeId cut = pane_cut(app, pane);
        cut != kNoNode && !is_at_or_under(doc_of(app, pane), passage.anchor.node, cut))
        set_pane_cut(app, pane, kNoNode);
    // The view shows the start of the passage, and the selection keeps its direction.
    std::swap(pane.sel.anchor, pane.sel.active);
    scroll_caret_into_view(app, pane);
    std::swap(pane.sel.anchor, pane.sel.active);
    app.relayout = true;
}

}  // namespace quorvel::app
