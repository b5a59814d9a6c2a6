#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include <SDL3/SDL_rect.h>

#include "foundation/rgba.h"
#include "typeset/fonts/glyph_atlas.h"

namespace quorvel {

struct MathBox;

/// A glyph's picture or a rule of a formula drawn, in whole pixels from the formula's origin.
struct PlacedMathItem {
    AtlasPlace pixels;  ///< No texture for a rule.
    SDL_FRect area{};
};

/// Where each short formula drawn put its glyphs' pictures and its rules, at one size and in one colour, so
/// that a formula drawn again unchanged is drawn from them without setting each glyph again: they are the
/// font's own pictures, so they last as long as those do, and are let go with them. Told by the box, which
/// is held, so that no other box takes its address while they stand. For one thread only.
class FormulaGlyphs {
public:
    /// What `box` at `scale` pixels to the em in `color` put, where it was kept.
    const std::vector<PlacedMathItem>* find(const MathBox& box, float scale, Rgba color) const;

    /// Keeps what a formula put; what was kept before is let go once there is too much of it.
    const std::vector<PlacedMathItem>& keep(std::shared_ptr<const MathBox> box, float scale, Rgba color,
                                            std::vector<PlacedMathItem> items);

    /// Lets all go, as the pictures it names go; counted, so that what was gathered before is known stale.
    void clear();
    std::uint64_t clears() const { return clears_; }

private:
    struct Key {
        const MathBox* box = nullptr;
        std::uint32_t scale = 0;  ///< The bits of the float.
        std::uint32_t tint = 0;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& key) const;
    };
    struct Kept {
        std::shared_ptr<const MathBox> box;
        std::vector<PlacedMathItem> items;
    };
    static Key key_of(const MathBox& box, float scale, Rgba color);

    std::unordered_map<Key, Kept, KeyHash> kept_;
    std::size_t items_ = 0;
    std::uint64_t clears_ = 0;
};

}  // namespace quorvel
