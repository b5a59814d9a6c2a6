/*
 * Paints what lies behind the text in an area of the window. Without a page width, or without a
 * color or image for the desk, the page surface covers the whole area. Otherwise three layers go
 * down in order, each over the last: the desk everywhere, the page column on it, and the desk
 * again across the gaps between pages. Tiled images start from the document's origin rather than
 * from the area covered, so the desk's pattern in a gap lines up with that beside the page.
 */
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "layout/drawing/scene.h"
#include "typeset/images/image_cache.h"

namespace quorvel {
namespace {

/// What an area is covered with.
struct Surface {
    Rgba color;
    const Image* tile = nullptr;
};

Surface surface_of(const Scene& scene, Rgba color, const std::string& image_path)
{
    const Image* tile = scene.images && !image_path.empty() ? scene.images->get(image_path, "") : nullptr;
    // The sizes must be positive because tile_image divides by them and steps its loops by them; a
    // zero would never advance. Without a usable image the surface is its plain color.
    const bool usable = tile && tile->ok && tile->texture && tile->width > 0 && tile->height > 0;
    return {color.with_alpha(Rgba::kOpaque), usable ? tile : nullptr};
}

std::optional<SDL_FRect> overlap(const SDL_FRect& a, const SDL_FRect& b)
{
    SDL_FRect both{};
    return SDL_GetRectIntersectionFloat(&a, &b, &both) && both.w > 0 && both.h > 0 ? std::optional(both)
                                                                                   : std::nullopt;
}

/// The start of the tile that holds `position`, in a row of tiles one of which starts at `origin`.
int tile_start(int position, double origin, int size)
{
    // The remainder takes the sign of the difference, so a position before the origin needs one
    // more size added. With position 5, origin 20 and size 16 it is -15, becomes 1, and the tile
    // starts at 4, which is 20 - 16.
    const auto into_tile = static_cast<int>(std::fmod(static_cast<double>(position) - origin, size));
    return position - (into_tile < 0 ? into_tile + size : into_tile);
}

/// The tiles are anchored to the document, so that they move with the text.
void tile_image(const Canvas& canvas, const Image& tile, const SDL_FRect& area)
{
    SDL_Rect shown{static_cast<int>(area.x), static_cast<int>(area.y), static_cast<int>(area.w),
                   static_cast<int>(area.h)};
    // The clip already set is narrowed here, never widened, and is put back at the end.
    const std::optional<SDL_Rect> outer_clip = clip_rect(canvas.sdl());
    if (const SDL_Rect whole = shown; outer_clip && !SDL_GetRectIntersection(&whole, &*outer_clip, &shown))
        return;

    SDL_SetRenderClipRect(canvas.sdl(), &shown);
    SDL_SetTextureBlendMode(tile.texture, SDL_BLENDMODE_BLEND);
    const int left = tile_start(shown.x, std::floor(canvas.exact_x(0)), tile.width);
    // Tiles are drawn whole from the one that holds the top left corner, and the clip cuts those
    // that stick out.
    for (int y = tile_start(shown.y, canvas.pixel_y(0), tile.height); y < shown.y + shown.h;
         y += tile.height) {
        for (int x = left; x < shown.x + shown.w; x += tile.width) {
            const SDL_Rect cell{x, y, tile.width, tile.height};
            SDL_FRect place{};
            SDL_RectToFRect(&cell, &place);
            SDL_RenderTexture(canvas.sdl(), tile.texture, nullptr, &place);
        }
    }
    SDL_SetRenderClipRect(canvas.sdl(), outer_clip ? &*outer_clip : nullptr);
    canvas.queued();
}

void cover(const Canvas& canvas, const SDL_FRect& area, const Surface& surface)
{
    // The color goes first, since it shows through the transparent parts of the tile.
    canvas.fill(area, surface.color);
    if (surface.tile)
        tile_image(canvas, *surface.tile, area);
}

}  // namespace

void draw_page_and_desk(const Scene& scene, const SDL_Rect& area)
{
    const auto& [canvas, layout, style, fonts, images] = scene;
    SDL_FRect view{};
    SDL_RectToFRect(&area, &view);
    const Surface page = surface_of(scene, style.background, style.image);
    const bool colored_desk = style.margin_background.visible();
    if (layout.page_width <= 0 || (!colored_desk && style.margin_image.empty()))
        return cover(canvas, view, page);

    // A desk that has only an image takes the page's color beneath it.
    const Surface desk =
        surface_of(scene, colored_desk ? style.margin_background : style.background, style.margin_image);
    cover(canvas, view, desk);
    const std::optional<SDL_FRect> column =
        overlap(view, {std::floor(canvas.exact_x(layout.page_left)), view.y,
                       static_cast<float>(std::trunc(layout.page_width)), view.h});
    if (!column)
        return;
    cover(canvas, *column, page);
    for (const LayoutBox& gap : layout.page_gaps) {
        // A gap keeps at least one pixel: a height of 0.4 truncates to 0 and is raised to 1.
        const SDL_FRect band{column->x, canvas.pixel_y(gap.y), column->w,
                             static_cast<float>(std::max(1.0, std::trunc(gap.h)))};
        if (const std::optional<SDL_FRect> shown = overlap(*column, band))
            cover(canvas, *shown, desk);
    }
}

}  // namespace quorvel
