/*
 * Draws the Help window and the Context window, and the curves that join a link or a quote in a
 * view to its counterpart in the Context window. The Context window shows an embedded panel, an
 * image or a document. For a document, the look of the frame, the marks and a print of the content
 * are compared with those kept in `app.context_picture`; where they agree, the kept picture is
 * copied and just the changed rows are drawn again. The curves come last and stay out of that
 * picture, because they reach beyond the window. Layout positions are turned into main window
 * positions by `Surface`.
 */
#include "app/windows/help_and_context_windows.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "app/drawing/overlay_canvas.h"
#include "app/drawing/pane_bands.h"
#include "app/drawing/pane_picture.h"
#include "app/gallery/gallery_drawing.h"
#include "app/hypertext/quote_marks.h"
#include "app/shell/app.h"
#include "app/shell/document_buffers.h"
#include "app/shell/panel_documents.h"
#include "app/views/view_slots.h"
#include "app/windows/window_frame.h"
#include "app/windows/window_hit_test.h"
#include "app/windows/window_pointer.h"
#include "app/windows/window_stack.h"
#include "document/tree_walk.h"
#include "layout/drawing/window_copies.h"
#include "layout/glyph_runs.h"
#include "layout/highlight_rects.h"
#include "ui/ui.h"

namespace quorvel::app {
namespace {

constexpr int kMinWidth = 280;
constexpr int kMinHeight = 200;

constexpr Rgba kLinkColor{220, 140, 40};
constexpr Rgba kPassageWash = kLinkColor.with_alpha(110);
constexpr Rgba kTargetWash = kLinkColor.with_alpha(40);
constexpr Rgba kStrongLine = kLinkColor.with_alpha(200);
constexpr Rgba kCurveLine = kLinkColor.with_alpha(160);

constexpr int kCurveSegments = 24;
constexpr float kCurvePull = 0.275f;  ///< Of the horizontal distance, from each end to its control point.
constexpr int kEndMarkReach = 2;
constexpr float kLinkRunGap = 2;

/// A layout as it lies in the main window.
struct Surface {
    // A reference, so a `Surface` must not outlive the pane or panel whose layout it shows, nor a
    // new layout of it.
    const LayoutResult& layout;
    Rect area;
    double scroll;
    std::vector<GlyphExtent> extents;

