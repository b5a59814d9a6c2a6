/*
 * Draws the revision list once per frame: it refreshes the graph, clamps the scroll, draws the
 * window frame, and then paints the visible rows clipped to the client area. RevisionPainter turns
 * row and lane numbers into pixels through a few shared helpers, so bands, lines, squares and
 * captions line up. The focused tile's revision and the one in a compared tile are looked up
 * before the rows are painted and decide the highlights. Change labels are filled into a cache in
 * the panel state over several frames.
 */
#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include <SDL3/SDL_render.h>

#include "app/library/library_internal.h"
#include "app/library/revision_panel.h"
#include "app/shell/app.h"
#include "app/views/view_slots.h"
#include "app/windows/window_frame.h"
#include "app/windows/window_hit_test.h"
#include "app/windows/window_stack.h"
#include "foundation/numbers.h"
#include "foundation/text.h"
#include "store/store_keys.h"
#include "ui/core/chrome_metrics.h"
#include "ui/core/theme_drawing.h"

namespace quorvel::app {
namespace {

using theme::kPalette;

constexpr float kMaxLaneWidth = 14;
constexpr int kFirstLaneX = 9;
constexpr int kNoticeX = 7;
constexpr int kTextMargin = 16;
constexpr int kSizeGap = 8;
constexpr std::size_t kShortIdDigits = 8;
constexpr std::string_view kFieldGap = "  ";

/// The revision that the other tile shows, while two revisions of the listed document are compared.
std::string_view compared_revision(const App& app)
{
    // The other tile counts only while the focused one is being compared, and only if it shows the
    // same document; otherwise no row gets the second highlight.
    const DocBuffer* const other =
        focused_tile_is_compared(app) ? find_buf(app, app.panes[other_pane(app)].buffer) : nullptr;
    return other && revision_panel_key_for(*other) == app.revision_panel.doc_key ? displayed_revision(*other)
                                                                                 : "";
}

/// One frame's drawing of the panel's client area.
class RevisionPainter {
public:
    RevisionPainter(App& app, Rect area, int scroll)
        : app_(app), panel_(app.revision_panel), area_(area), scroll_(scroll),
          row_h_(revision_row_height(app))
    {
    }

    void draw_notice(std::string_view text) const
    {
        // The notice uses row 0, which sits at the top because an empty list has already clamped
        // the scroll to zero.
        draw_text(0, area_.x + kNoticeX, text_limit(), text, kPalette.text_dim);
    }

    void draw_rows(const DocBuffer& focused)
    {
        // Both are views into strings of the buffers, which is enough because a painter lives for
        // a single frame.
        current_ = displayed_revision(focused);
        other_ = compared_revision(app_);
        const int first = scroll_ / row_h_;
        // The end is rounded up so that a partly visible last row is drawn. With a scroll of 30,
        // rows of 28 and a height of 200, first is 1 and end is 257 / 28, or 9, so rows 1 to 8 are
        // painted if the list has them.
        const int end =
            std::min((scroll_ + area_.h + row_h_ - 1) / row_h_, static_cast<int>(panel_.graph.rows.size()));
        for (int row = first; row < end; ++row)
            draw_band(row);
        // The lines go over the bands and under the squares, so this must stay between the two
        // loops.
        draw_lanes(first, end);
        for (int row = first; row < end; ++row) {
            if (const RevisionNode* const node = node_in(row)) {
                draw_node(*node);
                draw_caption(*node);
            } else {
                draw_text(row, text_x(), text_limit(), panel_.graph.rows[row].text, kPalette.text_dim);
            }
        }
    }

private:
    const RevisionNode* node_in(int row) const
    {
        const int index = panel_.graph.rows[row].revision;
        return index == kNoRevision ? nullptr : &panel_.graph.nodes[index];
    }

    int lane_offset(int lane) const
    {
        // The lanes together take at most half the width. At 280 pixels, 4 lanes would get 35 each
        // and are capped at 14, while 20 lanes get 7 each and fill 140. The lower bound of one
        // lane avoids dividing by zero in an empty graph.
        const float share =
            static_cast<float>(area_.w) / static_cast<float>(2 * std::max(panel_.graph.lane_count, 1));
        return static_cast<int>(std::min(share, kMaxLaneWidth) * static_cast<float>(lane));
    }

    int top_of(int row) const { return area_.y - scroll_ + row * row_h_; }
    int text_x() const { return area_.x + kTextMargin + lane_offset(panel_.graph.lane_count); }
    int text_limit() const { return area_.right() - kTextMargin; }

    SDL_Point centre_of(const RevisionNode& node) const
    {
        return {area_.x + kFirstLaneX + lane_offset(node.lane), top_of(node.row) + row_h_ / 2};
    }

    void draw_text(int row, int x, int limit, std::string_view text, theme::Rgb color) const
    {
        const Font& font = app_.ui_font;
        const int baseline = top_of(row) + (row_h_ - font.height()) / 2 + font.ascender();
        app_.renderer.draw_text(font, static_cast<float>(x), static_cast<float>(baseline),
                                fit_text(font, text, limit - x), color);
    }

    void draw_band(int row) const
    {
        const SDL_Rect band = {area_.x + 1, top_of(row), area_.w - kRevisionScrollbarWidth, row_h_};
        const RevisionNode* const node = node_in(row);
        if (!node)
            theme::fill(app_.sdl_renderer, band, kPalette.face);
        else if (node->revision.id == current_)
            theme::fill(app_.sdl_renderer, band, kPalette.face_dark);
        else if (node->revision.id == other_)
            theme::fill(app_.sdl_renderer, band, kPalette.accent_light);
    }

