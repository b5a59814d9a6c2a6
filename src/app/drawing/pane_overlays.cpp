/*
 * Paints the layer of marks and feedback that lies over a view's document, straight into the
 * window and after the document's picture, so the picture need not be painted again when a mark
 * changes. One canvas, built for each view and call, gives every step the same area, origin and
 * layout, and the order of the steps decides what covers what. What a mark needs to know is worked
 * out on demand: the bars of new items are kept in the pane for one layout generation, and the
 * reply's message is found again by its label when node numbers change.
 */
#include "app/drawing/pane_overlays.h"

#include <algorithm>
#include <ranges>
#include <unordered_map>
#include <unordered_set>

#include "app/drawing/overlay_canvas.h"
#include "app/drawing/overlay_layers.h"
#include "app/hypertext/quote_marks.h"
#include "app/shell/app.h"
#include "app/shell/document_buffers.h"
#include "app/shell/status_message.h"
#include "app/speech/speech_reader.h"
#include "app/views/edit_permission.h"
#include "app/views/view_slots.h"
#include "layout/drawing/window_copies.h"
#include "layout/glyph_runs.h"
#include "services/address_mapping.h"
#include "ui/core/theme.h"

namespace quorvel::app {
namespace {

void draw_reply_target(const OverlayCanvas& canvas)
{
    App& app = canvas.app;
    // This comes before the search for the band, because it may give app.reply_node a new number
    // after a reload.
    if (!is_reply_target(app, canvas.pane))
        return;
    const auto band = std::ranges::find(canvas.layout.message_bands, app.reply_node, &MessageBand::node);
    if (band == canvas.layout.message_bands.end())
        return;
    // Kept in the layout's coordinates, without the scroll offset; it keeps its last value while
    // the message has no band.
    app.reply_anchor_y = band->y;
    canvas.framed(canvas.rect_of(*band), {235, 160, 40, 38}, {200, 115, 22, 220});
}

void draw_fresh_bars(const OverlayCanvas& canvas)
{
    for (const FreshBar& bar : fresh_bars(canvas.app, canvas.pane)) {
        // The bar stands 7 pixels left of its content but stays inside the view: with the area at
        // 0 and content at 5, it is drawn at 1, not at -2.
        const int x = std::max(canvas.area.x + 1, canvas.x_of(bar.x) - 7);
        canvas.fill({x, canvas.y_of(bar.y), 3, static_cast<int>(bar.h)}, canvas.app.style.fresh_mark);
    }
}

// Gives each fresh node one bar that spans all its boxes, in the order in which their first boxes
// come. Boxes may be of any type with a node, x, y and h.
template <typename Boxes>
std::vector<FreshBar> bars_around(const Document& doc, const std::vector<NodeId>& nodes, const Boxes& boxes)
{
    using Box = std::ranges::range_value_t<Boxes>;
    const std::unordered_set<NodeId> fresh(nodes.begin(), nodes.end());
    std::unordered_map<NodeId, std::size_t> bar_of;
    std::vector<FreshBar> bars;
    for (const Box& box : boxes) {
        NodeId node = box.node;
        // Climbs to the nearest fresh ancestor, so a fresh item within another gets a bar of its
        // own. Climbing past the root ends at a node the document lacks, which means nothing here
        // is new.
        while (doc.has(node) && !fresh.contains(node))
            node = doc.get(node).parent;
        if (box.h <= 0 || !doc.has(node))
            continue;
        // The map holds indices, not pointers, since push_back may move the bars.
        const auto [entry, added] = bar_of.try_emplace(node, bars.size());
        if (added)
            bars.push_back({node, box.x, box.y, box.h});
        FreshBar& bar = bars[entry->second];
        // The bottom is taken before y changes. A bar at 10 of height 20 joined by a box at 25 of
        // height 15 has its bottom at 40, and so a height of 30.
        const double bottom = std::max(bar.y + bar.h, box.y + box.h);
        bar.x = std::min(bar.x, box.x);
        bar.y = std::min(bar.y, box.y);
        bar.h = bottom - bar.y;
    }
    return bars;
}

void draw_caret_and_focus(const OverlayCanvas& canvas)
{
    App& app = canvas.app;
    Pane& pane = canvas.pane;
    const CaretScreenPos caret =
        caret_screen_pos(canvas.layout, pane.sel.active, canvas.origin_y, canvas.line_height);
    if (caret.valid) {
        // Updated even while the caret is blinked off or not drawn for browsing.
        pane.goal_x = caret.x;
        if (!browsing(app) && (now_ticks() - app.blink_start) % kBlinkPeriodMs < kBlinkShownMs) {
            note_drawn(app.window_copies, app.renderer.draw_caret(caret, canvas.origin_x));
        }
    }
    // A view with a bar above it shows its focus there.
    if (pane.head_h < 1 && (app.split || !is_tile_slot(canvas.view)))
        canvas.fill({canvas.area.x, canvas.area.y, canvas.area.w, 3}, theme::palette().focus);
}

bool in_changed_word(const Document& doc, const DiffSide& diff, const PositionedGlyph& glyph)
{
    // Needs the words sorted by node.
    const auto words = std::ranges::equal_range(diff.words, NodeId{glyph.node}, {}, &DiffWordMark::node);
    if (words.empty())
        return false;
    const InlineSpansView spans = doc.get(glyph.node).spans;
    std::uint32_t index = glyph.offset;
    // Turns an offset within a span into one within the node: after spans of 5 and 3, offset 1 in
    // the third gives 9, which a word from 8 to 11 holds, its end being exclusive.
    for (std::size_t i = 0; i < glyph.span && i < spans.size(); ++i)
        index += span_length(spans[i]);
    return std::ranges::any_of(
        words, [index](const DiffWordMark& word) { return word.start <= index && index < word.end; });
}

void draw_compare_marks(const OverlayCanvas& canvas)
{
    constexpr Rgba kChanged{200, 120, 40};
    constexpr Rgba kChangedWord{220, 160, 40, 110};
    const TileDiff& diff = canvas.app.tile_diffs[canvas.view];
    // Marks made for another state of the document are not drawn.
    if (diff.stamp != canvas.doc.stamp())
        return;
    // Only the boxes near sight are read, with a pixel to spare for rounding.
    canvas.layout.boxes.visit_near(
        canvas.area.y + canvas.origin_y - 2, canvas.area.bottom() + canvas.origin_y + 2,
        [&](const LayoutBox& box) {
            const Rect rect = canvas.rect_of(box);
            // The binary search needs the changed nodes in ascending order.
            if (canvas.in_sight(rect) && std::ranges::binary_search(diff.marks.changed, box.node)) {
                canvas.fill({canvas.area.x + 2, rect.y, 4, rect.h}, kChanged.with_alpha(200));
                canvas.fill({canvas.area.x, rect.y, canvas.area.w - 6, rect.h}, kChanged.with_alpha(40));
            }
        });
    const auto changed = [&](const PositionedGlyph& glyph) {
        return in_changed_word(canvas.doc, diff.marks, glyph);
    };
    // A run is wrapped in a box of no node only so that rect_of can place it in the window.
    for (const RunBounds& run : glyph_runs(canvas.layout, canvas.band, canvas.extents, changed))
        canvas.fill(
            canvas.rect_of(LayoutBox{kNoNode, run.left, run.top, run.right - run.left, run.bottom - run.top}),
            kChangedWord);
}

}  // namespace

void draw_pane_overlays(App& app, int view)
{
    const OverlayCanvas canvas(app, view);
    draw_reply_target(canvas);
    draw_fresh_bars(canvas);
    draw_navigation_marks(canvas);
    draw_passage_marks(canvas);
    // The marks tell where they drew, for they lie on a few rows of a long thread's view: a frame that
    // draws them again copies the view's picture again only under them, and sends only that.
    for (const Rect& drawn :
         draw_quote_marks(app, view, canvas.origin_x, static_cast<double>(canvas.area.y), -canvas.origin_y))
        canvas.drew(drawn);
    draw_trail_target(canvas);
    draw_hovered_link(canvas);
    draw_hover_feedback(canvas);
    if (app.structure_highlight) {
        draw_structure_highlight(canvas);
        // Its labels are drawn as text.
        canvas.drew_anywhere();
    }
    if (view == app.focus)
        draw_caret_and_focus(canvas);
    // The slot is checked first because the marks are looked up in tile_diffs by view.
    if (app.tile_compare && is_tile_slot(view))
        draw_compare_marks(canvas);
    draw_column_rules(canvas);
    if (view == app.focus)
        draw_block_grip(canvas);
    // The blend mode belongs to the renderer and outlasts this call, so it is left at none for
    // whatever draws next.
    SDL_SetRenderDrawBlendMode(app.sdl_renderer, SDL_BLENDMODE_NONE);
}

// The result becomes part of the picture's key in current_key, so a change in either range makes
// the picture out of date.
SpeechPaint speech_paint(App& app, int view)
{
    SpeechPaint ranges{speech_highlight(app, view), {}};
    if (!ranges.rest.empty())
        ranges.read = speech_spoken(app, view);
    // Starts the rest where the read part ends, so that the two washes do not overlap: a highlight
    // from 10 to 50 read up to 30 leaves 30 to 50.
    if (!ranges.read.empty())
        ranges.rest.anchor = ranges.read.active;
    return ranges;
}

const std::vector<FreshBar>& fresh_bars(App& app, Pane& pane)
{
    const LayoutResult& layout = pane.layout;
    FreshBars& cache = pane.fresh_bars;
    const DocBuffer* buffer = find_buf(app, pane.buffer);
    if (!buffer || buffer->observation.new_items.empty() || shows_source_view(pane))
        cache = {};
    else if (cache.layout != layout.generation)
        cache = {layout.generation,
                 layout.message_bands.empty()
                     ? bars_around(buffer->doc, buffer->observation.new_items, layout.boxes)
                     : bars_around(buffer->doc, buffer->observation.new_items, layout.message_bands)};
    return cache.bars;
}

bool is_reply_target(App& app, Pane& pane)
{
    if (!app.tool(WindowKind::Reply).open || pane.buffer != app.reply_buffer ||
        path_of(app, pane) != app.reply_page)
        return false;
    const Document& doc = doc_of(app, pane);
    const auto is_target = [&](NodeId id) {
        return doc.get(id).kind == NodeKind::Message &&
               std::string_view(doc.get(id).label()) == app.reply_label;
    };
    if (is_target(app.reply_node))
        return true;
    // The page has been loaded again, and its nodes are numbered anew.
    for (NodeId id = 1; !app.reply_label.empty() && id < doc.next_id(); ++id) {
        // Where several messages share the label, the lowest number wins; an empty label is never
        // searched for.
        if (is_target(id)) {
            // Remembering the new number spares later calls the search and lets draw_reply_target
            // find the band.
            app.reply_node = id;
            return true;
        }
    }
    return false;
}

std::uint32_t service_tab_color(const std::string& address)
{
    constexpr std::size_t kMaxRemembered = 1024;
    static std::unordered_map<std::string, std::uint32_t> colors;
    if (const auto found = colors.find(address); found != colors.end())
        return found->second;
    // Tested before adding, so the map reaches 1025 addresses, and the next new one empties it
    // first.
    if (colors.size() > kMaxRemembered)
        colors.clear();
    const std::optional<ServiceBar> bar = service_bar(address);
    // An address of no service is remembered too, as 0, so it is not looked up again until the map
    // is emptied.
    return colors[address] = bar ? bar->color : 0;
}

}  // namespace quorvel::app
