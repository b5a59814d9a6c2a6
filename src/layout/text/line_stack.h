#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "layout/engine/pass.h"
#include "layout/text/line_depths.h"
#include "layout/text/line_setter.h"
#include "layout/text/line_table_cache.h"
#include "layout/text/paragraph_lines.h"
#include "layout/text/set_paragraphs.h"

/// The lines of one paragraph stacked down its column, however they were found:
/// - `depth` and `lines` say where the next line stands, from the paragraph's top (kept apart from it, so
///   that lines stand at the same heights whether they are broken or replayed), and `last_line` where the
///   last one set stood;
/// - `add_line` sets a line that was broken, in the band, or notes its start where it falls outside;
///   `add_cut_line` sets one found from the bytes; `keep_line_starts` lends a table's lines left out;
/// - `room_beside_floats` is the column of the next line, clear of floats;
/// - `finish` and `mark_place_of_empty_text` end the paragraph, its caret's places among them.

namespace quorvel::flow {

class LineStack {
public:
    /// Where `record` is given, it takes the depth of every line set.
    LineStack(Pass& pass, const Paragraph& paragraph, Column column, double top,
              SetParagraph* record = nullptr)
        : pass_(pass), paragraph_(paragraph), font_(base_font(pass, paragraph)), column_(column), top_(top),
          pitch_(line_pitch(pass, font_)), record_(record)
    {
    }

    LineStack(const LineStack&) = delete;
    LineStack& operator=(const LineStack&) = delete;

    const Font& font() const { return font_; }
    Column column() const { return column_; }
    double top() const { return top_; }
    double pitch() const { return pitch_; }
    SetParagraph* record() const { return record_; }

    // Where the next line stands.
    /// Pitched lines set so far, and the depth of the next line's top below the paragraph's.
    std::size_t lines() const { return lines_; }
    double depth() const { return depth_; }
    /// The same of the last line set.
    std::size_t last_line_lines() const { return last_line_lines_; }
    double last_line_depth() const { return last_line_depth_; }
    double line_top() const { return top_ + depth_; }
    double baseline() const { return baseline_at(top_, depth_, font_); }
    /// Whether a line at the next one's place, reaching as far as `overhang` beyond the font, is in the band.
    bool in_band(Overhang overhang) const
    {
        return pass_.in_band(line_top() - overhang.above, baseline() + overhang.below + pitch_);
    }
    /// The depth below the top of the line under `to` lines that moved the next down, from that under
    /// `from`, as breaking them adds it up.
    double depth_after(std::size_t from, double depth, std::size_t to) const
    {
        return from < to ? depth_after_lines(depth, pitch_, to - from) : depth;
    }
    /// Whether a line, or a table's line start, was left out for being outside the band.
    bool left_lines_out() const { return left_lines_out_; }

    // Moving on.
    /// The next line stands under `lines` pitched lines, `depth` below the top, as lines found elsewhere
    /// leave it.
    void move_to(std::size_t lines, double depth)
    {
        lines_ = lines;
        depth_ = depth;
    }
    /// The last line set stood under `lines` lines, `depth` below the top.
    void set_last_line(std::size_t lines, double depth)
    {
        last_line_lines_ = lines;
        last_line_depth_ = depth;
    }
    /// Moves below `count` lines found elsewhere, the last of them now the last line set.
    void take_lines(std::size_t count)
    {
        last_line_lines_ = lines_ + count - 1;
        last_line_depth_ = depth_after(lines_, depth_, last_line_lines_);
        depth_ = depth_after(last_line_lines_, last_line_depth_, lines_ + count);
        lines_ += count;
    }
    /// Marks that lines were left out that no line start tells, as a guessed rest's.
    void leave_lines_out() { left_lines_out_ = true; }

