#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <SDL3/SDL_rect.h>

#include "typeset/math/math_face.h"
#include "typeset/math/math_node.h"

struct SDL_Renderer;

// Lengths are in em of the formula's font size, x rightwards from its left edge, y up from its baseline.

namespace quorvel {

class MathFont;
struct Rgba;

/// A glyph or a rule at its place in a formula.
struct MathItem {
    enum class Kind : std::uint8_t { Glyph, Rule };

    Kind kind = Kind::Glyph;
    GlyphId glyph = 0;
    float x = 0;
    float y = 0;       ///< A glyph's baseline, a rule's bottom edge.
    float size = 1;    ///< The scale of a glyph.
    float width = 0;   ///< Of a rule.
    float height = 0;  ///< Of a rule.
};

/// A formula that has been set.
struct MathBox {
    float width = 0;
    float height = 0;  ///< Above the baseline.
    float depth = 0;   ///< Below the baseline.
    std::vector<MathItem> items;
    bool ok = false;  ///< True of every box from `layout_math`.
};

/// Sets a formula by TeX's rules, in display style or in text style.
MathBox layout_math(const MathNode& root, const MathFace& face, bool display);

/// Draws a formula with its left edge at `x` and its baseline at `y`, at `scale` pixels to the em. Given the
/// area of the target that can change, the glyphs and rules that lie wholly outside it are passed over, which
/// leaves the same pixels as drawing them.
void draw_math(SDL_Renderer* renderer, MathFont& font, const MathBox& box, float x, float y, float scale,
               const Rgba& color, const std::optional<SDL_FRect>& shown = std::nullopt);

}  // namespace quorvel
