/*
 * Sets the compound parts of a formula: fractions, delimiters, over- and underlines, roots,
 * accents and negations. Each method lays out its children first, measures their boxes, then
 * places them in a new box with y counted upwards from the baseline. Font constants are multiplied
 * by the style's scale before they meet measured lengths, which already include it. The children's
 * styles follow from the parent's, so a numerator or radicand may come out smaller or cramped.
 */
#include <algorithm>
#include <utility>

#include "typeset/code_point_range.h"
#include "typeset/math/math_setter.h"

namespace quorvel::math {
namespace {

// On each side, times the style's scale.
constexpr float kFractionMargin = 0.12f;

/// A delimiter covers this share of its body's height, and falls short of it by no more than that length.
constexpr float kDelimiterFactor = 0.901f;
constexpr float kDelimiterShortfall = 0.5f;

constexpr float kMarkGap = 0.1f;

constexpr CodePointRange kCombiningMarks[] = {{0x0300, 0x036F}, {0x20D0, 0x20FF}};

/// Combining marks, and the spacing characters that stand in for them in a font that lacks them.
constexpr std::pair<char32_t, char32_t> kSpacingForms[] = {
    {0x0300, 0x0060}, {0x0301, 0x00B4}, {0x0302, 0x02C6}, {0x0303, 0x02DC},
    {0x0304, 0x00AF}, {0x0306, 0x02D8}, {0x0307, 0x02D9}, {0x0308, 0x00A8},
    {0x030A, 0x02DA}, {0x030C, 0x02C7}, {0x20D7, 0x2192},
};

struct FractionParts {
    Box numerator;
    Box denominator;
};

/// How far the numerator's baseline is raised and the denominator's lowered.
struct FractionShifts {
    float up;
    float down;
};

// Each shift is the font's usual one unless the part would then come too near the rule, which is
// centred on the axis. With k = 10, axis 0.25, half rule 0.02, gap 0.05 and a numerator depth of
// 2, the least upward shift is 10 * 0.32 + 2 = 5.2, which beats a usual shift of 4.
FractionShifts shifts_around_rule(const FractionParts& parts, const MathConstants& c, bool display, float k)
{
    const float up = display ? c.fraction_numerator_display_style_shift_up : c.fraction_numerator_shift_up;
    const float down =
        display ? c.fraction_denominator_display_style_shift_down : c.fraction_denominator_shift_down;
    const float gap_above = display ? c.fraction_num_display_style_gap_min : c.fraction_numerator_gap_min;
    const float gap_below = display ? c.fraction_denom_display_style_gap_min : c.fraction_denominator_gap_min;
    const float half_rule = c.fraction_rule_thickness / 2;
    return {.up = std::max(k * up, k * (c.axis_height + half_rule + gap_above) + parts.numerator.depth),
            .down =
                std::max(k * down, k * (gap_below + half_rule - c.axis_height) + parts.denominator.height)};
}

FractionShifts shifts_of_stack(const FractionParts& parts, const MathConstants& c, bool display, float k)
{
    const float up = k * (display ? c.stack_top_display_style_shift_up : c.stack_top_shift_up);
    const float down = k * (display ? c.stack_bottom_display_style_shift_down : c.stack_bottom_shift_down);
    const float least_gap = k * (display ? c.stack_display_style_gap_min : c.stack_gap_min);
    // From the bottom of the numerator to the top of the denominator, negative where they overlap.
    // A shortfall is shared equally: with 1 where 3 is needed, each part moves by 1.
    const float gap = (up - parts.numerator.depth) - (parts.denominator.height - down);
    const float spread = std::max(0.0f, least_gap - gap) / 2;
    return {.up = up + spread, .down = down + spread};
}

// A mark that the font lacks and that has no spacing form comes back unchanged, so the caller must
// still check for a glyph.
char32_t available_mark(const MathFace& face, char32_t mark)
{
    for (const auto& [combining, spacing] : kSpacingForms)
        if (combining == mark && face.glyph(mark) == 0)
            return spacing;
    return mark;
}

float ink_centre(const MathGlyph& metrics)
{
    return metrics.bearing_x + metrics.ink_width / 2;
}

/// How far above their baseline the glyphs of a box begin, which its depth, never negative, does not tell.
float ink_bottom(const MathFace& face, const Box& box)
{
    float bottom = box.height;
    // Ink that floats above the baseline has a negative depth here: -0.5 at size 10 with y = 0
    // gives a bottom of 5. An empty box yields its height.
    for (const MathItem& item : box.items)
        bottom = std::min(bottom, item.y - item.size * face.metrics(item.glyph).depth);
    return bottom;
}

}  // namespace

Box Layout::fraction(const MathNode& node, Style style) const
{
    const float k = scale(style);
    const FractionParts parts{child(node, 0, style.numerator()), child(node, 1, style.denominator())};
    // Without a rule, as in a binomial, the parts keep their distance from each other instead of
    // from a line.
    const FractionShifts shifts = node.rule ? shifts_around_rule(parts, constants_, style.is_display(), k)
                                            : shifts_of_stack(parts, constants_, style.is_display(), k);
    const float margin = kFractionMargin * k;
    const float inner_width = std::max(parts.numerator.width, parts.denominator.width);

    Box box{.width = inner_width + 2 * margin};
    box.put_centred(parts.numerator, shifts.up);
    box.put_centred(parts.denominator, -shifts.down);
    if (node.rule) {
        const float thickness = k * constants_.fraction_rule_thickness;
        // The y given is the lower edge, so half the thickness is taken off to centre the rule on
        // the axis.
        box.add_rule(margin, axis_height(style) - thickness / 2, inner_width, thickness);
    }
    return box;
}

Box Layout::fenced(const MathNode& node, Style style) const
{
    const Box body = child(node, 0, style);
    // Delimiters reach equally far above and below the axis, so the larger reach is doubled.
    // Height 8, depth 2 and axis 2.5 give reaches of 5.5 and 4.5, hence a span of 11.
    const float span = 2 * std::max(body.height - axis_height(style), body.depth + axis_height(style));
    // The share decides for small bodies and the shortfall for tall ones. At scale 10, a span of
    // 20 gives max(18.02, 15) = 18.02, and one of 100 gives max(90.1, 95) = 95.
    const float size = std::max(kDelimiterFactor * span, span - kDelimiterShortfall * scale(style));

    Box box;
    // A code point of zero stands for no delimiter on that side.
    if (node.cp != 0)
        box.append(delimiter(node.cp, size, style));
    box.append(body);
    if (node.cp_right != 0)
        box.append(delimiter(node.cp_right, size, style));
    return box;
}

Box Layout::line(const MathNode& node, Style style) const
{
    const float k = scale(style);
    Box box;
    box.append(child(node, 0, node.over ? style.as_cramped() : style));
    if (node.over) {
        const float thickness = k * constants_.overbar_rule_thickness;
        // Placed from the height as it stands, so the extra ascender must be added afterwards.
        box.add_rule(0, box.height + k * constants_.overbar_vertical_gap, box.width, thickness);
        box.height += k * constants_.overbar_extra_ascender;
    } else {
        const float thickness = k * constants_.underbar_rule_thickness;
        // Thickness is included because y is the lower edge; the upper edge then lies just the gap
        // below the body.
        box.add_rule(0, -(box.depth + k * constants_.underbar_vertical_gap + thickness), box.width,
                     thickness);
        box.depth += k * constants_.underbar_extra_descender;
    }
    return box;
}

Box Layout::radical(const MathNode& node, Style style) const
{
    const MathConstants& c = constants_;
    const float k = scale(style);
    const Box radicand = child(node, 0, style.as_cramped());
    const float thickness = k * c.radical_rule_thickness;
    const float gap =
        k * (style.is_display() ? c.radical_display_style_vertical_gap : c.radical_vertical_gap);
    const float wanted = thickness + gap + radicand.total_height();
    const Box sign = stretch(U'√', wanted, StretchAxis::Vertical, style);
    // The upper edge of the rule. The sign may come out taller than asked, and half of the excess
    // widens the gap above the radicand: with 20 wanted and 24 received, the top rises by 2 and
    // the sign ends 2 below the radicand.
    const float top = radicand.height + gap + std::max(0.0f, sign.total_height() - wanted) / 2 + thickness;

    Box box;
    float x = 0;
    if (node.children.size() > 1) {
        const Box degree = child(node, 1, {MathStyle::ScriptScript});
        const float kern_after = k * c.radical_kern_after_degree;
        // The kern after the degree may be negative and pull the sign back over it. This limit
        // keeps x from falling below zero: a width of 3 and a kern of -5 need at least 2 before,
        // which puts the sign at 0.
        const float kern_before = std::max(k * c.radical_kern_before_degree, -(degree.width + kern_after));
        // The raise is used as a fraction of the sign's height, measured from its bottom: 0.6 of a
        // sign 20 high puts the degree's baseline 12 above the bottom, 8 below the top.
        box.put(degree, kern_before, top - sign.total_height() * (1 - c.radical_degree_bottom_raise_percent));
        x = kern_before + degree.width + kern_after;
    }
    box.put(sign, x, top - sign.height);
    x += sign.width;
    box.put(radicand, x, 0);
    box.add_rule(x, top - thickness, radicand.width, thickness);
    box.width = x + radicand.width;
    // A tall degree may already reach above the rule, so its height is kept if greater.
    box.height = std::max(box.height, top + k * c.radical_extra_ascender);
    return box;
}

Box Layout::accent(const MathNode& node, Style style) const
{
    const float k = scale(style);
    const Box base = child(node, 0, node.over ? style.as_cramped() : style);
    const char32_t cp = available_mark(face_, node.cp);

    Box mark;
    float x = 0;
    if (node.stretchy) {
        mark = stretch(cp, base.width, StretchAxis::Horizontal, style);
        // Negative when the mark is wider than the base, so that it juts out equally on both
        // sides.
        x = (base.width - mark.width) / 2;
    } else if (const GlyphId glyph = face_.glyph(cp); glyph != 0) {
        const MathGlyph metrics = face_.metrics(glyph);
        mark = glyph_box(glyph, style);
        // Brings the two attachment points together. Without them, the middle of the base meets
        // the middle of the mark's ink, as a combining mark's ink often lies left of its origin:
        // with a base 10 wide, k = 10 and an ink centre of -0.3, x = 5 + 3 = 8.
        x = base.top_accent.value_or(base.width / 2) - k * metrics.top_accent.value_or(ink_centre(metrics));
    }

    float y = 0;
    if (!node.over)
        y = -(base.depth + kMarkGap * k + mark.height);
    else if (in_ranges(node.cp, kCombiningMarks))
        y = std::max(base.height - k * constants_.accent_base_height, 0.0f);
    else
        y = base.height + kMarkGap * k - ink_bottom(face_, mark);

    Box box;
    box.put(base, 0, 0);
    box.put(mark, x, y);
    // The mark adds no width, so what follows stands as it would after the bare base.
    box.width = base.width;
    return box;
}

Box Layout::negation(const MathNode& node, Style style) const
{
    Box box = child(node, 0, style);
    const float width = box.width;
    const Box slash = character(U'/', MathVariant::Upright, style);
    box.put_centred(slash, 0);
    // Put back to the child's own width, so the slash does not alter the spacing.
    box.width = width;
    return box;
}

}  // namespace quorvel::math
