#include <cmath>
#include <optional>
#include <span>

#include "document/kinds.h"
#include "layout/drawing/glyph_places.h"
#include "layout/drawing/scene.h"
#include "layout/glyph_geometry.h"
#include "layout/glyph_index.h"
#include "typeset/fonts/font_set.h"
#include "typeset/math/math_layout.h"

namespace quorvel {
namespace {

constexpr char32_t kObjectReplacementCharacter = 0xFFFC;

/// A patch of inline code reaches this far beyond its glyphs, and bridges a gap of that width.
constexpr float kCodePadding = 2;

/// How far a glyph's raster for a place between pixels may stand from its plain one.
constexpr float kRasterSlack = 2;

/// The ink of a formula may reach this far out of its box.
constexpr float kFormulaOverhang = 2;

float width_in_font(const Font& font, char32_t code_point)
{
    const Glyph& cached = font.glyph(code_point);
    return cached.advance > 0 ? cached.advance_px() : static_cast<float>(cached.w + 1);
}

/// The background of a stretch of inline code within one line.
struct CodePatch {
    float left = 0;
    float right = 0;
    double top = 0;  ///< In the document.
    Rgba color;

    bool joins(const CodePatch& next) const
    {
        return next.color == color && std::abs(next.top - top) < kHalfPixel &&
               next.left <= right + kCodePadding;
    }
};

std::optional<CodePatch> patch_behind(const Scene& scene, const PositionedGlyph& glyph)
{
    if (glyph.line_end || glyph.kind != InlineKind::Code)
        return std::nullopt;
    const Font& font = scene.fonts.pick(glyph.role);
    return CodePatch{glyph.x, glyph.x + width_in_font(font, glyph.code_point),
                     glyph.y - static_cast<float>(font.ascender()),
                     scene.style_of(glyph.node).of(InlineKind::Code).background};
}

void draw_patch(const Scene& scene, const CodePatch& patch)
{
    const auto line_height = static_cast<float>(scene.fonts.pick(FontRole::mono).height());
    scene.canvas.fill({scene.canvas.pixel_x(patch.left) - kCodePadding,
                       scene.canvas.pixel_y(patch.top) - kCodePadding,
                       std::trunc(patch.right - patch.left) + 2 * kCodePadding, line_height + kCodePadding},
                      patch.color);
}

/// Whether a glyph only keeps the place of a line's end, a picture or a formula.
bool is_stand_in(const PositionedGlyph& glyph)
{
    return glyph.line_end || glyph.kind == InlineKind::Image ||
           (glyph.kind == InlineKind::Math && glyph.code_point == kObjectReplacementCharacter);
}

/// A link of the usual colour takes the style's visited colour; any other fades towards the page.
Rgba visited_color(Rgba own, const DocStyle& style)
{
    if (style.visited_link.color && style.of(InlineKind::Link).color.value_or(own) == own)
        return *style.visited_link.color;
    const auto faded = [](int ink, int paper) {
        return static_cast<std::uint8_t>((3 * ink + 2 * paper) / 5);
    };
    const Rgba page = style.background;
    return {faded(own.r, page.r), faded(own.g, page.g), faded(own.b, page.b), own.a};
}

/// The length in pixels of a line under or through a glyph; nothing for a space that ends its run.
std::optional<float> decoration_length(const Scene& scene, std::uint32_t number, const Font& font)
{
    const PositionedGlyph& glyph = scene.layout.glyphs[number];
    const PositionedGlyph* next = next_on_line(scene.layout, number);
    if (next && next->x > glyph.x && next->kind == glyph.kind && next->marks == glyph.marks)
        return scene.canvas.pixel_x(next->x) - scene.canvas.pixel_x(glyph.x);
    if (glyph.code_point == U' ')
        return std::nullopt;
    return std::round(width_in_font(font, glyph.code_point));
}

void draw_decorations(const Scene& scene, std::uint32_t number, const DocStyle& style, Rgba color)
{
    const PositionedGlyph& glyph = scene.layout.glyphs[number];
    const bool underlined = style.of(glyph.kind).underline;
    const bool struck = ((glyph.marks | implied_mark(glyph.kind)) & kMarkStrike) != 0;
    if (!underlined && !struck)
        return;
    const Font& font = scene.fonts.pick(glyph.role);
    const std::optional<float> length = decoration_length(scene, number, font);
    if (!length)
        return;

    const auto draw_line = [&](double y) {
        scene.canvas.fill({scene.canvas.pixel_x(glyph.x), scene.canvas.pixel_y(y), *length, 1},
                          color.with_alpha(Rgba::kOpaque));
    };
    if (underlined)
        draw_line(glyph.y + kUnderlineDrop);
    if (struck)
        draw_line(glyph.y - kStrikeHeight * static_cast<float>(font.ascender()));
}

void draw_character(const Scene& scene, const PositionedGlyph& glyph, Rgba color)
{
    const Font& font = scene.fonts.pick(glyph.role);
    const Glyph& cached = font.glyph(glyph.code_point);
    if (!cached.inked())
        return;
    const SDL_FPoint pen{scene.canvas.exact_x(glyph.x) - static_cast<float>(cached.left),
                         scene.canvas.pixel_y(glyph.y)};
    // Most glyphs of the band lie outside the rows being painted. The glyph as it is drawn, shifted by a
    // fraction of a pixel and in its colour, has the same ink give or take a pixel, so those can be passed
    // over before it is looked up.
    const SDL_FRect reach{pen.x + static_cast<float>(cached.left) - kRasterSlack,
                          std::floor(pen.y) - static_cast<float>(cached.top) - kRasterSlack,
                          static_cast<float>(cached.texture_w) + 2 * kRasterSlack,
                          static_cast<float>(cached.h) + 2 * kRasterSlack};
    if (scene.canvas.shows(reach))
        scene.canvas.character(font, glyph.code_point, pen, color);
}

}  // namespace

void draw_code_backgrounds(const Scene& scene, std::span<const std::uint32_t> numbers)
{
    std::optional<CodePatch> open;
    for (std::uint32_t number : numbers) {
        const std::optional<CodePatch> patch = patch_behind(scene, scene.layout.glyphs[number]);
        if (open && patch && open->joins(*patch)) {
            open->right = patch->right;
            continue;
        }
        if (open)
            draw_patch(scene, *open);
        open = patch;
    }
    if (open)
        draw_patch(scene, *open);
}

void draw_glyphs(const Scene& scene, std::span<const std::uint32_t> numbers,
                 std::span<const std::uint8_t> visited)
{
    for (std::uint32_t number : numbers) {
        const PositionedGlyph& glyph = scene.layout.glyphs[number];
        if (is_stand_in(glyph))
            continue;
        const DocStyle& style = scene.style_of(glyph.node);
        const bool was_visited = glyph.kind == InlineKind::Link && number < visited.size() && visited[number];
        const Rgba color = was_visited ? visited_color(glyph.color, style) : glyph.color;
        draw_character(scene, glyph, color);
        draw_decorations(scene, number, style, color);
    }
}

namespace {

/// Draws a formula's glyphs as the canvas draws text's, straight into the window where it can.
class CanvasMathPainter final : public MathPainter {
public:
    explicit CanvasMathPainter(const Canvas& canvas) : canvas_(canvas) {}
    void glyph(const AtlasPlace& pixels, const SDL_FRect& area) override { canvas_.picture(pixels, area); }
    void rule(const SDL_FRect& area, Rgba color) override
    {
        RendererMathPainter(canvas_.sdl()).rule(area, color);
        canvas_.queued();
    }

private:
    const Canvas& canvas_;
};

}  // namespace

void draw_formulas(const Scene& scene)
{
    CanvasMathPainter painter(scene.canvas);
    // A whole pixel more than a formula's overhang, for the rounding of its baseline to the pixel.
    const ListStretch near =
        formulas_near_band(scene.layout, scene.canvas.visible_band(kFormulaOverhang + 1));
    for (const PositionedMath& formula : std::span(scene.layout.math).subspan(near.first, near.count)) {
        const MathBox& box = *formula.box;
        const float x = scene.canvas.pixel_x(formula.x);
        const float baseline = scene.canvas.pixel_y(formula.y);
        const auto size = static_cast<float>(formula.size);
        const SDL_FRect bounds{x, baseline - size * box.height - kFormulaOverhang,
                               size * box.width + kFormulaOverhang,
                               size * (box.height + box.depth) + 2 * kFormulaOverhang};
        if (MathFont* font = scene.canvas.shows(bounds) ? scene.fonts.math_font() : nullptr) {
            draw_formula(painter, *font, formula.box, x, baseline, size, formula.color,
                         scene.canvas.target());
        }
    }
}

}  // namespace quorvel
