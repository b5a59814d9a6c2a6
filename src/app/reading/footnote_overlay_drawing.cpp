#include "app/reading/footnote_overlay_drawing.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <ranges>
#include <span>
#include <string>
#include <vector>

#include <SDL3/SDL_render.h>

#include "app/drawing/overlay_canvas.h"
#include "app/shell/app.h"
#include "app/shell/document_buffers.h"
#include "app/shell/status_message.h"
#include "app/views/edit_permission.h"
#include "app/views/folds.h"
#include "app/views/pane.h"
#include "app/views/scrolling.h"
#include "app/views/text_zoom.h"
#include "document/document_comparison.h"
#include "document/links.h"
#include "document/text_queries.h"
#include "layout/caret_geometry.h"
#include "layout/drawing/window_copies.h"
#include "layout/footnote_marks.h"
#include "ui/core/chrome_metrics.h"
#include "ui/core/theme_drawing.h"

namespace quorvel::app {
namespace {

constexpr double kMaxShareOfView = 0.4;
constexpr double kMinLayoutWidth = 40;
/// How near the caret may come to the strip before the strip gives way.
constexpr double kCaretClearance = 4;
constexpr int kShadowLines = 6;
constexpr int kFadeLines = 12;
constexpr Rgba kHoveredLinkUnderline{20, 80, 190};
constexpr std::string_view kFootnoteHref = "#fn:";

const FontSet& layout_fonts(const App& app, const LayoutResult& layout)
{
    return layout.fonts ? *layout.fonts : app.fonts;
}

/// Whether each mark's key names a note: as it did where the keys met before come again in their order, as
/// they mostly do after an edit, with one more or one fewer at an end, while the notes stand; asked of the
/// index otherwise.
std::vector<bool> named_keys(const SeenReferences& seen, bool notes_stand, const FootnoteIndex& index,
                             const Document& doc, std::span<const FootnoteMark> marks)
{
    std::vector<bool> named(marks.size());
    std::size_t again = 0;  // The next key met before that may come again.
    const auto met_at = [&](std::size_t at, const std::string& key) {
        return notes_stand && at < seen.met.size() && seen.met[at] == key;
    };
    for (std::size_t i = 0; i < marks.size(); ++i) {
        const std::string& key = marks[i].key;
        if (!met_at(again, key) && met_at(again + 1, key))
            ++again;
        if (met_at(again, key))
            named[i] = seen.named[again++];
        else
            named[i] = index.find(doc, key) != kNoNode;
    }
    return named;
}

const VisibleNotes& visible_notes(App& app, Pane& pane, const Document& doc, const Rect& rect)
{
    SeenReferences& seen = pane.footnotes.seen;
    // Most layouts place no reference to a note, which their index tells without a look at the band.
    if (!places_footnote_refs(pane.layout)) {
        seen = {};
        return seen.notes;
    }
    const Band band{pane.scroll_y, pane.scroll_y + static_cast<double>(rect.h)};
    FootnoteIndex& index = pane.footnotes.notes;
    index.catch_up(doc);
    const bool notes_stand = seen.generation != 0 && seen.note_changes == index.changes();
    if (notes_stand && seen.generation == pane.layout.generation && seen.band.top == band.top &&
        seen.band.bottom == band.bottom)
        return seen.notes;

    std::vector<FootnoteMark> marks = visible_footnote_marks(doc, pane.layout, band);
    // The marks come in the order of the text, which down a paragraph is that of their lines: only those of
    // blocks side by side, as a table's cells are, need sorting.
    if (!std::ranges::is_sorted(marks, {}, &FootnoteMark::y))
        std::ranges::stable_sort(marks, {}, &FootnoteMark::y);
    std::vector<bool> named = named_keys(seen, notes_stand, index, doc, marks);
    VisibleNotes notes;
    std::vector<std::string> met;
    met.reserve(marks.size());
    const FontSet& fonts = layout_fonts(app, pane.layout);
    for (std::size_t i = 0; i < marks.size(); ++i) {
        FootnoteMark& mark = marks[i];
        if (named[i]) {
            const FontRole role = mark.glyph < pane.layout.glyphs.size() ? pane.layout.glyphs[mark.glyph].role
                                                                         : FontRole::regular;
            const Font& font = fonts.pick(role);
            notes.keys.push_back(mark.key);
            notes.lines.push_back({mark.y - static_cast<double>(font.ascender()),
                                   mark.y - static_cast<double>(font.descender())});
        }
        met.push_back(std::move(mark.key));
    }
    seen = {.generation = pane.layout.generation,
            .band = band,
            .note_changes = index.changes(),
            .met = std::move(met),
            .named = std::move(named),
            .notes = std::move(notes)};
    return seen.notes;
}

/// The width at which the view's own document is laid out.
int layout_width(const Pane& pane)
{
    int width = pane.view_w;
    if (!pane.paged_live)
        width -= kSbLayoutGutter - (pane.scrollbar_left ? kSbW : 0);
    return std::max(width, static_cast<int>(kMinLayoutWidth));
}

/// The notes that the strip shows and that an edit since it was laid out changed, by their ids in the
/// document; none where that edit changed anything but the text of some blocks, which all may then rest on.
std::optional<std::vector<NodeId>> changed_notes(const FootnoteOverlay& overlay, const Document& doc)
{
    constexpr std::size_t kMostFollowedNodes = 4096;
    const std::optional<std::vector<NodeId>> changed = text_changes(doc, overlay.source, kMostFollowedNodes);
    if (!changed)
        return std::nullopt;
    std::vector<NodeId> notes;
    for (NodeId id : *changed)
        for (; id != kNoNode && id != doc.root; id = doc.get(id).parent)
            if (std::ranges::any_of(overlay.strip.notes,
                                    [&](const OverlayNote& note) { return note.id == id; }))
                notes.push_back(id);
    return notes;
}

/// Whether the strip was laid out in the fonts and settings of the view's layout now.
bool laid_out_alike(const App& app, const Pane& pane)
{
    const FootnoteOverlay& overlay = pane.footnotes;
    const FontSet& fonts = layout_fonts(app, pane.layout);
    return overlay.fonts == &fonts && overlay.body_size == fonts.body_size() &&
           overlay.settings == app.layout.settings;
}

/// How the strip laid out before stands for the keys shown now.
enum class StripStands {
    Not,
    ForAll,
    /// For the first of its keys, which are the keys now: as a strip of those alone would, while it shows
    /// fewer notes than all of those.
    ForTheFirst,
};

/// Whether the strip's first notes are those of `keys` and are balanced in as many columns as a strip of
/// those alone: a strip of a note's own column, in the order of the keys, sets each note below those before
/// it as it would without those after, and the fit reads the heights of no more notes than there are keys.
bool first_notes_are(const FootnoteOverlay& overlay, const std::vector<std::string>& keys)
{
    return keys.size() < overlay.keys.size() && overlay.strip.column_count <= keys.size() &&
           std::ranges::equal(keys, std::span(overlay.keys).first(keys.size()));
}

/// Whether the strip laid out for the keys shown stands for the view's layout now: one made after an edit
/// of other blocks keeps it, as the notes' own layout reads nothing else of the document.
StripStands strip_stands(App& app, const Pane& pane, const std::vector<std::string>& keys, int width)
{
    const FootnoteOverlay& overlay = pane.footnotes;
    if (width != overlay.layout_width || overlay.look_changed)
        return StripStands::Not;
    const StripStands stands = keys == overlay.keys             ? StripStands::ForAll
                               : first_notes_are(overlay, keys) ? StripStands::ForTheFirst
                                                                : StripStands::Not;
    if (stands == StripStands::Not || pane.layout.generation == overlay.generation)
        return stands;
    return laid_out_alike(app, pane) &&
                   changed_notes(overlay, doc_of(app, pane)).value_or(std::vector{kNoNode}).empty()
               ? stands
               : StripStands::Not;
}

void build_overlay(App& app, Pane& pane, std::vector<std::string> keys, int width)
{
    FootnoteOverlay& overlay = pane.footnotes;
    FontSet& fonts = pane.layout.fonts ? *pane.layout.fonts : app.fonts;
    const FontScope scope(app, fonts);
    const Document& doc = doc_of(app, pane);
    overlay.notes.catch_up(doc);
    const StripRequest request{.view_width = static_cast<double>(width),
                               .base_path = base_of(app, pane),
                               .view = kFootnoteStripView};
    // A strip of other notes in the same look keeps the copies of those it shows again that no edit changed.
    const bool alike = width == overlay.layout_width && !overlay.look_changed && laid_out_alike(app, pane);
    std::optional<std::vector<NodeId>> changed;
    if (alike)
        changed = pane.layout.generation == overlay.generation ? std::vector<NodeId>{}
                                                               : changed_notes(overlay, doc);
    overlay.strip = changed ? update_footnote_columns(app.layout, doc, keys, request,
                                                      std::move(overlay.strip), *changed, &overlay.notes)
                            : build_footnote_columns(app.layout, doc, keys, request, &overlay.notes);
    overlay.generation = pane.layout.generation;
    overlay.layout_width = width;
    overlay.keys = std::move(keys);
    overlay.source = doc;
    overlay.fonts = &fonts;
    overlay.body_size = fonts.body_size();
    overlay.settings = app.layout.settings;
    overlay.look_changed = false;
    ++overlay.arranged;
}

bool caret_would_be_covered(App& app, int view, const Pane& pane, const Rect& rect, int strip_top)
{
    if (browsing(app) || app.focus != view)
        return false;
    const auto height = static_cast<double>(layout_fonts(app, pane.layout).pick(FontRole::regular).height());
    const CaretScreenPos caret =
        caret_screen_pos(pane.layout, pane.sel.active, pane.scroll_y - static_cast<double>(rect.y), height);
    // A caret scrolled out of the view is not covered by anything drawn inside it.
    const bool in_view =
        caret.y + caret.height > static_cast<double>(rect.y) && caret.y < static_cast<double>(rect.bottom());
    return caret.valid && in_view && caret.y + kCaretClearance > static_cast<double>(strip_top);
}

Rgba mixed(Rgba ground, Rgba ink, int ink_parts)
{
    const auto channel = [ink_parts](int a, int b) {
        return static_cast<std::uint8_t>(((20 - ink_parts) * a + ink_parts * b) / 20);
    };
    return {channel(ground.r, ink.r), channel(ground.g, ink.g), channel(ground.b, ink.b)};
}

void fill(SDL_Renderer* sdl, const Rect& rect, Rgba color)
{
    theme::fill(sdl, sdl_rect(rect), color.with_alpha(Rgba::kOpaque), color.a);
}

void hline(SDL_Renderer* sdl, int x1, int x2, int y, Rgba color)
{
    SDL_SetRenderDrawColor(sdl, color.r, color.g, color.b, color.a);
    SDL_RenderLine(sdl, static_cast<double>(x1), static_cast<double>(y), static_cast<double>(x2),
                   static_cast<double>(y));
}

void draw_strip_shadow(App& app, const Rect& rect, int top)
{
    for (int i = 0; i < kShadowLines; ++i)
        hline(app.sdl_renderer, rect.x, rect.right() - 1, top - 1 - i,
              {0, 0, 0, static_cast<std::uint8_t>((288 - 48 * i) / (6 + 6 * i))});
}

void draw_strip_ground(App& app, const Rect& rect, int top, int height)
{
    SDL_Renderer* sdl = app.sdl_renderer;
    const DocStyle& style = app.layout.style();
    fill(sdl, {rect.x, top, rect.w, height}, mixed(style.background, style.color, 1));

    const int rule = std::min(std::max(static_cast<int>(3 * app.ui_scale), 2), height);
    Rgba rule_color = style.of(BlockRole::Footnote).background;
    if (rule_color.a != 0)
        rule_color.a = std::max<std::uint8_t>(rule_color.a, 160);
    else
        rule_color = mixed(style.background, style.color, 9);
    fill(sdl, {rect.x, top, rect.w, rule}, rule_color);
}

struct StripPlace {
    int top = 0;  ///< In the window.
    int height = 0;
    std::size_t hovered = 0;  ///< The hovered note, or past the last one.
};

void underline_hovered_link(App& app, const FootnoteColumns& strip, const OverlayColumn& column, int view_x,
                            double shift)
{
    const HoverState& hover = app.hover;
    const FontSet& fonts = layout_fonts(app, strip.layout);
    for (const PositionedGlyph& glyph : strip.layout.glyphs) {
        if (glyph.node != hover.link_node || glyph.span != hover.link_span)
            continue;
        const Glyph& shape = fonts.pick(glyph.role).glyph(glyph.code_point);
        long width = std::lroundf(static_cast<double>(shape.advance) / 64.0);
        if (width <= 0)
            width = shape.w + 1;
        const auto x1 = static_cast<int>(static_cast<double>(view_x) + column.x + glyph.x);
        const auto y = static_cast<int>(3 + glyph.y - shift);
        for (int line : {y, y + 1})
            hline(app.sdl_renderer, x1, x1 + static_cast<int>(width) - 1, line, kHoveredLinkUnderline);
    }
}

void draw_column(App& app, int view, const Pane& pane, const Rect& rect, const StripPlace& place,
                 std::size_t index)
{
    const FootnoteOverlay& overlay = pane.footnotes;
    const FootnoteColumns& strip = overlay.strip;
    const OverlayColumn& column = strip.columns[index];
    const bool last = index + 1 == strip.columns.size();
    const double half_gap = strip.gap / 2;
    const int left =
        index == 0 ? rect.x : std::max(rect.x, pane.view_x + static_cast<int>(column.x - half_gap));
    const int right =
        last ? rect.right()
             : std::min(rect.right(),
                        pane.view_x + static_cast<int>(column.x + strip.column_width + half_gap));
    const Rect clip{left, place.top, right - left,
                    std::min(place.height, static_cast<int>(column.height + 0.5))};
    if (clip.w <= 0 || clip.h <= 0)
        return;
    set_clip(app.sdl_renderer, clip);
    const double shift = column.top - strip.pad - static_cast<double>(place.top);
    app.renderer.draw(strip.layout, shift, static_cast<double>(pane.view_x) + column.x);

    const std::size_t end = last ? strip.shown : strip.columns[index + 1].first;
    if (place.hovered >= column.first && place.hovered < end && place.hovered < strip.notes.size()) {
        const double u = app.ui_scale;
        const OverlayNote& note = strip.notes[place.hovered];
        const auto x = static_cast<int>(static_cast<double>(pane.view_x) + column.x - 2 * u);
        const auto y = static_cast<int>(note.top - shift - 2 * u);
        const auto bottom = static_cast<int>(note.bottom - shift + 2 * u);
        fill(app.sdl_renderer, {x, y, static_cast<int>(strip.column_width + 4 * u), bottom - y},
             app.layout.style().mark);
    }
    if (app.hover.link_view == view && app.hover.link_in_footnotes)
        underline_hovered_link(app, strip, column, pane.view_x, shift);
    if (column.height > static_cast<double>(place.height)) {
        const DocStyle& style = app.layout.style();
        const Rgba ground = mixed(style.background, style.color, 1);
        for (int j = 0; j < kFadeLines; ++j)
            hline(app.sdl_renderer, clip.x, clip.right() - 1, rect.bottom() - kFadeLines + j,
                  ground.with_alpha(static_cast<std::uint8_t>(255 * (j + 1) / kFadeLines)));
    }
}

/// The column whose share of the strip holds x, which is relative to the view.
const OverlayColumn& column_at(const FootnoteColumns& strip, double x)
{
    std::size_t found = 0;
    for (std::size_t i = 1; i < strip.columns.size(); ++i) {
        if (strip.columns[i].x - strip.gap / 2 > x)
            break;
        found = i;
    }
    return strip.columns[found];
}

std::size_t column_end(const FootnoteColumns& strip, const OverlayColumn& column)
{
    const auto next =
        std::ranges::find_if(strip.columns, [&](const OverlayColumn& c) { return c.first > column.first; });
    return next == strip.columns.end() ? strip.shown : next->first;
}

/// Brings the strip up to date for the notes of the marks in view and arranges as many as fit; answers the
/// height in the view that it takes, none where no strip is to be drawn.
std::optional<int> strip_height(App& app, int view, const Rect& rect)
{
    Pane& pane = app.panes[view];
    FootnoteOverlay& overlay = pane.footnotes;
    overlay.height = 0;
    if (!app.view_settings.footnotes)
        return std::nullopt;
    const Document& doc = doc_of(app, pane);
    const VisibleNotes& notes = visible_notes(app, pane, doc, rect);
    if (notes.keys.empty())
        return std::nullopt;
    const int width = layout_width(pane);
    const StripStands stands = strip_stands(app, pane, notes.keys, width);
    if (stands == StripStands::Not) {
        build_overlay(app, pane, notes.keys, width);
    } else if (overlay.generation != pane.layout.generation) {
        overlay.generation = pane.layout.generation;
        overlay.source = doc;
    }
    FootnoteColumns& strip = overlay.strip;
    const double limit = kMaxShareOfView * static_cast<double>(rect.h);
    const auto fit_of = [&] {
        std::vector<double> heights = strip.strip_heights;
        for (double& height : heights)
            height = std::min(height, limit);
        return fit_footnote_strip(notes.lines, heights, {pane.scroll_y + static_cast<double>(rect.h), limit});
    };
    StripFit fit = fit_of();
    // A strip that shows every note of the keys now shows where they end, which one laid out for more does
    // not show as theirs.
    if (stands == StripStands::ForTheFirst && fit.count >= notes.keys.size()) {
        build_overlay(app, pane, notes.keys, width);
        fit = fit_of();
    }
    if (strip.strip_heights.size() < 2)
        return std::nullopt;
    if (fit.count != strip.shown) {
        arrange_columns(strip, fit.count);
        ++overlay.arranged;
    }
    if (strip.arranged_height < 1)
        return std::nullopt;
    const auto height = static_cast<int>(fit.height);
    if (caret_would_be_covered(app, view, pane, rect, rect.bottom() - height))
        return std::nullopt;
    return height;
}

/// The rows that the strip's ground covers whole.
Rect ground_of(const Rect& rect, int height)
{
    return {rect.x, rect.bottom() - height, rect.w, height};
}

/// What the strip placed there is to show now.
StripLook look_of(const App& app, int view, const Rect& rect, const StripPlace& place)
{
    const FootnoteOverlay& overlay = app.panes[view].footnotes;
    const HoverState& hover = app.hover;
    const bool on_link = hover.link_view == view && hover.link_in_footnotes;
    const DocStyle& style = app.layout.style();
    return {.rect = rect,
            .top = place.top,
            .height = place.height,
            .arranged = overlay.arranged,
            .hovered = place.hovered,
            .hovered_link = on_link ? hover.link_node : kNoNode,
            .hovered_span = on_link ? hover.link_span : 0,
            .colors = {style.background, style.color, style.of(BlockRole::Footnote).background, style.mark},
            .ui_scale = app.ui_scale};
}

/// Whether the window still shows the strip's ground and notes as they are to look now: drawn so by the
/// frame before, with nothing drawn over them since, which the copies of the view's picture into their rows,
/// as after anything that drew over them then, would be. A strip that shows pictures draws them as they load.
bool still_shown(const App& app, const FootnoteOverlay& overlay, const StripLook& look, const Rect& reach)
{
    const WindowCopies& copies = app.window_copies;
    if (!copies.kept || overlay.drawn != look || overlay.drawn_frame + 1 != copies.frame ||
        !overlay.strip.layout.images.empty())
        return false;
    return std::ranges::none_of(copies.drawn, [&](const WindowCopies::Drawn& drawn) {
        const Rect& r = drawn.rect;
        return r.x < reach.right() && r.right() > reach.x && r.y < reach.bottom() && r.bottom() > reach.y;
    });
}

}  // namespace

std::optional<Rect> place_footnote_overlay(App& app, int view, const Rect& rect)
{
    FootnoteOverlay& overlay = app.panes[view].footnotes;
    const std::optional<int> height = strip_height(app, view, rect);
    overlay.placed = PlacedStrip{.rect = rect, .height = height};
    // The ground drawn the frame before is told with the view's picture, which copies nothing there again
    // unless told: where this frame's strip stands elsewhere, or none does, it is told drawn over.
    if (overlay.drawn && overlay.drawn_frame + 1 == app.window_copies.frame &&
        (!height || overlay.drawn->rect != rect || overlay.drawn->height != *height))
        note_drawn(app.window_copies, ground_of(overlay.drawn->rect, overlay.drawn->height));
    if (!height || *height <= 0)
        return std::nullopt;
    return ground_of(rect, *height);
}

void draw_footnote_overlay(App& app, int view, const Rect& rect)
{
    Pane& pane = app.panes[view];
    FootnoteOverlay& overlay = pane.footnotes;
    // The strip was placed for this frame before the view under it was drawn, or is placed now.
    const std::optional<PlacedStrip> placed = std::exchange(overlay.placed, std::nullopt);
    const bool placed_before = placed && placed->rect == rect;
    const std::optional<int> height = placed_before ? placed->height : strip_height(app, view, rect);
    if (!height) {
        overlay.drawn.reset();
        return;
    }
    StripPlace place{.height = *height};
    place.top = rect.bottom() - place.height;
    const FootnoteColumns& strip = overlay.strip;

    const NodeId hovered = hovered_footnote(app, view);
    place.hovered =
        static_cast<std::size_t>(std::ranges::find_if(strip.notes,
                                                      [hovered](const OverlayNote& note) {
                                                          return hovered != kNoNode && note.id == hovered;
                                                      }) -
                                 strip.notes.begin());
    const int shadow_top = std::max(rect.y, place.top - kShadowLines);
    const Rect shadow{rect.x, shadow_top, rect.w, std::max(0, place.top - shadow_top)};
    const Rect ground = ground_of(rect, place.height);
    const StripLook look = look_of(app, view, rect, place);
    // Where the strip was placed before the view was drawn, a strip left in the window as it is now to look
    // is not drawn again, but for its shadow, which the view's picture comes under again at every frame.
    const bool kept = placed_before && view < kTileCount && still_shown(app, overlay, look, ground);
    SDL_SetRenderDrawBlendMode(app.sdl_renderer, SDL_BLENDMODE_BLEND);
    set_clip(app.sdl_renderer, rect);
    draw_strip_shadow(app, rect, place.top);
    note_drawn(app.window_copies, shadow);
    if (!kept) {
        draw_strip_ground(app, rect, place.top, place.height);
        for (std::size_t column = 0; column < strip.columns.size(); ++column)
            draw_column(app, view, pane, rect, place, column);
        set_clip(app.sdl_renderer, rect);
        // Told with the view's picture, whose next copy leaves it where it copies nothing, so that a frame
        // after it finds it still there; whatever goes over it after has the view copied there again.
        if (placed_before && view < kTileCount)
            note_drawn_with_tile(app.window_copies, view, ground);
        else
            note_drawn(app.window_copies, ground);
    }
    if (placed_before && view < kTileCount) {
        overlay.drawn = look;
        overlay.drawn_frame = app.window_copies.frame;
    } else {
        overlay.drawn.reset();
    }
    overlay.top = static_cast<double>(place.top - pane.view_y);
    overlay.height = static_cast<double>(place.height);
    overlay.strip_width = static_cast<double>(rect.w);
}

bool in_footnote_overlay(const App& app, int view, double x, double y)
{
    if (view < 0 || view >= kViewCount)
        return false;
    const FootnoteOverlay& overlay = app.panes[view].footnotes;
    return overlay.height > 0 && x >= 0 && x < overlay.strip_width && y >= overlay.top &&
           y < overlay.top + overlay.height;
}

std::optional<LinkHit> footnote_overlay_link(const App& app, int view, double x, double y)
{
    if (!in_footnote_overlay(app, view, x, y))
        return std::nullopt;
    const FootnoteOverlay& overlay = app.panes[view].footnotes;
    const FootnoteColumns& strip = overlay.strip;
    if (strip.columns.empty())
        return std::nullopt;
    const OverlayColumn& column = column_at(strip, x);
    const double ly = y - overlay.top;
    if (ly >= column.height || x - column.x < 0 || x - column.x > strip.column_width)
        return std::nullopt;
    return hit_test_link_ex(strip.doc, strip.layout, x - column.x, ly - strip.pad + column.top, 0);
}

bool click_footnote_overlay(App& app, int view, double x, double y)
{
    if (!in_footnote_overlay(app, view, x, y))
        return false;
    Pane& pane = app.panes[view];
    const FootnoteColumns& strip = pane.footnotes.strip;
    if (strip.columns.empty())
        return true;
    const OverlayColumn& column = column_at(strip, x);
    const double at = column.top + (y - pane.footnotes.top - strip.pad);
    std::size_t pressed = column.first;
    const std::size_t end = column_end(strip, column);
    while (pressed + 1 < end && pressed + 1 < strip.notes.size() && strip.notes[pressed + 1].top <= at)
        ++pressed;
    if (pressed >= strip.notes.size())
        return true;
    Document& doc = doc_of(app, pane);
    const NodeId id = strip.notes[pressed].id;
    if (!doc.has(id) || doc.get(id).kind != NodeKind::Footnote)
        return true;
    const std::string label = doc.get(id).label().str();
    const std::optional<Caret> caret = jump_to_href(doc, std::string(kFootnoteHref) + label, &pane.anchors);
    if (!caret)
        return true;
    expand_ancestors_for_node(app, caret->node);
    pane.sel = {*caret, *caret};
    scroll_caret_into_view(app, pane);
    flash_status(app, "Footnote " + label);
    return true;
}

NodeId hovered_footnote(App& app, int view)
{
    const HoverState& hover = app.hover;
    if (hover.link_view != view || view < 0 || view >= kViewCount ||
        !hover.link_href.starts_with(kFootnoteHref))
        return kNoNode;
    return app.panes[view].footnotes.notes.find_in(
        doc_of(app, app.panes[view]), std::string_view(hover.link_href).substr(kFootnoteHref.size()));
}

}  // namespace quorvel::app
