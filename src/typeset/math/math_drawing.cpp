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

/// Maps a formula's coordinates to whole pixels from its origin's, so that a formula's glyphs stand alike
/// wherever it stands.
struct Placement {
    float left;
    float baseline;
    float scale;

    float x(float em) const { return left + std::round(em * scale); }
    float y(float em) const { return baseline - std::round(em * scale); }
};

/// Whether a rectangle meets or touches the area drawn into; a part that does not would change no pixel.
bool meets(const SDL_FRect& rect, const std::optional<SDL_FRect>& shown)
{
    return !shown || (rect.x <= shown->x + shown->w && rect.x + rect.w >= shown->x &&
                      rect.y <= shown->y + shown->h && rect.y + rect.h >= shown->y);
}

void draw_rule(MathPainter& painter, const MathItem& rule, Placement place, Rgba color,
               const std::optional<SDL_FRect>& shown)
{
    const float left = place.x(rule.x);
    const float top = place.y(rule.y + rule.height);
    const SDL_FRect area{left, top, std::max(1.0f, place.x(rule.x + rule.width) - left),
                         std::max(1.0f, place.y(rule.y) - top)};
    if (meets(area, shown))
        painter.rule(area, color);
}

void draw_glyph(MathPainter& painter, MathFont& font, const MathItem& glyph, Placement place, Rgba color,
                const std::optional<SDL_FRect>& shown)
{
    const int pixel_size = std::max(1, saturate<int>(std::round(place.scale * glyph.size)));
    const MathRaster& raster = font.raster(glyph.glyph, pixel_size, color);
    if (!raster.pixels.texture)
        return;
    const SDL_FRect area{place.x(glyph.x) + static_cast<float>(raster.left),
                         place.y(glyph.y) - static_cast<float>(raster.top), static_cast<float>(raster.width),
                         static_cast<float>(raster.height)};
    if (meets(area, shown))
        painter.glyph(raster.pixels, area);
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

/// Draws the items from `first` to before `end`.
void draw_items(MathPainter& painter, MathFont& font, const MathItems& items, std::size_t first,
                std::size_t end, Placement place, Rgba color, const std::optional<SDL_FRect>& shown)
{
    for (std::size_t at = first; at < end; ++at) {
        const MathItem item = items[at];
        if (item.kind == MathItem::Kind::Rule)
            draw_rule(painter, item, place, color, shown);
        else
            draw_glyph(painter, font, item, place, color, shown);
    }
}

/// Grows a run to cover another.
void cover(MathItemRun& run, const MathItemRun& other)
{
    run.left = std::min(run.left, other.left);
    run.right = std::max(run.right, other.right);
    run.bottom = std::min(run.bottom, other.bottom);
    run.top = std::max(run.top, other.top);
    run.reach = std::max(run.reach, other.reach);
}

/// Consecutive parts in runs of `per_run`, each covering its parts; none where there are no more parts than
/// that.
template <typename Parts, typename Extent>
std::vector<MathItemRun> runs_of(const Parts& parts, std::size_t per_run, Extent&& extent)
{
    std::vector<MathItemRun> runs;
    if (parts.size() <= per_run)
        return runs;
    runs.reserve((parts.size() + per_run - 1) / per_run);
    for (std::size_t first = 0; first < parts.size(); first += per_run) {
        const std::size_t end = std::min(parts.size(), first + per_run);
        MathItemRun run = extent(parts[first]);
        for (std::size_t at = first + 1; at < end; ++at)
            cover(run, extent(parts[at]));
        run.end = static_cast<std::uint32_t>(end);
        runs.push_back(run);
    }
    return runs;
}

constexpr std::size_t kPerRun = 64;

/// Gathers what a formula's glyphs and rules put, where they put it.
class GatheringPainter final : public MathPainter {
public:
    void glyph(const AtlasPlace& pixels, const SDL_FRect& area) override { items.push_back({pixels, area}); }
    void rule(const SDL_FRect& area, Rgba) override { items.push_back({{}, area}); }

    std::vector<PlacedMathItem> items;
};

/// Draws what a formula put, its origin at (`x`, `y`), passing over what lies out of `shown`.
void draw_placed(MathPainter& painter, std::span<const PlacedMathItem> items, float x, float y, Rgba color,
                 const std::optional<SDL_FRect>& shown)
{
    for (const PlacedMathItem& item : items) {
        const SDL_FRect area{x + item.area.x, y + item.area.y, item.area.w, item.area.h};
        if (!meets(area, shown))
            continue;
        if (item.pixels.texture)
            painter.glyph(item.pixels, area);
        else
            painter.rule(area, color);
    }
}

}  // namespace