    /// A line bends into its parent's lane within its own row, and runs down from there.
    void draw_lanes(int first_row, int end_row) const
    {
        // Leaving the loop early relies on the nodes being stored in row order. Nodes above the
        // visible rows are still visited, since their lines may run down into view.
        for (const RevisionNode& node : panel_.graph.nodes) {
            if (node.row >= end_row)
                break;
            // Lines run downwards to the parent, so one whose parent is above the first visible
            // row has no part in view.
            if (node.parent == kNoRevision || panel_.graph.nodes[node.parent].row < first_row)
                continue;
            const SDL_Point from = centre_of(node);
            const SDL_Point to = centre_of(panel_.graph.nodes[node.parent]);
            // Half a row below the centre is the bottom edge of the node's own row, where the
            // slanted part ends.
            const int bend_y = from.y + row_h_ / 2;
            if (bend_y >= area_.y)
                theme::line(app_.sdl_renderer, from.x, from.y, to.x, bend_y, kPalette.text_dim);
            // The upright part is cut to the client area, so a parent far down the list does not
            // make a very long line.
            theme::vline(app_.sdl_renderer, to.x, std::max(area_.y, bend_y), std::min(to.y, area_.bottom()),
                         kPalette.text_dim);
        }
    }

    void draw_node(const RevisionNode& node) const
    {
        const auto square = [this, centre = centre_of(node)](int side, theme::Rgb color) {
            theme::fill(app_.sdl_renderer, {centre.x - side / 2, centre.y - side / 2, side, side}, color);
        };
        const bool current = node.revision.id == current_;
        // Squares are filled from large to small, so 9 over 11 leaves a border of one pixel. If
        // both tiles show the same revision, the inner square of 5 adds the current mark to the
        // compared one.
        if (node.revision.id == other_) {
            square(11, kPalette.accent_dark);
            square(9, current ? kPalette.face_dark : kPalette.accent_light);
            if (current)
                square(5, kPalette.accent);
        } else if (current) {
            square(9, kPalette.accent);
        } else {
            square(7, kPalette.text_dim);
        }
    }

    /// At most one pair of texts is compared in a frame, so that a long list never stalls.
    std::string_view change_label(const StoredRevision& revision)
    {
        auto known = panel_.changes.find(revision.id);
        if (known == panel_.changes.end()) {
            // The first uncached revision that needs a comparison sets the flag and goes on; later
            // ones get an empty label and no cache entry, so a later frame tries them again. Five
            // such rows take five frames. Revisions that need no comparison are labelled at once.
            if (needs_comparison(revision) && std::exchange(compared_, true))
                return "";
            known = panel_.changes.emplace(revision.id, revision_change(panel_.doc_key, revision)).first;
        }
        return revision_change_label(known->second);
    }

    void draw_caption(const RevisionNode& node)
    {
        const StoredRevision& revision = node.revision;
        int limit = text_limit();
        if (revision.size >= 0) {
            const std::string size = format_byte_size(static_cast<std::uint64_t>(revision.size));
            // The size is set against the right edge, and the label then ends 8 pixels before it:
            // with a limit of 284 and a size 40 wide, the size starts at 244 and the label stops
            // at 236. A size that would reach left of the text column is left out, and the label
            // keeps the full width.
            if (const int x = limit - app_.ui_font.measure(size); x >= text_x()) {
                draw_text(node.row, x, limit, size, kPalette.text_dim);
                limit = x - kSizeGap;
            }
        }
        std::string label = panel_.graph.rows[node.row].text;
        append_separated(label, kFieldGap, revision.id == panel_.compare_base ? "Compare base" : "");
        append_separated(label, kFieldGap, change_label(revision));
        // An id without the expected prefix adds no digits to the caption.
        append_separated(label, kFieldGap,
                         strip_prefix(revision.id, kContentIdPrefix).value_or("").substr(0, kShortIdDigits));
        draw_text(node.row, text_x(), limit, label, kPalette.text);
    }

    App& app_;
    RevisionPanel& panel_;
    Rect area_;
    int scroll_;
    int row_h_;
    std::string_view current_;
    std::string_view other_;
    bool compared_ = false;
};

}  // namespace

void draw_revision_panel(App& app)
{
    FloatWindow& window = app.tool(WindowKind::Revisions);
    if (!window.open)
        return;
    const DocBuffer* const focused = refresh_revision_panel(app);
    const Rect area = float_client_rect(app, window);
    const float max_scroll = revision_panel_max_scroll(app, area.h);
    // The clamp comes after the refresh, because the list may have become shorter or the window
    // taller since the last frame.
    window.scroll = std::clamp(window.scroll, 0.0f, max_scroll);
    if (!draw_floating_frame(app, window, "Document Revisions", float_active(app, window), 0))
        return;

    const SDL_Rect clip = {area.x, area.y, area.w, area.h};
    SDL_SetRenderClipRect(app.sdl_renderer, &clip);
    RevisionPainter painter(app, area, static_cast<int>(window.scroll));
    if (focused)
        painter.draw_rows(*focused);
    else
        painter.draw_notice("No revisions for this document");
    // The clip is lifted again so that the scrollbar and whatever is drawn next are not cut to the
    // rows.
    SDL_SetRenderClipRect(app.sdl_renderer, nullptr);
    if (focused)
        draw_client_scrollbar(app, window, max_scroll);
}

}  // namespace quorvel::app
