#include "layout/drawing/canvas.h"

#include "layout/drawing/translucent_tiles.h"
#include "typeset/fonts/font.h"

namespace quorvel {

std::optional<SDL_Rect> clip_rect(SDL_Renderer* sdl)
{
    SDL_Rect clip{};
    return SDL_RenderClipEnabled(sdl) && SDL_GetRenderClipRect(sdl, &clip) ? std::optional(clip)
                                                                           : std::nullopt;
}

Canvas::Canvas(SDL_Renderer* sdl, double scroll, double x_offset, TranslucentTiles* tiles)
    : sdl_(sdl), scroll_(scroll), x_offset_(x_offset), tiles_(tiles)
{
    if (const std::optional<SDL_Rect> clip = clip_rect(sdl))
        SDL_RectToFRect(&*clip, &clip_.emplace());
}

Band Canvas::visible_band(double overhang) const
{
    if (!clip_)
        return {};
    const double top = scroll_ + clip_->y;
    return {top - overhang, top + clip_->h + overhang};
}

void Canvas::fill(const SDL_FRect& rect, Rgba color) const
{
    if (tiles_ && color.visible() && color.a != Rgba::kOpaque && shows(rect) &&
        tiles_->cover(rect, target(), color))
        return;
    paint(SDL_RenderFillRect, rect, color);
}

SDL_FRect Canvas::target() const
{
    if (clip_)
        return *clip_;
    int width = 0;
    int height = 0;
    SDL_GetCurrentRenderOutputSize(sdl_, &width, &height);
    return {0, 0, static_cast<float>(width), static_cast<float>(height)};
}

void Canvas::outline(const SDL_FRect& rect, Rgba color) const
{
    paint(SDL_RenderRect, rect, color);
}

void Canvas::paint(DrawRect draw, const SDL_FRect& rect, Rgba color) const
{
    if (!color.visible() || !shows(rect))
        return;
    SDL_SetRenderDrawBlendMode(sdl_, color.a == Rgba::kOpaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(sdl_, color.r, color.g, color.b, color.a);
    draw(sdl_, &rect);
    SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_NONE);
}

float Canvas::character(const Font& font, char32_t code_point, SDL_FPoint pen, Rgba color) const
{
    int left = 0;
    const Glyph& raster = font.raster(code_point, pen.x, color, &left);
    const SDL_FRect place{static_cast<float>(left), std::floor(pen.y) - static_cast<float>(raster.top),
                          static_cast<float>(raster.texture_w), static_cast<float>(raster.h)};
    if (raster.texture && shows(place)) {
        if (!raster.tinted) {
            const Rgba tint = raster.color ? Rgba{255, 255, 255} : color;
            SDL_SetTextureColorMod(raster.texture, tint.r, tint.g, tint.b);
            SDL_SetTextureAlphaMod(raster.texture, color.a);
        }
        const SDL_FRect source{static_cast<float>(raster.texture_x), static_cast<float>(raster.texture_y),
                               place.w, place.h};
        SDL_RenderTexture(sdl_, raster.texture, &source, &place);
    }
    return raster.advance_px();
}

}  // namespace quorvel
