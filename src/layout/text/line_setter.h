#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "layout/text/line_breaking.h"

namespace quorvel::flow {

/// A line that has its characters and its place.
struct Line {
    std::span<const TextChar> chars;
    std::size_t first = 0;  ///< The number of its first character in the paragraph.
    LineEnding ending = LineEnding::Final;
    Column column{};
    double baseline = 0;
};

/// What a set line's glyphs take from its column beyond their offsets from the line's start: the start,
/// which its alignment finds, and the mark at its end, which stands only where it fits.
struct LinePlacing {
    enum class Mark : std::uint8_t { None, Shown, LeftOut };

    double width = 0;     ///< Of what is visible, where the start is not the column's.
    double text_end = 0;  ///< From the start: where the mark goes.
    double mark_advance = 0;
    BlockAlign align = BlockAlign::Start;
    bool stretched = false;  ///< Its gaps are widened to the column's width, or would be at another.
    Mark mark = Mark::None;
};

/// Where a line placed so begins in a column.
double line_start(const LinePlacing& placing, Column column);

/// How far from the page's left edge a glyph's place, a float, still tells its offset from its line's start
/// to far less than an advance unit.
inline constexpr double kPlacesTellOffsetsWithin = 65536;

/// The offset from its line's start of a glyph placed at `x` from `start`, as its place tells it where its
/// offset is a whole number of the fonts' advance units, as a glyph's is but in a line widened to its column.
double offset_from_place(float x, double start);

/// Whether a mark at `text_end` from the start of a line fits in its column.
bool wrap_mark_fits(double start, double text_end, double mark_advance, Column column);

/// Turns the lines of one paragraph, taken in order, into glyphs, pictures and formulas. A glyph stands at
/// its line's start plus its offset from there, summed from nothing, so that it can be placed again exactly
/// from another start.
class LineSetter {
public:
    /// `objects` and `links` may grow while lines are set, as long as what is added comes after them.
    LineSetter(Pass& pass, const Paragraph& paragraph, const std::vector<InlineObject>& objects,
               const std::vector<TextLink>& links);

    /// Where `offsets` is given, the offset of every glyph set from its line's start is added to it.
    void keep_offsets(std::vector<double>* offsets) { offsets_ = offsets; }

    /// Where `placing` is given, it takes how the line was placed in its column.
    void set(const Line& line, LinePlacing* placing = nullptr);

    /// Whether the pass reads no more of a line set from the start of this column than its size or its
    /// reach, which a line of one run's glyphs on its baseline tells from its width alone.
    bool reads_width_alone(Column column) const;
    /// Does for a line that cuts a word of such glyphs, `width` wide from the start of its column, what
    /// `set` does, where `reads_width_alone` holds; `first` is its first character.
    void set_cut_width(const TextChar& first, double width, Column column, double baseline);

private:
    struct Spacing {
        double start = 0;
        double stretch = 0;  ///< Added to every gap between two words.
        LinePlacing placing{};
    };

    /// How far down the glyphs of a line would reach, where the pass sizes lines rather than sets them.
    void note_size(const Line& line, TextSize& size) const;
    /// Reads the reach of a line of one run's glyphs, none raised, set from 0 where their places are sums,
    /// without placing each: a line past the first of a long text. False for any other line.
    bool reach_line(const Line& line, const Spacing& spacing, GlyphReach& reach, LinePlacing* placing);
    Spacing spacing(const Line& line) const;
    bool justifies(const Line& line) const;
    void restyle(const TextChar& ch, std::uint32_t link);
    /// The colour of a run's glyphs, as the style gives it; none in a measure, which shows nothing.
    Rgba run_color(const InlineSpan& span, InlineKind kind);
    Rgba color_of(const InlineSpan& span, InlineKind kind) const;
    std::uint32_t link_at(std::size_t index);
    void place(const TextChar& ch, double start, double offset, double baseline);
    void place_object(const TextChar& ch, double pen, double baseline);
    /// Notes the reach of a line set from 0 whose glyphs that are not spaces end at `text_end`.
    void note_reach(const TextChar& first, const Line& line, double text_end, bool any_text,
                    GlyphReach& reach, LinePlacing shape, LinePlacing* placing);
    /// The mark at the end of a cut line in the current font, as its glyph tells it.
    struct Mark {
        const Font* font = nullptr;
        char32_t code_point = 0;
        float advance = 0;  ///< In pixels.
        int left = 0;
    };
    const Mark& mark_of_font();
    void add_wrap_mark(Column column, double start, LinePlacing& placing);
    /// Adds a glyph to the result, or only reads it where the pass wants no more of it than its reach.
    void emit(const PositionedGlyph& glyph);

    Pass& pass_;
    const Paragraph& paragraph_;
    const std::vector<InlineObject>& objects_;
    const std::vector<TextLink>& links_;
    std::size_t next_link_ = 0;  ///< The first of `links_` that does not end before the character being set.
    std::uint32_t link_number_ = 0;  ///< Of that link, once a glyph has needed it.
    const Font* font_ = nullptr;
    PositionedGlyph pattern_;  ///< What the glyphs of the current run have in common.
    double last_y_ = 0;        ///< Of the glyph set last, on whose baseline a line's mark stands.
    Mark mark_;
    std::vector<double>* offsets_ = nullptr;
    /// The colours of runs without a relation, by their kind and role, as each was first found: a paragraph
    /// of many runs, as of words between formulas, asks the style for each only once. Made with the first
    /// colour asked for, so that a measure, which asks none, sets none of them up.
    std::optional<std::array<std::optional<Rgba>, 2 * kInlineKindCount>> colors_;
};

/// The font whose height and space the lines of a paragraph have, whatever its runs are set in.
const Font& base_font(const Pass& pass, const Paragraph& paragraph);

/// How far apart the lines of a paragraph in its base font stand.
double line_pitch(const Pass& pass, const Font& font);

}  // namespace quorvel::flow
