#include <algorithm>
#include <cmath>
#include <optional>
#include <span>
#include <vector>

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

/// What one item covers, in em from the formula's origin, as a run of it alone.
MathItemRun item_extent(const MathItem& item, const MathFace& face)
{
    if (item.kind == MathItem::Kind::Rule)
        return {.left = item.x, .right = item.x + item.width, .bottom = item.y, .top = item.y + item.height};
    const MathGlyph ink = face.metrics(item.glyph);
    const float right = ink.bearing_x + ink.ink_width;
    return {.left = item.x + item.size * std::min(ink.bearing_x, right),
            .right = item.x + item.size * std::max(ink.bearing_x, right),
            .bottom = item.y - item.size * std::max(ink.depth, -ink.ascent),
            .top = item.y + item.size * std::max(ink.ascent, -ink.depth),
            .reach = std::max(
                {std::abs(ink.bearing_x), std::abs(right), std::abs(ink.ascent), std::abs(ink.depth)})};
}

/// The pixels that a run's items may paint: their outlines placed as a drawing places them, with room for
/// the rounding of pens and sizes to whole pixels, the pixel that a rule or a glyph's edge may spill into,
/// and the light hinting that moves a glyph up or down by a pixel.
SDL_FRect run_area(const MathItemRun& run, Placement place)
{
    constexpr float kSpill = 3;
    const float margin = kSpill + run.reach / 2;
    const float left = place.left + run.left * place.scale - margin;
    const float top = place.baseline - run.top * place.scale - margin;
    return {left, top, (run.right - run.left) * place.scale + 2 * margin,
            (run.top - run.bottom) * place.scale + 2 * margin};
}

void draw_items(SDL_Renderer* renderer, MathFont& font, std::span<const MathItem> items, Placement place,
                Rgba color, const std::optional<SDL_FRect>& shown)
{
    for (const MathItem& item : items) {
        if (item.kind == MathItem::Kind::Rule)
            draw_rule(renderer, item, place, color, shown);
        else
            draw_glyph(renderer, font, item, place, color, shown);
    }
}

}  // namespace

std::vector<MathItemRun> math_item_runs(const std::vector<MathItem>& items, const MathFace& face)
{
    constexpr std::size_t kItemsPerRun = 64;
    std::vector<MathItemRun> runs;
    if (items.size() <= kItemsPerRun)
        return runs;
    runs.reserve((items.size() + kItemsPerRun - 1) / kItemsPerRun);
    for (std::size_t first = 0; first < items.size(); first += kItemsPerRun) {
        const std::size_t end = std::min(items.size(), first + kItemsPerRun);
        MathItemRun run = item_extent(items[first], face);
        for (std::size_t at = first + 1; at < end; ++at) {
            const MathItemRun one = item_extent(items[at], face);
            run.left = std::min(run.left, one.left);
            run.right = std::max(run.right, one.right);
            run.bottom = std::min(run.bottom, one.bottom);
            run.top = std::max(run.top, one.top);
            run.reach = std::max(run.reach, one.reach);
        }
        run.end = static_cast<std::uint32_t>(end);
        runs.push_back(run);
    }
    return runs;
}

void draw_math(SDL_Renderer* renderer, MathFont& font, const MathBox& box, float x, float y, float scale,
               const Rgba& color, const std::optional<SDL_FRect>& shown)
{
    const Placement place{.left = x, .baseline = y, .scale = scale};
    const std::span<const MathItem> items = box.items;
    if (!shown || box.runs.empty() || box.runs.back().end != items.size()) {
        draw_items(renderer, font, items, place, color, shown);
        return;
    }
    std::size_t first = 0;
    for (const MathItemRun& run : box.runs) {
        if (meets(run_area(run, place), shown))
            draw_items(renderer, font, items.subspan(first, run.end - first), place, color, shown);
        first = run.end;
    }
}

}  // namespace quorvel
