/*
 * Paints one view of page images from back to front: the ground, then the cells of the pages in
 * sight, then the page tiles and the horizontal scrollbar. Where the cells stand comes from the
 * layout kept in the view's sheet state, which must be made before drawing; the code here only
 * shifts it by the scroll offsets and skips what lies outside the view. Colours are read from the
 * document style anew on each call, while the highlight and the scrollbar take theirs from the
 * theme's palette.
 */
#include "app/reading/sheet_drawing.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <SDL3/SDL_render.h>

#include "app/drawing/overlay_canvas.h"
#include "app/reading/page_tile_hooks.h"
#include "app/reading/sheet_view.h"
#include "app/reading/sheet_view_steps.h"
#include "app/shell/app.h"
#include "app/shell/document_buffers.h"
#include "app/views/pane.h"
#include "typeset/images/image_cache.h"
#include "ui/core/chrome_metrics.h"
#include "ui/core/theme_drawing.h"

namespace quorvel::app {
namespace {

/// What a view of sheets is painted in, from the style's gallery and page roles.
struct SheetColors {
    Rgba background{64, 64, 64};
    Rgba page{255, 255, 255};
    Rgba border{};  ///< No frame while its alpha is 0.
    Rgba caption{220, 220, 220};
};

// An alpha of 0 in the style counts as unset for the grounds and the caption, which then keep
// their defaults. The border is copied even so, since there an alpha of 0 means no frame. A
// caption colour that is set loses its translucency.
SheetColors sheet_colors(const DocStyle& style)
{
    const BlockStyle& gallery = style.of(BlockRole::Gallery);
    const BlockStyle& page = style.of(BlockRole::Page);
    SheetColors colors;
    if (gallery.background.a != 0)
        colors.background = gallery.background;
    if (page.background.a != 0)
        colors.page = page.background;
    colors.border = page.border;
    if (gallery.color && gallery.color->a != 0)
        colors.caption = gallery.color->with_alpha(Rgba::kOpaque);
    return colors;
}

void fill(SDL_Renderer* sdl, const Rect& rect, Rgba color)
{
    theme::fill(sdl, sdl_rect(rect), color.with_alpha(Rgba::kOpaque), color.a);
}

/// A page's own picture, where it is one that the image cache can show.
void draw_page_picture(App& app, const std::string& base, const PositionedImage& box, const Rect& cell)
{
    const Image* image = app.images.get(box.src, base);
    // Without a usable texture the cell keeps the page ground painted before this call.
    if (!image->ok || !image->texture)
        return;
    const SDL_FRect target = float_rect(cell);
    SDL_RenderTexture(app.sdl_renderer, image->texture, nullptr, &target);
}

void draw_caption(App& app, const SheetPage& page, const Rect& cell, double thumb, Rgba color)
{
    const Font& font = app.ui_font;
    // The caption is fitted to 78% of the thumb size and not to the cell's width: a thumb of 200
    // gives 156 pixels.
    const int width = std::max(8, static_cast<int>(std::roundf(thumb * 0.78)));
    const std::string caption = fit_text(font, page.alt, width);
    const double x = std::roundf(static_cast<double>(cell.x) + static_cast<double>(cell.w) / 2 -
                                 static_cast<double>(font.measure(caption)) / 2);
    app.renderer.draw_text(font, x, static_cast<double>(cell.bottom() + font.ascender() + 4), caption, color);
}

void draw_horizontal_scrollbar(App& app, const Pane& pane, const Rect& view)
{
    const double content = pane.sheet.layout.width;
    const double width = sheet_usable_width(pane);
    // Half a pixel of overhang is put down to rounding and shows no bar.
    if (content <= width + 0.5)
        return;
    const int thickness = std::max(3, static_cast<int>(std::lroundf(app.ui_scale * 5)));
    // Thumb and track keep the ratio of view to content: 800 pixels of 1600 give a thumb of 400,
    // which at a scroll of 400 starts at (800 - 400) * 400 / 800 = 200.
    const int thumb = std::max(16, static_cast<int>(std::lroundf(width * (width / content))));
    const auto at = static_cast<int>(std::lroundf((width - static_cast<double>(thumb)) * pane.sheet.scroll_x /
                                                  std::max(content - width, 1.0)));
    theme::fill(app.sdl_renderer, {view.x + at, view.bottom() - thickness - 2, thumb, thickness},
                theme::palette().text_dim, 170);
}

}  // namespace

void draw_sheet_view(App& app, int view)
{
    Pane& pane = app.panes[view];
    const SheetViewState& sheet = pane.sheet;
    SDL_Renderer* sdl = app.sdl_renderer;
    const Rect rect{pane.view_x, pane.view_y, static_cast<int>(sheet_usable_width(pane)),
                    std::max(1, pane.view_h)};
    const SheetColors colors = sheet_colors(app.layout.style());
    set_clip(sdl, rect);
    fill(sdl, rect, colors.background);

    // Whole offsets keep the gaps between cells steady while scrolling, and the tiles below are
    // given the same ones.
    const double sx = std::roundf(sheet.scroll_x);
    const double sy = std::roundf(pane.scroll_y);
    const bool grid = sheet.settings.mode == SheetMode::Grid;
    const int highlighted = grid ? sheet_current(app, pane) : kNoSheet;
    const int label = grid ? app.ui_font.height() + 8 : 0;
    const int ring = std::max(2, static_cast<int>(std::lroundf(app.ui_scale * 3)));
    const std::string base = base_of(app, pane);
    for (std::size_t i = 0; i < sheet.pages.size() && i < sheet.layout.images.size(); ++i) {
        const PositionedImage& box = sheet.layout.images[i];
        const Rect cell{static_cast<int>(std::lroundf(static_cast<double>(rect.x) - sx + box.x)),
                        static_cast<int>(std::lroundf(static_cast<double>(rect.y) - sy + box.y)),
                        std::max(1, static_cast<int>(std::lroundf(box.w))),
                        std::max(1, static_cast<int>(std::lroundf(box.h)))};
        // A caption hangs below its cell, so with a label of 24 a grid cell that ends 10 pixels
        // above the view is still drawn.
        if (cell.y > rect.bottom() || cell.bottom() + label < rect.y || cell.x > rect.right() ||
            cell.right() < rect.x)
            continue;
        // A filled rectangle larger than the cell; the page ground painted next covers its middle
        // and leaves the ring, which takes the place of the border.
        if (static_cast<int>(i) == highlighted)
            theme::fill(sdl, {cell.x - ring, cell.y - ring, cell.w + 2 * ring, cell.h + 2 * ring},
                        theme::palette().accent);
        else if (colors.border.a != 0)
            fill(sdl, cell.grown(1, 1), colors.border);
        fill(sdl, cell, colors.page);
        draw_page_picture(app, base, box, cell);
        if (grid)
            draw_caption(app, sheet.pages[i], cell, sheet.settings.thumb, colors.caption);
    }
    draw_page_tiles(app, view, rect, sy - static_cast<double>(rect.y), sx);
    draw_horizontal_scrollbar(app, pane, rect);
}

}  // namespace quorvel::app
