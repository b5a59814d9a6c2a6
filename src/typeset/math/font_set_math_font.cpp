/*
 * Finds and loads the font for formulas on first use, and keeps it in the font set.
 */
#include <iostream>
#include <memory>
#include <utility>

#include "typeset/fonts/font_set.h"
#include "typeset/math/math_font.h"

namespace quorvel {
namespace {

std::unique_ptr<MathFont> open_math_font(SDL_Renderer* renderer)
{
    const std::string path = find_math_font_path();
    if (path.empty()) {
        std::cerr << "math font: none found (math shows its TeX source)\n";
        return nullptr;
    }
    auto font = std::make_unique<MathFont>();
    if (!font->load(path, renderer)) {
        std::cerr << "math font: cannot load " << path << '\n';
        return nullptr;
    }
    // A font without a MATH table is still returned; the log merely notes it.
    std::cerr << "math font: " << path << (font->has_math() ? "" : " (no MATH table)") << '\n';
    return font;
}

}  // namespace

MathFont* FontSet::math_font()
{
    // Marked as tried before the attempt, so that a failure is neither repeated nor logged again.
    if (!std::exchange(math_tried_, true))
        math_ = open_math_font(renderer_);
    return math_.get();
}

}  // namespace quorvel
