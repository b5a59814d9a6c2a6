/*
 * Caches placed formula items under the box's address, the scale and the colour. Pointers and
 * references handed out by find and keep last until the entry is replaced or the cache emptied,
 * which any later keep may do.
 */
#include "typeset/math/formula_glyphs.h"

#include <bit>
#include <utility>

namespace quorvel {
namespace {

/// Many screens of short formulas, in well under a mebibyte.
constexpr std::size_t kMostFormulas = 8192;
constexpr std::size_t kMostItems = 8 * kMostFormulas;

}  // namespace

std::size_t FormulaGlyphs::KeyHash::operator()(const Key& key) const
{
    const auto address = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(key.box));
    // The final multiplication carries low bits upwards only, so the shift first folds high bits
    // down.
    std::uint64_t mixed = address ^ (std::uint64_t{key.scale} << 32 | key.tint) * 0x9E3779B97F4A7C15ULL;
    mixed ^= mixed >> 29;
    return static_cast<std::size_t>(mixed * 0xBF58476D1CE4E5B9ULL);
}

FormulaGlyphs::Key FormulaGlyphs::key_of(const MathBox& box, float scale, Rgba color)
{
    // Scales are compared by their bits, so only an identical float finds the entry.
    return {.box = &box, .scale = std::bit_cast<std::uint32_t>(scale), .tint = color.rgb() << 8 | color.a};
}

const std::vector<PlacedMathItem>* FormulaGlyphs::find(const MathBox& box, float scale, Rgba color) const
{
    const auto found = kept_.find(key_of(box, scale, color));
    return found == kept_.end() ? nullptr : &found->second.items;
}

const std::vector<PlacedMathItem>& FormulaGlyphs::keep(std::shared_ptr<const MathBox> box, float scale,
                                                       Rgba color, std::vector<PlacedMathItem> items)
{
    // Drops everything at once rather than the oldest, and leaves clears_ unchanged.
    if (kept_.size() >= kMostFormulas || items_ + items.size() > kMostItems) {
        kept_.clear();
        items_ = 0;
    }
    items_ += items.size();
    // Made while box still holds the formula; the next line moves it away.
    const Key key = key_of(*box, scale, color);
    return kept_.insert_or_assign(key, Kept{std::move(box), std::move(items)}).first->second.items;
}

void FormulaGlyphs::clear()
{
    kept_.clear();
    items_ = 0;
    ++clears_;
}

}  // namespace quorvel
