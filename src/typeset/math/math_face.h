#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// What the math layout asks of a font. Every length is in em.

namespace quorvel {

/// The number of a glyph in its font; 0 is none.
using GlyphId = std::uint32_t;

enum class StretchAxis { Horizontal, Vertical };

struct MathGlyph {
    float advance = 0;
    float ascent = 0;  ///< Of the ink, above the baseline.
    float depth = 0;   ///< Of the ink, below the baseline.
    float bearing_x = 0;
    float ink_width = 0;
    float italic = 0;                 ///< The italic correction.
    std::optional<float> top_accent;  ///< Where along the glyph an accent attaches.
};

/// One of the ready-made sizes of a glyph.
struct GlyphVariant {
    GlyphId glyph = 0;
    float size = 0;  ///< Along the axis of stretching.
};

/// One of the pieces from which a glyph of any size is assembled.
struct MathPart {
    GlyphId glyph = 0;
    float start_connector = 0;
    float end_connector = 0;
    float full_advance = 0;
    bool extender = false;  ///< It may be repeated.
};

/// The constants of the OpenType MATH table, with the values used for a font that has none.
/// Percentages are fractions.
struct MathConstants {
    float script_percent_scale_down = 0.7f;
    float script_script_percent_scale_down = 0.5f;
    float display_operator_min_height = 1.3f;
    float axis_height = 0.25f;
    float accent_base_height = 0.45f;

    float subscript_shift_down = 0.15f;
    float subscript_top_max = 0.4f;
    float subscript_baseline_drop_min = 0.05f;
    float superscript_shift_up = 0.4f;
    float superscript_shift_up_cramped = 0.3f;
    float superscript_bottom_min = 0.12f;
    float superscript_baseline_drop_max = 0.2f;
    float sub_superscript_gap_min = 0.15f;
    float superscript_bottom_max_with_subscript = 0.4f;
    float space_after_script = 0.05f;

    float upper_limit_gap_min = 0.12f;
    float upper_limit_baseline_rise_min = 0.2f;
    float lower_limit_gap_min = 0.15f;
    float lower_limit_baseline_drop_min = 0.6f;

    float stack_top_shift_up = 0.4f;
    float stack_top_display_style_shift_up = 0.6f;
    float stack_bottom_shift_down = 0.35f;
    float stack_bottom_display_style_shift_down = 0.7f;
    float stack_gap_min = 0.12f;
    float stack_display_style_gap_min = 0.35f;

    float fraction_numerator_shift_up = 0.4f;
    float fraction_numerator_display_style_shift_up = 0.68f;
    float fraction_denominator_shift_down = 0.35f;
    float fraction_denominator_display_style_shift_down = 0.7f;
    float fraction_numerator_gap_min = 0.05f;
    float fraction_num_display_style_gap_min = 0.12f;
    float fraction_rule_thickness = 0.05f;
    float fraction_denominator_gap_min = 0.05f;
    float fraction_denom_display_style_gap_min = 0.12f;

    float overbar_vertical_gap = 0.15f;
    float overbar_rule_thickness = 0.05f;
    float overbar_extra_ascender = 0.05f;
    float underbar_vertical_gap = 0.15f;
    float underbar_rule_thickness = 0.05f;
    float underbar_extra_descender = 0.05f;

    float radical_vertical_gap = 0.06f;
    float radical_display_style_vertical_gap = 0.12f;
    float radical_rule_thickness = 0.05f;
    float radical_extra_ascender = 0.05f;
    float radical_kern_before_degree = 0.28f;
    float radical_kern_after_degree = -0.55f;
    float radical_degree_bottom_raise_percent = 0.6f;

    float min_connector_overlap = 0.02f;
};

class MathFace {
public:
    virtual ~MathFace() = default;

    /// The glyph of a code point, or 0.
    virtual GlyphId glyph(char32_t cp) const = 0;

    virtual MathGlyph metrics(GlyphId glyph) const = 0;

    virtual const MathConstants& constants() const = 0;

    /// The glyph itself, then its larger forms.
    virtual std::vector<GlyphVariant> variants(GlyphId glyph, StretchAxis axis) const = 0;

    /// The pieces of the glyph from bottom to top or from left to right; empty when it has none.
    virtual std::span<const MathPart> assembly(GlyphId glyph, StretchAxis axis) const = 0;
};

}  // namespace quorvel