    float left() const { return static_cast<float>(area.x); }
    // What to subtract from a y of the layout to get one of the main window. With the area at y
    // 100 and a scroll of 250 it is 150, so a box at 300 is drawn at 150.
    double offset() const { return scroll - static_cast<double>(area.y); }
    Rect rect_of(const LayoutBox& box) const
    {
        return {area.x + static_cast<int>(box.x), static_cast<int>(box.y - offset()), static_cast<int>(box.w),
                static_cast<int>(box.h)};
    }
    float line_middle(const PositionedGlyph& glyph) const
    {
        // The middle between the ascent above the glyph's y and the descent below it. An ascent of
        // 12 and a descent of 4 put it 4 above that y.
        const GlyphExtent extent = extent_of(extents, glyph.role);
        return static_cast<float>(glyph.y - offset()) + (extent.descent - extent.ascent) / 2;
    }
    bool shows_row(float y) const
    {
        return y >= static_cast<float>(area.y) && y <= static_cast<float>(area.bottom());
    }
    bool shows(SDL_FPoint point) const
    {
        return shows_row(point.y) && point.x >= left() && point.x <= static_cast<float>(area.right());
    }
    std::vector<SelRect> rects_of(const Document& doc, const Selection& selection) const
    {
        // The rectangles come back mixed: y is in the main window, as the offset is already taken
        // off, while x still counts from the left of the area. Users of x add `left()`.
        return selection_rects(doc, layout, selection, offset(), extents);
    }
};

Surface surface_of(App& app, const Pane& pane)
{
    return {pane.layout,
            {pane.view_x, pane.view_y, pane.view_w, pane.view_h},
            pane.scroll_y,
            app.renderer.glyph_extents(pane.layout)};
}

// A panel title that is just "Context" is not repeated. A title "Note" with a note "2 replies"
// gives "Context: Note — 2 replies".
std::string context_title(const ContextPanel& panel)
{
    std::string title = "Context";
    if (!panel.title.empty() && panel.title != title)
        title += ": " + panel.title;
    if (!panel.note.empty())
        title += " — " + panel.note;
    return title;
}

/// Where the blocks of the footnote under the pointer lie in the window; empty for none.
Rect footnote_tint(App& app, const Surface& preview)
{
    if (app.context.footnote == kNoNode)
        return {};
    // The note's blocks are looked up by their nodes: a long document has a box for every block.
    SDL_Rect all{};
    // SDL's union passes over an empty rectangle, so the zero start does not pull the result
    // towards the window's corner. Blocks that have no box in the layout are skipped.
    TreeWalk walk(app.context.doc, app.context.footnote);
    for (const NodeView block : walk)
        if (const std::optional<LayoutBox> box = block_box(preview.layout, block.id)) {
            const SDL_Rect rect = sdl_rect(preview.rect_of(*box));
            SDL_GetRectUnion(&all, &rect, &all);
        }
    return SDL_RectEmpty(&all) ? Rect{} : Rect{all.x, all.y, all.w, all.h};
}

// Null unless the panel's quote can still be found: its view must be a valid slot, that view's
// buffer must exist, and the index must lie within the buffer's present links. The slot is checked
// before `panes` is indexed with it. The pointer is into the buffer's own list, so it is for use
// at once and not for keeping.
const QuoteLink* shown_quote(App& app)
{
    const ContextPanel& panel = app.context;
    DocBuffer* const buffer =
        is_view_slot(panel.quote_view) ? find_buf(app, app.panes[panel.quote_view].buffer) : nullptr;
    if (!buffer || panel.quote_link < 0)
        return nullptr;
    const std::vector<QuoteLink>& links = quote_links_of(*buffer);
    return panel.quote_link < std::ssize(links) ? &links[panel.quote_link] : nullptr;
}

/// The rectangles of the quoted passage in the Context window's document.
std::vector<SelRect> quoted_passage(App& app, const Surface& preview)
{
    const QuoteLink* const link = shown_quote(app);
    if (!link)
        return {};
    return preview.rects_of(app.context.doc, {link->source_start, link->source_end});
}

/// Joins the quote under the pointer in its view to the passage that the window shows of it.
void draw_quote_connector(App& app, const Surface& preview, const std::vector<SelRect>& source)
{
    const QuoteLink* const link = shown_quote(app);
    // The panel can go on showing a quote that the pointer has left, so both the link and its view
    // have to match the hover.
    if (!link || source.empty() || app.hover.quote != app.context.quote_link ||
        app.hover.quote_view != app.context.quote_view)
        return;

    Pane& pane = app.panes[app.hover.quote_view];
    const Surface view = surface_of(app, pane);
    const auto quote = view.rects_of(doc_of(app, pane), {link->quote_start, link->quote_end});
    if (quote.empty())
        return;
    // Runs from the right edge of the quote's first rectangle to the left edge of the passage's
    // first one, each at half height. If either end is scrolled out of its area, no curve is
    // drawn.
    const SDL_FPoint from{view.left() + static_cast<float>(quote[0].x + quote[0].w),
                          static_cast<float>(quote[0].y + quote[0].h / 2)};
    const SDL_FPoint to{preview.left() + static_cast<float>(source[0].x),
                        static_cast<float>(source[0].y + source[0].h / 2)};
    if (view.shows(from) && preview.shows(to))
        draw_connector(app, from.x, from.y, to.x, to.y);
}

/// The box of a message without the replies that lie inside it.
std::optional<LayoutBox> own_box(const LayoutResult& layout, NodeId node)
{
    const auto& bands = layout.message_bands;
    const auto band =
        std::find_if(bands.rbegin(), bands.rend(), [node](const MessageBand& b) { return b.node == node; });
    // The search runs from the back, so of several bands with this node the last one counts. The
    // test for `kNoNode` stands before any use of the band that was found.
    if (node == kNoNode || band == bands.rend())
        return std::nullopt;
    double bottom = band->y + band->h;
    // Cuts the box off at the nearest band that starts below its top. A message at y 100 with
    // height 400 and a first reply at 180 gets a height of 80; bands starting at the same y or
    // higher do not cut it.
    for (const MessageBand& other : bands)
        if (other.y > band->y)
            bottom = std::min(bottom, other.y);
    return LayoutBox{node, band->x, band->y, band->w, bottom - band->y};
}

/// The first line of the link under the pointer, in the main window.
struct LinkRun {
    float left = 0;
    float right = 0;
    float y = 0;
};

std::optional<LinkRun> hovered_link_run(App& app)
{
    const HoverState& hover = app.hover;
    if (!is_view_slot(hover.link_view) || hover.link_in_footnotes || hover.link_node == kNoNode)
        return std::nullopt;
    const Surface view = surface_of(app, app.panes[hover.link_view]);
    // A node can hold several links, so the span and the offset of the link are compared as well
    // as the node.
    const auto of_link = [&hover](const PositionedGlyph& glyph) {
        return glyph.node == hover.link_node && glyph.span == hover.link_span &&
               glyph.link == hover.link_offset && glyph.kind == InlineKind::Link;
    };
    const auto& glyphs = view.layout.glyphs;
    const auto first = std::ranges::find_if(glyphs, of_link);
    if (first == glyphs.end() || !view.shows_row(view.line_middle(*first)))
        return std::nullopt;

    // Grows the run glyph by glyph until the link ends, the line changes or a gap of more than
    // `kLinkRunGap` opens. After a glyph that ends at 50, one at 52 still belongs to the run and
    // one at 53 does not. A link that wraps is thus joined at its first line.
    float end = first->x;
    for (auto glyph = first; glyph != glyphs.end() && of_link(*glyph) && on_same_line(*first, *glyph) &&
                             glyph->x <= end + kLinkRunGap;
         ++glyph)
        end = glyph->x + glyph_width(*glyph);
    return LinkRun{view.left() + first->x, view.left() + end, view.line_middle(*first)};
}

/// Where the block that the link under the pointer leads to lies in the window.
std::optional<Rect> target_frame(App& app, const Surface& preview)
{
    const auto box = own_box(preview.layout, app.context.message_node);
    if (!box)
        return std::nullopt;
    return preview.rect_of(*box);
}

/// Joins the link under the pointer in its view to the block that it leads to.
void draw_target_connector(App& app, const Surface& preview, const Rect& frame)
{
    const auto glyph =
        std::ranges::find(preview.layout.glyphs, app.context.message_node, &PositionedGlyph::node);
    // Aims at the first line of the block's own text. A block without glyphs is met half a text
    // line below its top, or at its middle if it is lower than a line: for a frame at 200 with
    // height 60 and a line height of 20 that is 210.
    const float y =
        glyph != preview.layout.glyphs.end()
            ? preview.line_middle(*glyph)
            : static_cast<float>(frame.y + std::min(frame.h, app.fonts.pick(FontRole::regular).height()) / 2);
    const auto link = preview.shows_row(y) ? hovered_link_run(app) : std::nullopt;
    if (!link)
        return;
    // Picks the sides that face each other. For a link from 100 to 140, a frame starting at 120 or
    // further right is reached from the link's right end; any other is reached from the link's
    // left end, at the frame's right edge.
    if (static_cast<float>(frame.x) >= (link->left + link->right) / 2)
        draw_connector(app, link->right, link->y, static_cast<float>(frame.x), y);
    else
        draw_connector(app, link->left, link->y, static_cast<float>(frame.right()), y);
}

// The result is compared as a whole with the marks kept beside the picture. A new kind of mark has
// to be part of it, or a change of that mark would leave the old picture on screen.
ContextMarks context_marks(App& app, const Surface& preview)
{
    return {.tint = footnote_tint(app, preview),
            .tint_color = app.style.mark,
            .passage = quoted_passage(app, preview),
            .target = target_frame(app, preview)};
}

/// Draws the document of the Context window with its marks, and its scrollbar, in the part of its client
/// given, which the document's backdrop covers whole.
void draw_context_client(App& app, FloatWindow& window, const Surface& preview, const Highlights& highlights,
                         const ContextMarks& marks, float max_scroll, const Rect& part)
{
    SDL_Renderer* const sdl = app.sdl_renderer;
    const float offset = window.scroll - static_cast<float>(preview.area.y);
    set_clip(sdl, part);
    // Backdrop and text are given the place of the whole client even for a part; the clip alone
    // limits what is drawn, so a redrawn part lines up with the rest.
    app.renderer.draw_backdrop(preview.layout, sdl_rect(preview.area), offset, preview.left());
    app.renderer.draw(preview.layout, offset, preview.left(), highlights);
    if (marks.tint.w > 0 && marks.tint.h > 0)
        paint(sdl, marks.tint, marks.tint_color);
    app.renderer.draw_selection(marks.passage, preview.left(), kPassageWash);
    if (marks.target) {
        paint(sdl, *marks.target, kTargetWash);
        paint_outline(sdl, *marks.target, kStrongLine);
    }
    // For a partial redraw the clip stays on, so that just the piece of the scrollbar inside the
    // part is drawn over again. For the whole client it is lifted before the scrollbar.
    if (part == preview.area)
        clear_clip(sdl);
    draw_client_scrollbar(app, window, max_scroll);
    clear_clip(sdl);
}

/// Copies the window's picture into the window, its shadow first. False where it has none to copy.
bool copy_window_picture(App& app, const FloatWindow& window, const WindowPicture& picture)
{
    const Rect& geom = window.geom;
    // A picture of another size would be stretched by the copy, so it counts as none.
    if (!picture.taken || !picture.texture || picture.w != geom.w || picture.h != geom.h)
        return false;
    // The shadow lies outside `geom`, which is all that the picture covers, so it has to be drawn
    // anew with each copy.
    draw_floating_shadow(app, window);
    clear_clip(app.sdl_renderer);
    const SDL_FRect place = float_rect(geom);
    SDL_RenderTexture(app.sdl_renderer, picture.texture.get(), nullptr, &place);
    return true;
}

/// Gives the window's picture what the window shows of it in `part`, which it has just drawn; the frame
/// covers the window whole, so that nothing drawn under it shows. False where the window's pixels cannot be
/// had.
bool take_window_picture(App& app, const FloatWindow& window, WindowPicture& picture, const Rect& part)
{
    SDL_Renderer* const sdl = app.sdl_renderer;
    const Rect& geom = window.geom;
    // A new texture holds nothing useful until the whole window has been taken into it. Calls for
    // a part come only after `copy_window_picture` succeeded, which means the size already fits.
    if (!picture.texture || picture.w != geom.w || picture.h != geom.h) {
        picture.texture = make_drawing_texture(sdl, geom.w, geom.h);
        picture.w = geom.w;
        picture.h = geom.h;
    }
    SDL_Surface* const pixels = picture.texture ? window_pixels_like(sdl, picture.texture.get()) : nullptr;
    // The pixels are read straight from the main window's surface, so a window that sticks out of
    // it cannot be taken, and a part must lie within its window to fit the texture.
    if (!pixels || geom.x < 0 || geom.y < 0 || geom.right() > pixels->w || geom.bottom() > pixels->h ||
        part.x < geom.x || part.y < geom.y || part.right() > geom.right() || part.bottom() > geom.bottom())
        return false;
    // SDL queues drawing commands; without the flush the pixels could still lack what was just
    // drawn.
    SDL_FlushRenderer(sdl);
    // The target counts from the window's corner, the source from the main window's. With the
    // window at 200, 100, a part at 210, 150 goes to 10, 50. The pitch is that of the whole
    // surface, since the rows are read in place.
    const SDL_Rect place{part.x - geom.x, part.y - geom.y, part.w, part.h};
    return SDL_UpdateTexture(picture.texture.get(), &place, window_pixels_at(pixels, part.x, part.y),
                             pixels->pitch);
}

/// The Context window showing a document: copied from its picture where it looks as it did when the
/// picture was taken, as over a long thread while a letter is typed in a view beside it.
void draw_context_document(App& app, FloatWindow& window, const std::string& title, bool active)
{
    const ContextPanel& panel = app.context;
    ensure_context_layout(app);
    // Comes before `preview`, which takes a copy of `window.scroll`.
    const float max_scroll = clamp_window_scroll(app, window);
    const Surface preview{panel.layout, float_client_rect(app, window), window.scroll,
                          app.renderer.glyph_extents(panel.layout)};

    Highlights highlights;
    if (!panel.selection.empty())
        highlights.selection = {preview.rects_of(panel.doc, panel.selection), app.renderer.selection_color()};
    FrameLook frame = frame_look(app, window, title, active, 0, max_scroll);
    ContextMarks marks = context_marks(app, preview);
    WindowPicture& picture = app.context_picture;
    std::optional<BandPrint> print;
    // Without a print there is nothing to compare, so the window is drawn in full below and the
    // picture's print is emptied at the end.
    if (app.window_copies.kept) {
        // The print tells the client as a picture of its own, from its corner.
        Highlights in_client = highlights;
        for (SelRect& rect : in_client.selection.rects)
            rect.y -= preview.area.y;
        print = band_print(panel.layout, app.renderer.style(), in_client, preview.area.w, preview.area.h,
                           window.scroll, picture.print ? &*picture.print : nullptr);
    }
    // The parts of the client, in the window, where the document draws otherwise than the picture shows.
    std::optional<std::vector<Rect>> changed =
        print && picture.print ? changed_rows(*picture.print, *print) : std::nullopt;
    if (changed)
        for (Rect& part : *changed)
            part = {part.x + preview.area.x, part.y + preview.area.y, part.w, part.h};
    // The print covers the document and its selection; the frame, the client's place and the marks
    // are compared here. A difference in any of them asks for a full redraw, however few rows
    // changed.
    const bool alike = frame == picture.frame && preview.area == picture.client && marks == picture.marks;
    if (alike && changed && copy_window_picture(app, window, picture)) {
        for (const Rect& part : *changed) {
            draw_context_client(app, window, preview, highlights, marks, max_scroll, part);
            // One failure marks the picture as not taken and skips the remaining takes, though the
            // parts themselves are still drawn. The next frame then draws the window whole.
            picture.taken = picture.taken && take_window_picture(app, window, picture, part);
        }
    } else {
        draw_floating_frame(app, window, title, active, 0);
        draw_context_client(app, window, preview, highlights, marks, max_scroll, preview.area);
        // The picture is taken on the second of two equal frames. The first stores the look and
        // sets `taken` to false, the second draws in full again and takes the pixels, and the
        // third can copy. A window that changes with every frame, as while scrolling, is therefore
        // not read back each time.
        if (alike && changed && changed->empty()) {
            picture.taken = take_window_picture(app, window, picture, window.geom);
        } else {
            picture.frame = std::move(frame);
            picture.client = preview.area;
            // Copied rather than moved, since the connectors below still need the passage and the
            // target.
            picture.marks = marks;
            picture.taken = false;
        }
    }
    // Has to wait until here: both `band_print` and `changed_rows` read the former print.
    picture.print = std::move(print);

    // Drawn after the picture was taken, so that a curve does not get into it and stay there once
    // the pointer has left.
    draw_quote_connector(app, preview, marks.passage);
    if (marks.target)
        draw_target_connector(app, preview, *marks.target);
}

}  // namespace

void draw_help_window(App& app)
{
    FloatWindow& window = app.tool(WindowKind::Help);
    ensure_help_doc(app);
    grow_floating(app, window, kMinWidth, kMinHeight);
    if (app.help_layout_stale)
        layout_help(app);
    // The document is drawn only if the frame reports that there is a client to fill.
    if (draw_floating_frame(app, window, "Help — quorvel", float_active(app, window), 0))
        draw_window_document(app, window, app.help_layout, {});
}

void draw_context_window(App& app)
{
    FloatWindow& window = app.tool(WindowKind::Context);
    const ContextPanel& panel = app.context;
    grow_floating(app, window, kMinWidth, kMinHeight);
    const std::string title = context_title(panel);
    const bool active = float_active(app, window);
    // An image goes before the document when the panel has both. A rolled-up window also takes the
    // path below, where no layout is made for it.
    if (panel.has_doc && panel.image_src.empty() && !rolled_up(window)) {
        draw_context_document(app, window, title, active);
        return;
    }
    // The window is about to look different from the picture. Dropping it makes a document that is
    // shown later start with a full drawing.
    forget_window_picture(app.context_picture);
    if (!draw_floating_frame(app, window, title, active, 0))
        return;
    if (!panel.has_doc) {
        app.ui->render_embedded_panel(app.sdl_renderer, UiPanelLayer::Context);
    } else {
        // An image does not scroll, so the position left from a document is cleared.
        window.scroll = 0;
        draw_context_image(app, float_client_rect(app, window), panel.image_src, panel.image_base);
    }
}

// The empty value drops the texture together with the print and the `taken` mark, so nothing of
// the old picture can match again.
void forget_window_picture(WindowPicture& picture)
{
    picture = {};
}

// The plain way to show a laid out document: all of it is drawn on each call and no picture is
// kept. The scroll is clamped before the offset is computed from it, and the clip is lifted before
// the scrollbar is drawn.
void draw_window_document(App& app, FloatWindow& window, const LayoutResult& layout,
                          const Highlights& highlights)
{
    const float max_scroll = clamp_window_scroll(app, window);
    const Rect client = float_client_rect(app, window);
    const float offset = window.scroll - static_cast<float>(client.y);
    set_clip(app.sdl_renderer, client);
    app.renderer.draw_backdrop(layout, sdl_rect(client), offset, static_cast<float>(client.x));
    app.renderer.draw(layout, offset, static_cast<float>(client.x), highlights);
    clear_clip(app.sdl_renderer);
    draw_client_scrollbar(app, window, max_scroll);
}

// Draws a cubic curve as short straight segments, with a small mark at each end, and reports the
// area it touched. The points are cut to whole pixels.
void draw_connector(App& app, float x1, float y1, float x2, float y2)
{
    const auto bezier = [](float t, float a, float b, float c, float d) {
        const float u = 1 - t;
        return std::trunc(u * u * u * a + 3 * u * u * t * b + 3 * u * t * t * c + t * t * t * d);
    };
    // Signed, so the curve also bends the right way when it runs to the left. From x 100 to 300
    // the pull is 55, which puts the control points at 155 and 245.
    const float pull = kCurvePull * (x2 - x1);
    SDL_Renderer* const sdl = app.sdl_renderer;
    SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(sdl, kCurveLine.r, kCurveLine.g, kCurveLine.b, kCurveLine.a);
    SDL_FPoint from{std::trunc(x1), std::trunc(y1)};
    SDL_FPoint low = from;
    SDL_FPoint high = from;
    for (int segment = 1; segment <= kCurveSegments; ++segment) {
        const float t = static_cast<float>(segment) / kCurveSegments;
        // The control points share the y of their own end, so the curve leaves and arrives level.
        const SDL_FPoint to{bezier(t, x1, x1 + pull, x2 - pull, x2), bezier(t, y1, y1, y2, y2)};
        SDL_RenderLine(sdl, from.x, from.y, to.x, to.y);
        // The same segment one pixel lower makes the curve two pixels thick where it runs level.
        SDL_RenderLine(sdl, from.x, from.y + 1, to.x, to.y + 1);
        low = {std::min(low.x, to.x), std::min(low.y, to.y)};
        high = {std::max(high.x, to.x), std::max(high.y, to.y)};
        from = to;
    }
    for (const SDL_FPoint end : {SDL_FPoint{x1, y1}, SDL_FPoint{x2, y2}}) {
        paint(
            sdl,
            Rect{static_cast<int>(end.x), static_cast<int>(end.y), 1, 1}.grown(kEndMarkReach, kEndMarkReach),
            kStrongLine);
        low = {std::min(low.x, std::trunc(end.x)), std::min(low.y, std::trunc(end.y))};
        high = {std::max(high.x, std::trunc(end.x)), std::max(high.y, std::trunc(end.y))};
    }
    // The curve leaves the window for the view beside it, over which the view's picture is copied again
    // in the next frame only where something told that it drew.
    const auto left = static_cast<int>(low.x);
    const auto top = static_cast<int>(low.y);
    // Both limits are pixels that were drawn, hence the 1 added to the width; the height gets 2
    // because of the second, lower line. Points from y 40 to 90 touch rows 40 to 91, which is 52
    // rows. The growth takes in the end marks with a pixel to spare.
    note_drawn(app.window_copies,
               Rect{left, top, static_cast<int>(high.x) - left + 1, static_cast<int>(high.y) - top + 2}.grown(
                   kEndMarkReach + 1, kEndMarkReach + 1));
}

}  // namespace quorvel::app
