#include "layout/text/line_setter.h"

#include <algorithm>
#include <cstdint>

#include "layout/engine/pictures.h"
#include "layout/text/font_roles.h"
#include "layout/text/inline_objects.h"
#include "typeset/fonts/font.h"
#include "typeset/images/remote_images.h"

namespace quorvel::flow {
namespace {

constexpr Rgba kWrapMarkColor{128, 128, 128, 190};
constexpr double kMaxStretchInSpaces = 3;
constexpr double kFallbackSpaceWidth = 4;
/// Up to here, a glyph's place, its offset and bearing as a float, and its right edge, that plus its advance
/// less the bearing, hold the sums of widths, which are whole numbers of the font's units, exactly.
constexpr double kMostExactOffset = 1 << 16;

/// Counts the gaps between words as a line is read from the left.
class GapCounter {
public:
    /// Whether this character ends a gap.
    bool step(const TextChar& ch)
    {
        const bool space = ch.code_point == ' ';
        const bool ends_gap = !space && in_gap_;
        in_gap_ = space && seen_word_;
        seen_word_ |= !space;
        return ends_gap;
    }

private:
    bool seen_word_ = false;
    bool in_gap_ = false;
};

std::span<const TextChar> without_trailing_space(std::span<const TextChar> chars)
{
    while (!chars.empty() && (chars.back().code_point == ' ' || ends_line(chars.back().code_point)))
        chars = chars.first(chars.size() - 1);
    return chars;
}

bool has_own_color(const DocStyle& style, const InlineSpan& span, InlineKind kind)
{
    const auto rel = rel_role_of(span.rel());
    return style.of(kind).color || (span.role == InlineRole::Metadata && style.metadata.color) ||
           (rel && style.of(*rel).color);
}

}  // namespace

const Font& base_font(const Pass& pass, const Paragraph& paragraph)
{
    if (paragraph.font == FontRole::heading)
        return pass.font(FontRole::heading);
    return pass.font(is_small_role(paragraph.font) ? FontRole::small : FontRole::regular);
}

double line_pitch(const Pass& pass, const Font& font)
{
    return font.height() * pass.settings.line_spacing;
}

double line_start(const LinePlacing& placing, Column column)
{
    if (placing.align == BlockAlign::Start)
        return column.x;
    const double slack = std::max(column.width - placing.width, 0.0);
    return column.x + (placing.align == BlockAlign::Center ? slack / 2 : slack);
}

double offset_from_place(float x, double start)
{
    // Rounded half away from zero, as a whole number of units, which the columns' widths keep far below
    // the reach of a 64-bit count.
    const double units = (static_cast<double>(x) - start) * kAdvanceUnitsPerPixel;
    const auto whole = static_cast<std::int64_t>(units + (units < 0 ? -0.5 : 0.5));
    return static_cast<double>(whole) / kAdvanceUnitsPerPixel;
}

bool wrap_mark_fits(double start, double text_end, double mark_advance, Column column)
{
    return !(start + text_end + mark_advance > column.right());
}

LineSetter::LineSetter(Pass& pass, const Paragraph& paragraph, const std::vector<InlineObject>& objects,
                       const std::vector<TextLink>& links)
    : pass_(pass), paragraph_(paragraph), objects_(objects), links_(links)
{
}

void LineSetter::set(const Line& line, LinePlacing* placing)
{
    if (TextSize* const size = pass_.scope.text_size) {
        note_size(line, *size);
        // Pictures and formulas are set still, so that the measure knows of them.
        if (std::ranges::none_of(line.chars, [](const TextChar& ch) { return ch.object != 0; }))
            return;
    }
    const Spacing spaced = spacing(line);
    if (GlyphReach* const reach = pass_.scope.glyph_reach;
        reach && !reach->one_line && reach_line(line, spaced, *reach, placing))
        return;
    auto [start, stretch, shape] = spaced;
    double offset = 0;    ///< Of the pen from the start.
    double text_end = 0;  ///< Where the mark goes, after the last character that is not a space.
    GapCounter gaps;
    std::size_t index = line.first;
    for (const TextChar& ch : line.chars) {
        if (gaps.step(ch))
            offset += stretch;
        const std::uint32_t link = next_link_ == links_.size() ? 0 : link_at(index);
        if (!font_ || ch.span != pattern_.span || link != pattern_.link)
            restyle(ch, link);
        place(ch, start, offset, line.baseline);
        offset += ch.width;
        if (ch.code_point != ' ' && !ends_line(ch.code_point))
            text_end = offset;
        ++index;
    }
    shape.text_end = text_end;
    if (shows_wrap_mark(line.ending, wrap_marks(paragraph_)))
        add_wrap_mark(line.column, start, shape);
    if (placing)
        *placing = shape;
}

void LineSetter::note_size(const Line& line, TextSize& size) const
{
    // A glyph is set in the font of its run, which is that of its span; a mark after the line stands on the
    // baseline of its last glyph, in its font, and so reaches no lower.
    const Font* font = nullptr;
    FontRole role = FontRole::regular;
    double raise = 0;
    for (const TextChar& ch : line.chars) {
        // A glyph as high and as deep as the one before adds nothing.
        if (font && ch.role == role && ch.raise == raise)
            continue;
        if (!font || ch.role != role) {
            role = ch.role;
            font = &pass_.font(role);
        }
        raise = ch.raise;
        size.note(line.baseline - ch.raise, font->descender());
    }
}

bool LineSetter::reach_line(const Line& line, const Spacing& spacing, GlyphReach& reach, LinePlacing* placing)
{
    // Where places are exact, the last glyph that is not a space reaches furthest.
    if (spacing.start != 0 || spacing.stretch != 0 || line.column.right() > kMostExactOffset)
        return false;
    const TextChar& first = line.chars.front();
    double offset = 0;
    double text_end = 0;
    bool any_text = false;
    for (const TextChar& ch : line.chars) {
        if (ch.span != first.span || ch.role != first.role || ch.raise != 0 || ch.object != 0 ||
            ch.code_point == '\t')
            return false;
        offset += ch.width;
        if (ch.code_point != ' ' && !ends_line(ch.code_point)) {
            text_end = offset;
            any_text = true;
        }
    }
    note_reach(first, line, text_end, any_text, reach, spacing.placing, placing);
    return true;
}

void LineSetter::note_reach(const TextChar& first, const Line& line, double text_end, bool any_text,
                            GlyphReach& reach, LinePlacing shape, LinePlacing* placing)
{
    if (!font_ || first.span != pattern_.span || pattern_.link != 0)
        restyle(first, 0);
    reach.note_line(line.baseline, font_->descender(), any_text ? std::optional(text_end) : std::nullopt);
    last_y_ = line.baseline;
    shape.text_end = text_end;
    if (shows_wrap_mark(line.ending, wrap_marks(paragraph_)))
        add_wrap_mark(line.column, 0, shape);
    if (placing)
        *placing = shape;
}

bool LineSetter::reads_width_alone(Column column) const
{
    if (pass_.scope.text_size)
        return true;
    // As `reach_line` finds it: a line placed from 0, with nothing to stretch, in a column where places are
    // exact.
    const GlyphReach* const reach = pass_.scope.glyph_reach;
    return reach && !reach->one_line && pass_.scope.line_align == BlockAlign::Start && column.x == 0 &&
           !(column.right() > kMostExactOffset);
}

void LineSetter::set_cut_width(const TextChar& first, double width, Column column, double baseline)
{
    if (TextSize* const size = pass_.scope.text_size) {
        size->note(baseline - first.raise, pass_.font(first.role).descender());
        return;
    }
    // As `note_reach` reads such a line and the mark after it, but for how they were placed, which no one
    // asks of a line found so.
    if (!font_ || first.span != pattern_.span || pattern_.link != 0)
        restyle(first, 0);
    GlyphReach& reach = *pass_.scope.glyph_reach;
    reach.note_line(baseline, font_->descender(), width);
    last_y_ = baseline;
    if (!shows_wrap_mark(LineEnding::Cut, wrap_marks(paragraph_)))
        return;
    const Mark& mark = mark_of_font();
    if (!wrap_mark_fits(0, width, mark.advance, column))
        return;
    reach.note(mark.code_point, static_cast<float>(width + mark.left), last_y_,
               static_cast<float>(mark.advance - static_cast<float>(mark.left)), font_->descender());
}

LineSetter::Spacing LineSetter::spacing(const Line& line) const
{
    const std::span<const TextChar> visible = without_trailing_space(line.chars);
    const bool display_formula = visible.size() == 1 && visible[0].object != 0 &&
                                 objects_[visible[0].object - 1].formula &&
                                 paragraph_.spans[visible[0].span].display;
    LinePlacing placing{.align = display_formula ? BlockAlign::Center : pass_.scope.line_align};
    placing.stretched = placing.align == BlockAlign::Start && justifies(line);
    if (placing.align == BlockAlign::Start && !placing.stretched)
        return {line_start(placing, line.column), 0, placing};

    int gap_count = 0;
    GapCounter gaps;
    for (const TextChar& ch : visible) {
        placing.width += ch.width;
        gap_count += gaps.step(ch);
    }
    const double start = line_start(placing, line.column);
    const double slack = std::max(line.column.width - placing.width, 0.0);
    if (!placing.stretched || gap_count == 0 || slack <= kHalfPixel)
        return {start, 0, placing};
    const double space = base_font(pass_, paragraph_).glyph(' ').advance_px();
    return {start,
            std::min(slack / gap_count, kMaxStretchInSpaces * (space < 1 ? kFallbackSpaceWidth : space)),
            placing};
}

bool LineSetter::justifies(const Line& line) const
{
    return pass_.settings.justify && line.ending != LineEnding::Final && pass_.scope.table_depth == 0 &&
           paragraph_.font != FontRole::heading && !is_mono_role(paragraph_.font);
}

std::uint32_t LineSetter::link_at(std::size_t index)
{
    while (next_link_ < links_.size() && links_[next_link_].end <= index) {
        ++next_link_;
        link_number_ = 0;
    }
    if (next_link_ == links_.size() || index < links_[next_link_].start)
        return 0;
    if (link_number_ == 0) {
        if (pass_.out->links.size() >= kMostGlyphLinks)
            return 0;
        pass_.out->links.push_back(links_[next_link_].address);
        link_number_ = static_cast<std::uint32_t>(pass_.out->links.size());
    }
    return link_number_;
}

void LineSetter::restyle(const TextChar& ch, std::uint32_t link)
{
    // An empty code block has a line end, but no span for it.
    static const InlineSpan no_span;
    const InlineSpan& span = ch.span < paragraph_.spans.size() ? paragraph_.spans[ch.span] : no_span;
    const InlineKind kind = link != 0 ? InlineKind::Link : span.kind;
    font_ = &pass_.font(ch.role);
    pattern_ = {.marks = span.marks,
                .role = ch.role,
                .node = static_cast<std::uint32_t>(paragraph_.node),
                .span = ch.span,
                .link = link,
                .kind = kind,
                .color = run_color(span, kind)};
}

Rgba LineSetter::run_color(const InlineSpan& span, InlineKind kind)
{
    // A measure's glyphs and formulas are read for their places and sizes and then dropped: their colour is
    // never seen.
    if (pass_.scope.measuring)
        return {};
    if (!span.rel().empty())
        return color_of(span, kind);
    if (!colors_)
        colors_.emplace();
    std::optional<Rgba>& known =
        (*colors_)[static_cast<std::size_t>(kind) * 2 + (span.role == InlineRole::Metadata ? 1 : 0)];
    if (!known)
        known = color_of(span, kind);
    return *known;
}

Rgba LineSetter::color_of(const InlineSpan& span, InlineKind kind) const
{
    const DocStyle& style = pass_.style();
    const auto& container = pass_.scope.container;
    if (container && style.of(*container).color && !style.of(paragraph_.role).color &&
        !has_own_color(style, span, kind))
        return *style.of(*container).color;
    return style.text_color(paragraph_.role, kind, span.role, span.rel());
}

void LineSetter::place(const TextChar& ch, double start, double offset, double baseline)
{
    // A measure reads only how far each glyph reaches, which is found as the glyph's own place would be.
    if (GlyphReach* const reach = pass_.scope.glyph_reach; reach && ch.object == 0) {
        const bool blank = ch.code_point == '\t' || ends_line(ch.code_point);
        const double bearing = blank ? 0 : static_cast<double>(font_->glyph(ch.code_point).left);
        const double at = blank ? offset : offset + bearing;
        last_y_ = baseline - ch.raise;
        // As a glyph would keep them.
        reach->note(blank ? U' ' : ch.code_point, static_cast<float>(start + at), last_y_,
                    static_cast<float>(blank ? ch.width : ch.width - bearing), font_->descender());
        if (offsets_)
            offsets_->push_back(at);
        return;
    }
    const double pen = start + offset;
    PositionedGlyph glyph = pattern_;
    glyph.code_point = ch.code_point;
    glyph.offset = ch.offset;
    glyph.y = baseline - ch.raise;
    double advance = ch.width;
    if (ch.object != 0) {
        place_object(ch, pen, baseline);
    } else if (ch.code_point == '\t' || ends_line(ch.code_point)) {
        glyph.code_point = ' ';
        glyph.line_end = ch.code_point != '\t';
        if (ch.code_point == kEndOfCode)
            glyph.kind = InlineKind::Text;
    } else {
        const auto bearing = static_cast<double>(font_->glyph(ch.code_point).left);
        offset += bearing;
        advance -= bearing;
    }
    glyph.x = static_cast<float>(start + offset);
    glyph.advance = static_cast<float>(advance);
    last_y_ = glyph.y;
    emit(glyph);
    if (offsets_)
        offsets_->push_back(offset);
}

void LineSetter::emit(const PositionedGlyph& glyph)
{
    if (GlyphReach* const reach = pass_.scope.glyph_reach)
        reach->note(glyph, font_->descender());
    else
        pass_.out->glyphs.push_back(glyph);
}

void LineSetter::place_object(const TextChar& ch, double pen, double baseline)
{
    const InlineObject& object = objects_[ch.object - 1];
    const InlineSpan& span = paragraph_.spans[ch.span];
    if (object.formula) {
        std::shared_ptr<const MathBox> box = set_formula(pass_, span).box;
        if (!box)
            return;
        pass_.out->math.push_back({.node = paragraph_.node,
                                   .span = ch.span,
                                   .x = pen,
                                   .y = baseline,
                                   .size = static_cast<double>(font_->size()),
                                   .display = span.display,
                                   .box = std::move(box),
                                   .color = pattern_.color});
        return;
    }
    PositionedImage& image = add_picture(
        pass_, {paragraph_.node, pen, baseline - object.ascent, ch.width, object.ascent}, span.src());
    image.thumb = is_remote_image(span.src()) ? kInlineThumbSize : 0;
    image.in_link = true;
    image.span = ch.span;
}

const LineSetter::Mark& LineSetter::mark_of_font()
{
    // The mark of a font is looked up once for all the lines that end in it.
    if (mark_.font != font_) {
        const char32_t code_point = cut_mark(*font_);
        const Glyph& glyph = font_->glyph(code_point);
        mark_ = {.font = font_, .code_point = code_point, .advance = glyph.advance_px(), .left = glyph.left};
    }
    return mark_;
}

void LineSetter::add_wrap_mark(Column column, double start, LinePlacing& placing)
{
    const Mark& mark = mark_of_font();
    placing.mark_advance = mark.advance;
    if (!wrap_mark_fits(start, placing.text_end, placing.mark_advance, column)) {
        placing.mark = LinePlacing::Mark::LeftOut;
        return;
    }
    placing.mark = LinePlacing::Mark::Shown;
    const double offset = placing.text_end + mark.left;
    emit({.code_point = mark.code_point,
          .role = pattern_.role,
          .x = static_cast<float>(start + offset),
          .y = last_y_,
          .advance = static_cast<float>(mark.advance - static_cast<float>(mark.left)),
          .color = kWrapMarkColor});
    if (offsets_)
        offsets_->push_back(offset);
}

}  // namespace quorvel::flow
