#include <algorithm>
#include <cmath>
#include <optional>

#include <SDL3/SDL_render.h>

#include "foundation/numbers.h"
#include "foundation/rgba.h"
#include "typeset/math/math_font.h"
#include "typeset/math/math_layout.h"

namespace quorvel {
namespace {

/// Maps a formula's coordinates to whole pixels.
struct Placement {
    float left;
    float baseline;
    float scale;

    float x(float em) const { return std::round(left + em * scale); }
    float y(float em) const { return std::round(baseline - em * scale); }
};

/// Whether a rectangle meets or touches the area drawn into; a part that does not would change no pixel.
bool meets(const SDL_FRect& rect, const std::optional<SDL_FRect>& shown)
{
    return !shown || (rect.x <= shown->x + shown->w && rect.x + rect.w >= shown->x &&
                      rect.y <= shown->y + shown->h && rect.y + rect.h >= shown->y);
}

void draw_rule(SDL_Renderer* renderer, const MathItem& rule, Placement place, Rgba color,
               const std::optional<SDL_FRect>& shown)
{
    const float left = place.x(rule.x);
    const float top = place.y(rule.y + rule.height);
    const SDL_FRect area{left, top, std::max(1.0f, place.x(rule.x + rule.width) - left),
                         std::max(1.0f, place.y(rule.y) - top)};
    if (!meets(area, shown))
        return;
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer, color.r, color.g, color.b, color.a);
    SDL_RenderFillRect(renderer, &area);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
}

void draw_glyph(SDL_Renderer* renderer, MathFont& font, const MathItem& glyph, Placement place, Rgba color,
                const std::optional<SDL_FRect>& shown)
{
    const int pixel_size = std::max(1, saturate<int>(std::round(place.scale * glyph.size)));
    const MathRaster& raster = font.raster(glyph.glyph, pixel_size);
    if (!raster.texture)
        return;
    const SDL_FRect area{place.x(glyph.x) + static_cast<float>(raster.left),
                         place.y(glyph.y) - static_cast<float>(raster.top), static_cast<float>(raster.width),
                         static_cast<float>(raster.height)};
    if (!meets(area, shown))
        return;
    SDL_SetTextureColorMod(raster.texture.get(), color.r, color.g, color.b);
    SDL_SetTextureAlphaMod(raster.texture.get(), color.a);
    SDL_RenderTexture(renderer, raster.texture.get(), nullptr, &area);
}

}  // namespace

void draw_math(SDL_Renderer* renderer, MathFont& font, const MathBox& box, float x, float y, float scale,
               const Rgba& color, const std::optional<SDL_FRect>& shown)
{
    const Placement place{.left = x, .baseline = y, .scale = scale};
    for (const MathItem& item : box.items) {
        if (item.kind == MathItem::Kind::Rule)
            draw_rule(renderer, item, place, color, shown);
        else
            draw_glyph(renderer, font, item, place, color, shown);
    }
}

}  // namespace quorvel