    // Adding lines.
    /// The column of the next line, which moves down until floats leave it room for a letter.
    Column room_beside_floats();
    /// Sets a line that was broken, where it shows, and moves below it; `objects` are those its characters
    /// name.
    void add_line(LineSetter& setter, Line line, const std::vector<InlineObject>& objects);
    /// Sets a line that cuts a word of one run's glyphs, `width` wide, found from the bytes; `first` is its
    /// first character.
    void add_cut_line(LineSetter& setter, const TextChar& first, double width)
    {
        last_line_lines_ = lines_;
        last_line_depth_ = depth_;
        setter.set_cut_width(first, width, column_, baseline());
        depth_ += pitch_;
        ++lines_;
    }
    /// Lends the result lines `first` to `end` of a table as left out, rather than noting each.
    void keep_line_starts(const std::shared_ptr<const LineTable::Lines>& lines, std::size_t first,
                          std::size_t end);

    // Ending.
    /// The caret of a block without text stands where its first character will, clear of a list marker.
    void mark_place_of_empty_text();
    /// Where the paragraph ends, with the caret's place after a closing line break.
    double finish();

private:
    void add_line_start(TextPlace place, Column column);
    std::uint32_t glyphs_end() const { return static_cast<std::uint32_t>(pass_.out->glyphs.size()); }
    /// Whether the text ends in a line break, after which the caret stands on a line that has no glyph yet.
    bool ends_in_line_break() const;
    void mark_place_after_closing_break();

    Pass& pass_;
    const Paragraph& paragraph_;
    const Font& font_;
    const Column column_;
    const double top_;
    const double pitch_;
    SetParagraph* const record_;
    double depth_ = 0;
    std::size_t lines_ = 0;
    std::size_t last_line_lines_ = 0;
    double last_line_depth_ = 0;
    bool left_lines_out_ = false;
};

// Taken for every line, so kept where the line flow inlines them: a table's cells have a million lines of
// a few words, and a call for each costs as much as the step.
inline Column LineStack::room_beside_floats()
{
    const Floats& floats = pass_.floats;
    const double needed = std::min(column_.width, static_cast<double>(font_.size()));
    for (double top = line_top(); floats.any_below(top);) {
        const Column band = floats.band(column_, top, top + font_.height());
        const auto float_end = floats.first_end(column_, top, top + font_.height());
        if (band.width >= needed || !float_end)
            return band;
        top = *float_end;
        depth_ = static_cast<double>(top) - top_;
    }
    return column_;
}

[[gnu::always_inline]] inline void LineStack::add_line(LineSetter& setter, Line line,
                                                       const std::vector<InlineObject>& objects)
{
    const TextChar& first = line.chars.front();
    const Overhang overhang = overhang_of(line.chars, objects, font_);
    depth_ += overhang.above;
    last_line_lines_ = lines_;
    last_line_depth_ = depth_;
    line.baseline = baseline();
    if (in_band(overhang)) {
        LinePlacing placing;
        setter.set(line, &placing);
        if (record_)
            record_->lines.push_back({.depth = depth_, .placing = placing, .glyphs_end = glyphs_end()});
    } else {
        const TextPlace place{first.span, first.offset};
        add_line_start(place, line.column);
        if (record_)
            record_->lines.push_back(
                {.depth = depth_, .glyphs_end = glyphs_end(), .left_out = {{place.span, place.offset}}});
    }
    // Outside code, line breaks in a row make no empty lines.
    if (paragraph_.is_code() || !ends_line(first.code_point)) {
        depth_ += overhang.below + pitch_;
        ++lines_;
    }
}

inline double LineStack::finish()
{
    if (record_)
        record_->end = depth_;
    if (!paragraph_.is_code() && ends_in_line_break())
        mark_place_after_closing_break();
    return closing_at(top_, depth_, font_);
}

inline bool LineStack::ends_in_line_break() const
{
    const SpanText& text = paragraph_.spans.back().text;
    if (text.empty())
        return false;
    const char last = text.back();
    return last == '\n' || last == '\r';
}

}  // namespace quorvel::flow