std::vector<MathItemRun> math_item_runs(const std::vector<MathItem>& items, const MathFace& face)
{
    return runs_of(items, kPerRun, [&](const MathItem& item) { return item_extent(item, face); });
}

std::vector<MathItemRun> math_item_runs(const MathItems& items, const MathFace& face)
{
    return runs_of(items, kPerRun, [&](const MathItem& item) { return item_extent(item, face); });
}

std::vector<MathItemRun> math_run_groups(const std::vector<MathItemRun>& runs)
{
    return runs_of(runs, kPerRun, [](const MathItemRun& run) { return run; });
}

void RendererMathPainter::glyph(const AtlasPlace& pixels, const SDL_FRect& area)
{
    const SDL_FRect source{static_cast<float>(pixels.x), static_cast<float>(pixels.y), area.w, area.h};
    SDL_RenderTexture(renderer_, pixels.texture, &source, &area);
}

void RendererMathPainter::rule(const SDL_FRect& area, Rgba color)
{
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer_, color.r, color.g, color.b, color.a);
    SDL_RenderFillRect(renderer_, &area);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
}

void draw_math(MathPainter& painter, MathFont& font, const MathBox& box, float x, float y, float scale,
               const Rgba& color, const std::optional<SDL_FRect>& shown)
{
    const Placement place{.left = x, .baseline = y, .scale = scale};
    const MathItems& items = box.items;
    const std::span<const MathItemRun> runs = box.runs;
    if (!shown || runs.empty() || runs.back().end != items.size()) {
        draw_items(painter, font, items, 0, items.size(), place, color, shown);
        return;
    }
    // The runs from `first_run` to before `end_run`, each passed over where it lies out of sight.
    const auto draw_runs = [&](std::size_t first_run, std::size_t end_run) {
        std::size_t first = first_run == 0 ? 0 : runs[first_run - 1].end;
        for (const MathItemRun& run : runs.subspan(first_run, end_run - first_run)) {
            if (meets(run_area(run, place), shown))
                draw_items(painter, font, items, first, run.end, place, color, shown);
            first = run.end;
        }
    };
    if (box.run_groups.empty() || box.run_groups.back().end != runs.size()) {
        draw_runs(0, runs.size());
        return;
    }
    // A group covers its runs with room for the reach of each, so one out of sight holds none in sight.
    std::size_t first_run = 0;
    for (const MathItemRun& group : box.run_groups) {
        if (meets(run_area(group, place), shown))
            draw_runs(first_run, group.end);
        first_run = group.end;
    }
}

void draw_formula(MathPainter& painter, MathFont& font, const std::shared_ptr<const MathBox>& box, float x,
                  float y, float scale, const Rgba& color, const std::optional<SDL_FRect>& shown)
{
    // A formula of many items is drawn by the runs in sight.
    if (!box->runs.empty()) {
        draw_math(painter, font, *box, x, y, scale, color, shown);
        return;
    }
    FormulaGlyphs& kept = font.formula_glyphs();
    const std::vector<PlacedMathItem>* items = kept.find(*box, scale, color);
    if (!items) {
        GatheringPainter gathered;
        const std::uint64_t clears = kept.clears();
        draw_items(gathered, font, box->items, 0, box->items.size(), Placement{0, 0, scale}, color,
                   std::nullopt);
        // The font let its pictures go to make room for those of this formula: they are set again.
        if (kept.clears() != clears) {
            draw_math(painter, font, *box, x, y, scale, color, shown);
            return;
        }
        items = &kept.keep(box, scale, color, std::move(gathered.items));
    }
    draw_placed(painter, *items, x, y, color, shown);
}

}  // namespace quorvel
