/*
 * Grows a character to a wanted size. `Layout::stretch` prefers a ready-made variant, then an
 * `Assembly` of parts that `assemble` turns into a box, and falls back on the last variant if the
 * font has no parts. `Assembly` first fixes how often the extenders repeat and then one spread for
 * all joints, which `for_each_part` uses to place the parts.
 */
#include <algorithm>
#include <cmath>

#include "typeset/math/math_setter.h"

namespace quorvel::math {
namespace {

constexpr float kMissingStretchyWidth = 0.4f;
constexpr int kMaxExtenderCopies = 64;

/// The parts of a glyph in a row, each extender as often as a length calls for. Lengths are unscaled.
class Assembly {
public:
    Assembly(std::span<const MathPart> parts, float length, float min_overlap) : min_overlap_(min_overlap)
    {
        int copies = 1;
        // Copies are added until the loosest packing reaches the length or the limit is met. The
        // limit also ends the loop for parts without extenders, which never get longer.
        do
            repeat_extenders(parts, copies);
        while (length_at(1) < length && ++copies <= kMaxExtenderCopies);

        const float shortest = length_at(0);
        const float slack = length_at(1) - shortest;
        // With a tightest length of 1.0 and a loosest of 1.4, a wanted 1.3 gives a spread of 0.75.
        // A length outside these bounds takes the nearer one, and the test avoids a division by 0
        // when the joints cannot move.
        spread_ = slack > 0 ? std::clamp((length - shortest) / slack, 0.0f, 1.0f) : 0;
    }

    /// Calls `place(part, start)` for each part in turn.
    template <typename Place>
    void for_each_part(Place place) const
    {
        float pen = 0;
        for (std::size_t i = 0; i < sequence_.size(); ++i) {
            place(sequence_[i], pen);
            pen += step(i, spread_);
        }
    }

private:
    void repeat_extenders(std::span<const MathPart> parts, int copies)
    {
        sequence_.clear();
        for (const MathPart& part : parts)
            sequence_.insert(sequence_.end(), part.extender ? static_cast<std::size_t>(copies) : 1, part);
    }

    /// From the start of a part to that of the next. A spread of 0 packs them tightest, 1 loosest.
    float step(std::size_t i, float spread) const
    {
        if (i + 1 == sequence_.size())
            return sequence_[i].full_advance;
        // Facing connectors of 0.3 and 0.4 with a least overlap of 0.1 let a part with an advance
        // of 1.0 step by 0.7 at the tightest and 0.9 at the loosest.
        const float connectors = std::min(sequence_[i].end_connector, sequence_[i + 1].start_connector);
        return sequence_[i].full_advance -
               std::lerp(std::max(min_overlap_, connectors), min_overlap_, spread);
    }

    float length_at(float spread) const
    {
        float length = 0;
        for (std::size_t i = 0; i < sequence_.size(); ++i)
            length += step(i, spread);
        return length;
    }

    std::vector<MathPart> sequence_;
    float min_overlap_;
    float spread_ = 0;
};

Box assemble(const MathFace& face, const Assembly& assembly, StretchAxis axis, float k)
{
    Box box;
    assembly.for_each_part([&](const MathPart& part, float start) {
        const MathGlyph metrics = face.metrics(part.glyph);
        const bool vertical = axis == StretchAxis::Vertical;
        const Box piece{.width = k * (vertical ? metrics.advance : part.full_advance),
                        .height = k * metrics.ascent,
                        .depth = k * metrics.depth,
                        .items = {{.glyph = part.glyph, .size = k}}};
        // Vertical parts are stacked from the bottom up; adding the depth puts the bottom edge of
        // the piece, not its baseline, at the start.
        if (vertical)
            box.put(piece, 0, k * start + piece.depth);
        else
            box.put(piece, k * start, 0);
    });
    return box;
}

}  // namespace

Box Layout::stretch(char32_t cp, float size, StretchAxis axis, Style style) const
{
    const float k = scale(style);
    const GlyphId glyph = face_.glyph(cp);
    if (glyph == 0)
        return {.width = kMissingStretchyWidth * k};

    const std::vector<GlyphVariant> variants = face_.variants(glyph, axis);
    // Variants come in order of increasing size, so the first that reaches the size is the
    // smallest that does.
    for (const GlyphVariant& variant : variants)
        if (variant.size * k >= size)
            return glyph_box(variant.glyph, style);
    const std::span<const MathPart> parts = face_.assembly(glyph, axis);
    if (parts.empty())
        return glyph_box(variants.back().glyph, style);
    // The size is divided by the scale because parts and overlaps are in unscaled lengths;
    // `assemble` scales them again.
    return assemble(face_, Assembly(parts, size / k, constants_.min_connector_overlap), axis, k);
}

Box Layout::delimiter(char32_t cp, float size, Style style) const
{
    Box box = stretch(cp, size, StretchAxis::Vertical, style);
    // The blank for a missing glyph has no items and stays as it is, without height or depth.
    if (!box.items.empty())
        box.centre_on(axis_height(style));
    return box;
}

}  // namespace quorvel::math
