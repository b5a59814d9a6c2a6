/*
 * Lays out stretches, blocks that show either a short or a long form, and the paragraphs that may
 * carry their cue. `layout_stretch` picks the form from the fold state and from whether the
 * stretch has a summary node; without one it is a label with a body. The areas to click are
 * collected in `fold_markers` under the stretch's id. In the short form the cue travels through
 * `pass.scope.stretch_cue` to `layout_prose`, which sets it with the text of the paragraph it
 * names.
 */
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "layout/blocks/blocks.h"
#include "layout/text/composed_text.h"
#include "layout/text/paragraph.h"

namespace quorvel::flow {
namespace {

constexpr std::string_view kUnfoldCue = "▸ Full Text";
constexpr std::string_view kFoldCue = "▴ Summary";
constexpr double kBodyIndentEm = 0.75;

/// The stretch's label as a link, which can be clicked across the whole column. The label is an attribute of
/// the stretch, not text of the document, so its glyphs are no place for a caret: one there would stand in a
/// block that takes no letter, and copies and counts would leave out a line that a selection washes.
double layout_label_line(Pass& pass, const NodeView& stretch, bool folded, Column column, double top)
{
    // A stretch with no label still gets a mark to show and click.
    const std::string label = stretch.summary().empty() ? "…" : stretch.summary().str();
    ComposedText text(stretch.id);
    text.add_words((folded ? "▸ " : "▾ ") + label, InlineKind::Link);
    const double bottom = text.lay_out(pass, BlockRole::Paragraph, column, top);
    // The band depends on the bottom of the text, so it is asked for only after the text is laid
    // out; where floats leave no width, no marker is recorded.
    if (const Column band = pass.floats.band(column, top, bottom); band.width > 0)
        pass.out->fold_markers.push_back(box_between(stretch.id, band, top, bottom));
    return bottom;
}

/// A cue on a line of its own, which can be clicked as far as its words go.
double layout_cue_line(Pass& pass, const NodeView& stretch, std::string_view cue, Column column, double top)
{
    ComposedText text(stretch.id);
    text.add_words(std::string(cue), InlineKind::Text, pass.color(BlockRole::Paragraph, InlineKind::Link));
    const std::size_t first_glyph = pass.out->glyphs.size();
    const double bottom = text.lay_out(pass, BlockRole::Paragraph, column, top);

    // The width grows from 0 to the right edge of the furthest glyph: with the band at x 40 and a
    // last glyph at 110 with advance 8, it is 78. If no glyph was added, it stays 0 and nothing is
    // recorded.
    Column words{pass.floats.band(column, top, bottom).x, 0};
    for (const PositionedGlyph& glyph : added_since(pass.out->glyphs, first_glyph))
        words.width = std::max(words.width, glyph.x + static_cast<double>(glyph.advance) - words.x);
    if (words.width > 0)
        pass.out->fold_markers.push_back(box_between(stretch.id, words, top, bottom));
    // The space after is included here, unlike in `layout_label_line`, whose callers add it where
    // they want it.
    return bottom + pass.space_after(BlockRole::Paragraph);
}

double layout_short_form(Pass& pass, const NodeView& stretch, const NodeView& summary, Column column,
                         double y)
{
    const double stretch_top = y;
    const std::size_t outer_floats = pass.floats.size();
    if (!stretch.summary().empty())
        y = layout_label_line(pass, stretch, true, column, y);
    // All children but the summary are out of sight in this form, and are reported as hidden.
    std::vector<NodeId> body(stretch.children.begin(), stretch.children.end());
    std::erase(body, summary.id);
    note_hidden_blocks(pass, body);
    // The top and the index of the first box must be noted before the summary's children move y
    // and add boxes; the bottom is filled in once they are laid out.
    const PlacedBlock place{.parent_top = stretch_top, .top = y, .first_box = pass.out->boxes.size()};

    // The emptiness test comes first because `back()` on an empty list is undefined.
    const bool ends_in_paragraph =
        !summary.children.empty() && pass.doc.get(summary.children.back()).kind == NodeKind::Paragraph;
    const ScopeGuard guard(pass);
    // The empty cue matters too: it replaces one that an enclosing stretch may have set, so that
    // it does not reach into this summary.
    pass.scope.stretch_cue =
        ends_in_paragraph ? StretchCue{summary.children.back(), stretch.id} : StretchCue{};
    y = layout_children_sequential(pass, summary.children, column, y);
    note_placed_block(pass, summary.id, column, {place.parent_top, place.top, y, place.first_box});
    // When the summary ends in a paragraph, `layout_prose` has already placed the cue there, and a
    // line here would show it twice.
    if (!ends_in_paragraph)
        y = layout_cue_line(pass, stretch, kUnfoldCue, column, y);
    return pass.floats.contain(outer_floats, y);
}

double layout_long_form(Pass& pass, const NodeView& stretch, NodeId summary, Column column, double y)
{
    const std::size_t outer_floats = pass.floats.size();
    // The opening line can be clicked to fold, as can the cue below the body, so a long stretch
    // folds from either end. Only the label needs its space added.
    y = stretch.summary().empty()
            ? layout_cue_line(pass, stretch, kFoldCue, column, y)
            : layout_label_line(pass, stretch, false, column, y) + pass.space_after(BlockRole::Paragraph);
    std::vector<NodeId> body(stretch.children.begin(), stretch.children.end());
    std::erase(body, summary);
    // The roles are swapped from the short form: here the summary is the hidden block and the rest
    // is laid out.
    note_hidden_blocks(pass, std::span(&summary, 1));
    y = pass.floats.contain(outer_floats, layout_children_sequential(pass, body, column, y));
    return layout_cue_line(pass, stretch, kFoldCue, column, y);
}

/// A stretch without a short form is a label with its body below it.
double layout_disclosure(Pass& pass, const NodeView& stretch, bool folded, Column column, double y)
{
    // An open stretch without a label gets no line of its own, only its indented body; a folded
    // one always gets a line, or nothing of it would show.
    if (folded || !stretch.summary().empty())
        y = layout_label_line(pass, stretch, folded, column, y);
    if (folded)
        return y + pass.space_after(BlockRole::Paragraph);
    // The indent follows the text size: at 16 pixels to the em it is 12.
    return layout_children_sequential(pass, stretch.children, column.indented(kBodyIndentEm * pass.em()), y);
}

}  // namespace

double layout_stretch(Pass& pass, const NodeView& node, Column column, double y)
{
    const NodeId summary = stretch_summary(pass.doc, node.id);
    const bool folded = stretch_folded(pass.doc, node.id, pass.request.folds);
    if (summary == kNoNode)
        return pass.add_box(node.id, column, y, layout_disclosure(pass, node, folded, column, y));
    // The short form needs the summary's node to lay out its children, the long form only its id
    // to leave it out.
    const double bottom = folded ? layout_short_form(pass, node, pass.doc.get(summary), column, y)
                                 : layout_long_form(pass, node, summary, column, y);
    return pass.add_box(node.id, column, y, bottom);
}

double layout_prose(Pass& pass, const NodeView& node, Column column, double y)
{
    constexpr BlockRole role = BlockRole::Paragraph;
    const double text_top = y + pass.space_before(role);
    const StretchCue cue = pass.scope.stretch_cue;
    // The cue stays in scope for every block within the summary, so the id is compared to give it
    // to the last paragraph alone.
    const double bottom =
        cue.paragraph == node.id
            ? layout_cued_text(pass, node, role, {kUnfoldCue, cue.stretch}, column, text_top)
            : layout_role_text(pass, node, role, column, text_top);
    return pass.add_box(node.id, column, y, bottom + pass.space_after(role));
}

}  // namespace quorvel::flow
