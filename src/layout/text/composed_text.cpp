/*
 * Sets paragraphs that mix a node's own runs with words the layout adds, and draws the markers
 * before blocks. Runs are gathered along with a record of where each comes from and laid out
 * together as one paragraph. What that appends to the pass's output is then traced back through
 * the records to the node's spans. Cued text builds on this: its added words belong to no node
 * after tracing, which is how their glyphs are found and covered with fold markers.
 */
#include "layout/text/composed_text.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <utility>

#include "layout/text/paragraph.h"

namespace quorvel::flow {
namespace {

/// Covers glyphs with one fold marker for each line.
void add_fold_markers(Pass& pass, std::span<const PositionedGlyph> glyphs, const Font& font, NodeId folds)
{
    // Each turn takes one line off the front. The first glyph is at no distance from itself, so
    // `line_end` lies past it, which makes `last` valid and lets the loop end.
    while (!glyphs.empty()) {
        const PositionedGlyph& first = glyphs.front();
        const auto line_end = std::ranges::find_if(
            glyphs, [&](const PositionedGlyph& glyph) { return std::abs(glyph.y - first.y) > kHalfPixel; });
        const PositionedGlyph& last = *(line_end - 1);
        if (const double width = last.x + static_cast<double>(last.advance) - first.x; width > 0) {
            pass.out->fold_markers.push_back(
                {folds, first.x, first.y - font.ascender(), width, static_cast<double>(font.height())});
        }
        glyphs = {line_end, glyphs.end()};
    }
}

}  // namespace

void ComposedText::add(InlineSpan span, Origin origin)
{
    // A run and its origin share an index, by which `lay_out` finds the origin, so both lists must
    // grow together.
    spans_.push_back(std::move(span));
    origins_.push_back(origin);
}

void ComposedText::add_own_spans(const NodeView& node)
{
    for (std::size_t index = 0; index < node.spans.size(); ++index)
        add(node.spans[index], {.span = index});
}

void ComposedText::add_words(std::string text, InlineKind kind, std::optional<Rgba> color)
{
    add({.kind = kind, .text = std::move(text)}, {.color = color});
}

double ComposedText::lay_out(Pass& pass, BlockRole role, Column column, double y) const
{
    LayoutResult& out = *pass.out;
    // The output may already hold entries of other blocks, whose span numbers do not index
    // `origins_`, so only what is appended past these sizes is traced back.
    const std::size_t first_glyph = out.glyphs.size();
    const std::size_t first_start = out.line_starts.size();
    const std::size_t first_image = out.images.size();
    const std::size_t first_formula = out.math.size();
    y = layout_paragraph(pass, {node_, spans_, role, pass.style(role).font}, column, y);

    for (PositionedGlyph& glyph : added_since(out.glyphs, first_glyph))
        trace_back(glyph);
    for (LineStart& start : added_since(out.line_starts, first_start))
        trace_back(start);
    for (PositionedImage& image : added_since(out.images, first_image))
        image.span = origins_[image.span].span.value_or(image.span);
    for (PositionedMath& formula : added_since(out.math, first_formula))
        formula.span = origins_[formula.span].span.value_or(formula.span);
    return y;
}

void ComposedText::trace_back(PositionedGlyph& glyph) const
{
    const bool is_cut_mark = glyph.node != node_;
    if (is_cut_mark)
        return;
    const Origin& origin = origins_[glyph.span];
    glyph.color = origin.color.value_or(glyph.color);
    // For a run taken from span 2 at offset 5, the glyph at offset 3 of the run becomes offset 8
    // of span 2.
    if (origin.span) {
        glyph.span = *origin.span;
        glyph.offset += origin.offset;
    } else {
        glyph.node = kNoNode;
    }
}

void ComposedText::trace_back(LineStart& start) const
{
    const auto own = origins_.begin() + start.span;
    // A line that begins in added words starts where the next run of the node does. With words
    // first and then span 0 from offset 4, it starts at offset 4 however far into the words it
    // began; a line that begins 6 characters into that run starts at 10.
    const auto next = std::find_if(own, origins_.end(), [](const Origin& origin) { return origin.span; });
    if (next == origins_.end()) {
        start.node = kNoNode;
        return;
    }
    start.span = *next->span;
    start.offset = next->offset + (next == own ? start.offset : 0);
}

double layout_cued_text(Pass& pass, const NodeView& node, BlockRole role, Cue cue, Column column, double y)
{
    ComposedText text(node.id);
    text.add_own_spans(node);
    text.add_words((node.spans.empty() ? "" : " ") + std::string(cue.text), InlineKind::Text,
                   pass.color(role, InlineKind::Link));
    const std::size_t first = pass.out->glyphs.size();
    y = text.lay_out(pass, role, column, y);

    const auto glyphs = added_since(pass.out->glyphs, first);
    // The base of this reverse iterator is one past the last glyph that belongs to a node, so the
    // markers cover just what follows it, or all the glyphs where none belongs to a node.
    const auto last_own = std::find_if(glyphs.rbegin(), glyphs.rend(),
                                       [](const PositionedGlyph& glyph) { return glyph.node != kNoNode; });
    add_fold_markers(pass, {last_own.base(), glyphs.end()}, pass.font(role), cue.folds);
    return y;
}

double place_marker(Pass& pass, std::string_view text, MarkerStyle style, double x, double baseline)
{
    const Font& font = pass.font(style.font);
    const bool visible = pass.in_band(baseline - font.ascender(), baseline + font.height());
    pass.out->partial |= !visible;
    for (std::size_t at = 0; at < text.size();) {
        const char32_t code_point = utf8_next(text, at);
        const Glyph& glyph = font.glyph(code_point);
        // Out of the band no glyph is added, but `x` still advances, so the marker ends at the
        // same place either way.
        if (visible) {
            pass.out->glyphs.push_back({.code_point = code_point,
                                        .role = style.font,
                                        .x = static_cast<float>(x + glyph.left),
                                        .y = baseline,
                                        .advance = static_cast<float>(glyph.advance_px() - glyph.left),
                                        .kind = style.kind,
                                        .color = style.color});
        }
        x += glyph.advance_px();
    }
    return x;
}

}  // namespace quorvel::flow
