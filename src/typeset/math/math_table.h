#pragma once

#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

#include "typeset/math/math_face.h"

namespace quorvel {

/// What an OpenType MATH table says, with its lengths in em.
struct MathTable {
    /// The ways in which one glyph grows along one axis.
    struct Construction {
        std::vector<GlyphVariant> variants;
        std::vector<MathPart> parts;
    };

    MathConstants constants;
    std::unordered_map<GlyphId, float> italics;
    std::unordered_map<GlyphId, float> top_accents;
    std::unordered_map<GlyphId, Construction> vertical;
    std::unordered_map<GlyphId, Construction> horizontal;
};

/// Reads the bytes of a MATH table. Whatever lies beyond the end of a damaged one reads as 0.
MathTable parse_math_table(std::span<const std::uint8_t> bytes, float units_per_em);

}  // namespace quorvel
