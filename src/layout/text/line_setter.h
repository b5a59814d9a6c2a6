#pragma once

#include <cstddef>
#include <cstdint>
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

/// Turns the lines of one paragraph, taken in order, into glyphs, pictures and formulas.
class LineSetter {
public:
    /// `objects` and `links` may grow while lines are set, as long as what is added comes after them.
    LineSetter(Pass& pass, const Paragraph& paragraph, const std::vector<InlineObject>& objects,
               const std::vector<TextLink>& links);

    void set(const Line& line);

private:
    struct Spacing {
        double start = 0;
        double stretch = 0;  ///< Added to every gap between two words.
    };

    /// How far down the glyphs of a line would reach, where the pass sizes lines rather than sets them.
    void note_size(const Line& line, TextSize& size) const;
    Spacing spacing(const Line& line) const;
    bool justifies(const Line& line) const;
    void restyle(const TextChar& ch, std::uint32_t link);
    Rgba color_of(const InlineSpan& span, InlineKind kind) const;
    std::uint32_t link_at(std::size_t index);
    void place(const TextChar& ch, double pen, double baseline);
    void place_object(const TextChar& ch, double pen, double baseline);
    void add_wrap_mark(const Line& line, double pen);

    Pass& pass_;
    const Paragraph& paragraph_;
    const std::vector<InlineObject>& objects_;
    const std::vector<TextLink>& links_;
    std::size_t next_link_ = 0;  ///< The first of `links_` that does not end before the character being set.
    std::uint32_t link_number_ = 0;  ///< Of that link, once a glyph has needed it.
    const Font* font_ = nullptr;
    PositionedGlyph pattern_;  ///< What the glyphs of the current run have in common.
};

/// The font whose height and space the lines of a paragraph have, whatever its runs are set in.
const Font& base_font(const Pass& pass, const Paragraph& paragraph);

}  // namespace quorvel::flow
