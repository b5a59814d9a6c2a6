/*
 * Places scripts beside a base or as limits above and below it, and sets labelled arrows.
 * `Layout::script` gathers the parts into a `Scripted` and, where `takes_limits` allows it, hands
 * them to `stack_limits`; otherwise `settle`, with the help of `separate`, works out the shifts.
 * `over_under` goes straight to `stack_limits`. The font's lengths are multiplied by the scale of
 * the style before they meet the boxes, which are already scaled.
 */
#include <algorithm>
#include <utility>

#include "typeset/math/math_setter.h"

namespace quorvel::math {
namespace {

constexpr char32_t kOverbrace = 0x23DE;
constexpr char32_t kUnderbrace = 0x23DF;

/// How much longer an arrow is than its texts, and how far they stand off from it.
constexpr float kArrowOverhang = 0.9f;
constexpr float kArrowTextGap = 0.1f;

/// A base with the scripts that it has.
struct Scripted {
    Box base;
    std::optional<Box> upper;
    std::optional<Box> lower;
};

/// How far the superscript's baseline is raised and the subscript's lowered.
struct ScriptShifts {
    float up = 0;
    float down = 0;
};

bool is_operator(const MathNode& node)
{
    return node.kind == MathNode::Kind::Atom && node.cls == MathClass::Op;
}

bool takes_limits(const MathNode& base, Style style)
{
    if (base.kind == MathNode::Kind::Accent)
        return base.stretchy && (base.cp == kOverbrace || base.cp == kUnderbrace);
    if (!is_operator(base))
        return false;
    // In this mode the operator's own flag and display style must both hold; in the others only
    // `Always` gives limits, whatever the style.
    if (base.limits_mode == MathNode::LimitsMode::ByStyle)
        return base.limits && style.is_display();
    return base.limits_mode == MathNode::LimitsMode::Always;
}

/// The scripts above and below the base, where `slant` moves the upper one right of the lower one.
Box stack_limits(const Scripted& parts, float slant, const MathConstants& c, float k)
{
    const auto& [base, upper, lower] = parts;
    const float width = std::max({base.width, upper ? upper->width : 0, lower ? lower->width : 0});
    Box box{.width = width};
    box.put_centred(base, 0);
    if (upper) {
        const float rise = std::max(k * c.upper_limit_gap_min + base.height + upper->depth,
                                    k * c.upper_limit_baseline_rise_min);
        // Each script takes half of the slant: in a width of 1, an upper script 0.6 wide with a
        // slant of 0.2 starts at 0.3 instead of 0.2, and a lower one moves left by the same 0.1.
        box.put(*upper, (width - upper->width + slant) / 2, rise);
    }
    if (lower) {
        const float drop = std::max(k * c.lower_limit_gap_min + base.depth + lower->height,
                                    k * c.lower_limit_baseline_drop_min);
        box.put(*lower, (width - lower->width - slant) / 2, -drop);
    }
    // A script moved by the slant may have pushed the right edge out; restoring the width keeps
    // that from adding space after the stack.
    box.width = width;
    return box;
}

/// Moves two scripts apart until the gap between them is wide enough.
void separate(ScriptShifts& shifts, const Scripted& parts, const MathConstants& c, float k)
{
    const float superscript_bottom = shifts.up - parts.upper->depth;
    // At a scale of 1, a superscript bottom at 0.30, a subscript top at 0.20 and a least gap of
    // 0.20 give a shortfall of 0.10. If the bottom may rise to 0.35, the lift is 0.05 and the
    // subscript goes down by the other 0.05.
    const float shortfall =
        k * c.sub_superscript_gap_min - (superscript_bottom - (parts.lower->height - shifts.down));
    if (shortfall <= 0)
        return;
    const float lift = std::max(0.0f, k * c.superscript_bottom_max_with_subscript - superscript_bottom);
    shifts.up += lift;
    // This is negative when the lift exceeds the shortfall: the subscript then rises too, and the
    // gap still ends at exactly its minimum.
    shifts.down += shortfall - lift;
}

/// Enlarges the shifts that the base asks for to what the font and the scripts themselves need.
ScriptShifts settle(ScriptShifts shifts, const Scripted& parts, const MathConstants& c, bool cramped, float k)
{
    if (parts.upper)
        shifts.up =
            std::max({shifts.up, k * (cramped ? c.superscript_shift_up_cramped : c.superscript_shift_up),
                      k * c.superscript_bottom_min + parts.upper->depth});
    if (parts.lower)
        shifts.down = std::max(
            {shifts.down, k * c.subscript_shift_down, parts.lower->height - k * c.subscript_top_max});
    // This comes last because it measures the gap left by both enlarged shifts.
    if (parts.upper && parts.lower)
        separate(shifts, parts, c, k);
    return shifts;
}

}  // namespace

Box Layout::script(const MathNode& node, Style style) const
{
    if (node.children.empty())
        return {};
    Scripted parts{.base = child(node, 0, style)};
    // The places of the children are fixed, so a superscript is at index 2 even when there is no
    // subscript.
    if (node.has_subscript)
        parts.lower = child(node, 1, style.subscript());
    if (node.has_superscript)
        parts.upper = child(node, 2, style.superscript());

    const Box& base = parts.base;
    const float k = scale(style);
    if (takes_limits(node.children.front(), style))
        return stack_limits(parts, base.italic, constants_, k);

    ScriptShifts shifts;
    // A single glyph starts from shifts of 0, while any other base carries its scripts near its
    // own top and bottom, however tall it is.
    if (!base.is_glyph) {
        const float script_k = scale(style.superscript());
        shifts = {.up = base.height - script_k * constants_.superscript_baseline_drop_max,
                  .down = base.depth + script_k * constants_.subscript_baseline_drop_min};
    }
    shifts = settle(shifts, parts, constants_, style.cramped, k);

    // An operator's width includes its slant and a letter's does not.
    const float foot = is_operator(node.children.front()) ? base.width - base.italic : base.width;
    Box box;
    box.append(base);
    const auto put_script = [&](Box script, float x, float y) {
        // The space widens the script's own box, so a base without scripts gets none.
        script.width += k * constants_.space_after_script;
        box.put(script, x, y);
    };
    if (parts.upper)
        put_script(std::move(*parts.upper), foot + base.italic, shifts.up);
    if (parts.lower)
        put_script(std::move(*parts.lower), foot, -shifts.down);
    return box;
}

Box Layout::over_under(const MathNode& node, Style style) const
{
    Scripted parts{.base = child(node, 0, style)};
    if (node.over)
        parts.upper = child(node, 1, style.superscript());
    else
        parts.lower = child(node, 1, style.subscript());
    return stack_limits(parts, 0, constants_, scale(style));
}

Box Layout::labelled_arrow(const MathNode& node, Style style) const
{
    if (node.children.empty())
        return {};
    const float k = scale(style);
    const Box above = child(node, 1, style.superscript());
    const Box below = child(node, 2, style.subscript());
    const float length = std::max(above.width, below.width) + kArrowOverhang * k;
    Box arrow = stretch(node.children.front().cp, length, StretchAxis::Horizontal, style);
    arrow.centre_on(axis_height(style));

    Box box{.width = std::max(length, arrow.width)};
    box.put_centred(arrow, 0);
    box.put_centred(above, arrow.height + kArrowTextGap * k + above.depth);
    // Without this test an absent lower text, an empty box, would still deepen the result by the
    // gap.
    if (node.children.size() > 2)
        box.put_centred(below, -(arrow.depth + kArrowTextGap * k + below.height));
    return box;
}

}  // namespace quorvel::math
