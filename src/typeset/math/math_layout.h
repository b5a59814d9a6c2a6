#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <SDL3/SDL_rect.h>

#include "foundation/rgba.h"
#include "typeset/fonts/glyph_atlas.h"
#include "typeset/math/math_face.h"
#include "typeset/math/math_items.h"
#include "typeset/math/math_node.h"

struct SDL_Renderer;

// Lengths are in em of the formula's font size, x rightwards from its left edge, y up from its baseline.

namespace quorvel {

class MathFont;
struct Rgba;

/// What a run of consecutive items of a long formula covers, so that a drawing passes over a run out of sight
/// without looking at its items: the ink of each glyph by the face's outlines, each rule whole.
struct MathItemRun {
    std::uint32_t end = 0;  ///< One past the run's last item.
    float left = 0;
    float right = 0;
    float bottom = 0;
    float top = 0;
    /// The farthest that the outline of a glyph of the run lies from its pen, unscaled: a glyph drawn at a
    /// whole number of pixels to the em may reach beyond its outline scaled by up to half of that.
    float reach = 0;
};

/// A formula that has been set.
struct MathBox {
    float width = 0;
    float height = 0;  ///< Above the baseline.
    float depth = 0;   ///< Below the baseline.
    MathItems items;
    bool ok = false;  ///< True of every box from `layout_math`.
    /// Of a formula of many items, those in order, in runs of a few dozen; none for a short one.
    std::vector<MathItemRun> runs{};
    /// Of a formula of very many items, its runs in order, in groups of a few dozen, each group's `end` one
    /// past its last run; none for a shorter one.
    std::vector<MathItemRun> run_groups{};
};

/// Sets a formula by TeX's rules, in display style or in text style. A long one may be given up through
/// `check`.
MathBox layout_math(const MathNode& root, const MathFace& face, bool display,
                    const MathWorkCheck& check = {});
/// The same of a tree that is not needed after, which it lets go before its items are kept snug, so that
/// the tree of a long formula never stands beside them.
MathBox layout_math(MathNode&& root, const MathFace& face, bool display, const MathWorkCheck& check = {});

/// A formula read from its source and set.
struct ReadFormula {
    std::optional<MathBox> box;  ///< None where nothing could be read, or a bound held.
    std::string notice;          ///< Where a bound on the size of formulas held, what its place says instead.
};

/// Reads a formula's source and sets it, as `parse_math` and `layout_math` do one after the other. A long
/// source whose top row can be read a row at a time is set as it is read, so that its tree never stands
/// whole: each node of that row goes once the next that its spacing depends on has been read.
ReadFormula read_and_set_math(std::string_view source, const MathFace& face, bool display,
                              const MathWorkCheck& check = {});

/// The runs of a formula's items as `face` shapes their glyphs; none for a formula of few items.
std::vector<MathItemRun> math_item_runs(const std::vector<MathItem>& items, const MathFace& face);
std::vector<MathItemRun> math_item_runs(const MathItems& items, const MathFace& face);

/// The runs of a formula in groups, each covering what its runs do; none for a formula of few runs.
std::vector<MathItemRun> math_run_groups(const std::vector<MathItemRun>& runs);

/// Where a formula's glyphs and rules are drawn, in whole pixels of the target.
class MathPainter {
public:
    /// A glyph's picture, already in its colour, drawn as it is.
    virtual void glyph(const AtlasPlace& pixels, const SDL_FRect& area) = 0;
    /// A rule, blended in its colour.
    virtual void rule(const SDL_FRect& area, Rgba color) = 0;

protected:
    ~MathPainter() = default;
};

/// Queues each glyph and rule on the renderer.
class RendererMathPainter final : public MathPainter {
public:
    explicit RendererMathPainter(SDL_Renderer* renderer) : renderer_(renderer) {}
    void glyph(const AtlasPlace& pixels, const SDL_FRect& area) override;
    void rule(const SDL_FRect& area, Rgba color) override;

private:
    SDL_Renderer* renderer_;
};

/// Draws a formula with its left edge at `x` and its baseline at `y`, at `scale` pixels to the em. Given the
/// area of the target that can change, the glyphs and rules that lie wholly outside it are passed over, which
/// leaves the same pixels as drawing them; the box must then have been set in `font`.
void draw_math(MathPainter& painter, MathFont& font, const MathBox& box, float x, float y, float scale,
               const Rgba& color, const std::optional<SDL_FRect>& shown = std::nullopt);

/// The same, from where its glyphs' pictures and its rules went when it was last drawn at this size and in
/// this colour, which the font keeps for a short formula while its box and those pictures stand: a formula
/// drawn again unchanged puts what it put, without setting each glyph again. `x` and `y` are whole pixels.
void draw_formula(MathPainter& painter, MathFont& font, const std::shared_ptr<const MathBox>& box, float x,
                  float y, float scale, const Rgba& color,
                  const std::optional<SDL_FRect>& shown = std::nullopt);

/// The same, queued on the renderer.
inline void draw_math(SDL_Renderer* renderer, MathFont& font, const MathBox& box, float x, float y,
                      float scale, const Rgba& color, const std::optional<SDL_FRect>& shown = std::nullopt)
{
    RendererMathPainter painter(renderer);
    draw_math(painter, font, box, x, y, scale, color, shown);
}

}  // namespace quorvel
