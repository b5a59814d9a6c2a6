#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "layout/text/earlier_lines.h"
#include "layout/text/line_breaking.h"
#include "layout/text/shifted_stretches.h"

namespace quorvel::flow {

/// Whether a run is a picture, whose size may change while the text does not, as it loads.
inline bool is_picture(const InlineSpan& span)
{
    return span.kind == InlineKind::Image;
}

/// Whether a run is a picture or a note mark, which put out more than the glyphs of their line.
inline bool is_picture_or_note(const InlineSpan& span)
{
    return is_picture(span) || span.kind == InlineKind::FootnoteRef;
}

/// Where a table of a paragraph's lines, broken ahead of the layout that places them a part at a time,
/// stands: where its next line begins, the lines above it and how deep they reach, and whether the text
/// has ended.
struct TableFrontier {
    TextPlace next{};
    std::size_t lines = 0;
    double depth = 0;
    bool ended = false;
};

/// Where the lines of a long paragraph begin, so that only those in view need be read again.
struct LineTable {
    /// Everything that decides where the lines break.
    struct Key {
        NodeId node = kNoNode;
        Stamp stamp = 0;
        std::size_t fonts_hash = 0;      ///< Of the faces and sizes of every role.
        std::size_t run_fonts_hash = 0;  ///< Of what, beside the runs themselves, sets their fonts.
        double width = 0;
        double line_spacing = 0;
        bool auto_links = false;
        BlockRole role = BlockRole::Paragraph;
        FontRole font{};
        /// Of a paragraph that holds a picture, the image cache's count of changes to the sizes it answers
        /// (`ImageCache::sizes_changed`) when the lines were broken: a table is taken up only while no
        /// picture's size has changed since; 0 for a paragraph without one.
        std::uint64_t picture_sizes = 0;

        bool operator==(const Key&) const = default;
    };

    struct Entry {
        std::size_t first = 0;
        LineBreak extent{};
        TextPlace place{};
        double top = 0;  ///< From the top of the paragraph.
        /// How far a formula in the line reaches above the font, which moves its baseline down.
        double above = 0;
        /// How far one reaches below it, which moves the next line down and brings the line into a band
        /// below its font's pitch.
        double below = 0;
    };

    /// How far an edit moved the lines after it: their numbers among the paragraph's characters, their runs,
    /// their places in their runs and their depths.
    struct Shift {
        std::ptrdiff_t chars = 0;
        std::ptrdiff_t spans = 0;
        std::ptrdiff_t offset = 0;
        std::ptrdiff_t bytes = 0;
        double depth = 0;

        Shift operator+(const Shift& more) const
        {
            return {chars + more.chars, spans + more.spans, offset + more.offset, bytes + more.bytes,
                    depth + more.depth};
        }
        bool operator==(const Shift&) const = default;
    };

    /// What a run of lines, as they were found, tells of an even stretch (`LineBreak::even`) through it:
    /// whether all of them are even lines of one length, in one run of the text, each beginning where the one
    /// before it ends and as many bytes on from it as each other; and its first and last lines, to tell
    /// whether it goes on from the lines before it, once they are moved alike.
    struct EvenRun {
        std::size_t count = 0;
        bool even = false;
        std::size_t line_bytes = 0;  ///< Of each line but the last, where it holds two or more.
        Entry first{};
        Entry last{};
    };

    /// What a run of lines, as they were found, tells of how far down each stands: whether each stands one
    /// step, the same for all, below the one before it, each on a grid of depths fine and wide enough that
    /// adding and taking away such depths is exact, and all reach as far above the font; and the fewest runs
    /// of the text that a line holds up to the start of the next, and the most. So a rule that takes lines at
    /// the depths of others a few lines away knows from a run's sum that they stand alike, without reading
    /// its lines.
    struct SteadyRun {
        bool steady = false;
        double step = 0;   ///< From each line to the next, where there are two or more.
        double above = 0;  ///< How far the formulas of each line reach above the font.
        std::size_t fewest_runs = std::numeric_limits<std::size_t>::max();
        std::size_t most_runs = 0;  ///< The most runs a line holds up to the next.

        /// Whether `depth` is a whole number of 2^-24 pixels, within 2^28 pixels: sums and differences of
        /// such depths that stay within the bound are exact.
        static bool on_grid(double depth)
        {
            constexpr double kUnits = 1 << 24;
            constexpr double kBound = 1 << 28;
            const double units = depth * kUnits;
            return depth > -kBound && depth < kBound &&
                   units == static_cast<double>(static_cast<std::int64_t>(units));
        }
        /// The runs that `line` holds up to the start of `next`, the one the next begins in included.
        static std::size_t runs_held(const Entry& line, const Entry& next)
        {
            return next.place.span - line.place.span + (next.place.offset > 0 ? 1 : 0);
        }
        static SteadyRun of(const Entry& line) { return {.steady = on_grid(line.top), .above = line.above}; }
        /// Adds to `sum`, of `count` lines that end with `last`, the sum `later` of `later_count` lines that
        /// begin with `next`.
        static void add(SteadyRun& sum, std::size_t count, const Entry& last, const SteadyRun& later,
                        std::size_t later_count, const Entry& next)
        {
            const double step = next.top - last.top;
            const double held = count >= 2 ? sum.step : later_count >= 2 ? later.step : step;
            sum.steady = sum.steady && later.steady && step == held &&
                         (later_count < 2 || later.step == held) && later.above == sum.above;
            sum.step = held;
            const std::size_t between = runs_held(last, next);
            sum.fewest_runs = std::min({sum.fewest_runs, later.fewest_runs, between});
            sum.most_runs = std::max({sum.most_runs, later.most_runs, between});
        }
    };

    /// What the store of a table's lines keeps of each run of them.
    struct LineRunSum {
        EvenRun even{};
        SteadyRun depths{};
    };

    /// How the lines' store reads a line moved by the edits before it.
    struct LineMoves {
        static constexpr std::size_t kStretch = 1024;
        static constexpr bool kJoinsShortRuns = true;
        using Sum = LineRunSum;

        static void add(LineRunSum& sum, const Entry& line)
        {
            add(sum, LineRunSum{.even = {.count = 1, .even = line.extent.even, .first = line, .last = line},
                                .depths = SteadyRun::of(line)});
        }
        static void add(LineRunSum& sum, const LineRunSum& later)
        {
            if (later.even.count == 0)
                return;
            if (sum.even.count == 0) {
                sum = later;
                return;
            }
            SteadyRun::add(sum.depths, sum.even.count, sum.even.last, later.depths, later.even.count,
                           later.even.first);
            join(sum.even, later.even);
        }
        /// `later` after `sum`, both of lines.
        static void join(EvenRun& sum, const EvenRun& later)
        {
            const Entry& end = sum.last;
            const Entry& next = later.first;
            const std::size_t bytes = next.place.byte - end.place.byte;
            sum.even = sum.even && later.even && next.extent.length == end.extent.length &&
                       next.place.span == end.place.span && next.first == end.first + end.extent.length &&
                       next.place.byte >= end.place.byte && (sum.count < 2 || sum.line_bytes == bytes) &&
                       (later.count < 2 || later.line_bytes == bytes);
            sum.line_bytes = bytes;
            sum.count += later.count;
            sum.last = later.last;
        }

        static Entry moved(Entry line, const Shift& shift)
        {
            line.first = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(line.first) + shift.chars);
            line.place.span =
                static_cast<std::uint32_t>(static_cast<std::ptrdiff_t>(line.place.span) + shift.spans);
            line.place.offset =
                static_cast<std::uint32_t>(static_cast<std::ptrdiff_t>(line.place.offset) + shift.offset);
            line.place.byte =
                static_cast<std::size_t>(static_cast<std::ptrdiff_t>(line.place.byte) + shift.bytes);
            line.top += shift.depth;
            return line;
        }
        static Shift then(const Shift& earlier, const Shift& later) { return earlier + later; }
    };

    /// The lines, in stretches of about a thousand that the tables of a paragraph's later states share, each
    /// read moved by what the edits before it added; so that a table after an edit costs the lines that it
    /// broke again.
    using Lines = ShiftedStretches<Entry, Shift, LineMoves>;

    Key key;
    Lines lines{};
    std::vector<TextLink> links{};
    double end = 0;  ///< The top of a line after the last.
    /// Whether a run of the paragraph may hold a bare address, or a picture's written one.
    bool marks_addresses = true;
    /// Whether its running text may hold a bare address, which only a whole breaking links: a paragraph of
    /// many links whose text between them holds no "://" is broken again around an edit as any other.
    bool marks_bare_addresses = true;
    /// The runs that the search for the addresses of pictures written in the text reads, rising (those that
    /// `reads_for_written_addresses` tells), where a paragraph that marks addresses is long: found with the
    /// first breaking and kept past each edit, the runs it wrote looked at again; nothing where not known.
    std::optional<std::vector<std::uint32_t>> address_runs{};
    /// Bytes of the text of a paragraph of one run that read as they do `period` bytes later, from `from` to
    /// `end`, as the breaking after the last edit found them; so that the next need not read them again.
    struct Repeats {
        std::size_t from = 0;
        std::size_t end = 0;
        std::size_t period = 0;
    };
    std::optional<Repeats> repeats{};
    /// The stretches of the runs of a paragraph of many that repeat a short period, from `from` to `end` in
    /// the runs of the paragraph the table was made for: found by the first breaking, and kept past each edit
    /// but for the runs it wrote, in order.
    /// How far a formula reaches above its baseline and below it, in em of its font.
    struct RunReach {
        float height = 0;
        float depth = 0;
        bool formula = false;

        bool operator==(const RunReach&) const = default;
    };
    /// The longest period of runs looked for one period at a time; longer ones are told by the runs alike
    /// that recur at that distance.
    static constexpr std::size_t kLongestRunPeriod = 8;
    struct RunRepeats {
        std::size_t from = 0;
        std::size_t end = 0;
        std::size_t period = 1;
        /// How far the formulas at each place of the period from `from` reach, as all but a few there do: one
        /// for each place.
        std::vector<RunReach> usual{};
    };
    std::vector<RunRepeats> run_repeats{};
    /// The formulas of those stretches that reach otherwise than most at their place in the period, rising.
    struct UnusualReach {
        std::size_t span = 0;
        RunReach reach;
    };
    std::vector<UnusualReach> unusual_reaches{};
};

/// A table of a paragraph's lines broken ahead a part at a time, and where it stands; with the document it
/// was broken for, for the next edit to be told from.
struct LinesAhead {
    LineTable table;
    TableFrontier frontier{};
    Document doc{};
};

LineTable::Key line_table_key(const Pass& pass, const Paragraph& paragraph, double width);

/// Tells each of the table's lines the byte of its start, from the character it begins at.
void fill_byte_offsets(LineTable& table, const Paragraph& paragraph);

/// Where the breaking of a paragraph after an edit goes on past earlier lines taken as they are, moved: the
/// character the next line begins with, its place in the runs, and its depth.
struct LinesTaken {
    std::size_t next = 0;
    TextPlace place{};
    double depth = 0;
};

/// The line of an earlier table that begins at `depth`, to the bit (`earlier_line_at_depth`).
inline std::optional<std::size_t> earlier_line_at_depth(const LineTable::Lines& lines, double depth)
{
    return earlier_line_at_depth(
        lines.size(), [&lines](std::size_t line) { return lines[line].top; }, depth);
}

/// The lines after line `first` that go on from it as lines of an even stretch (`LineBreak::even`) of its
/// length: each begins where the one before it ends, in the first run, as many bytes on from it as each
/// other; up to the first that is not even or is of another length, which is counted too, as it begins at
/// the end of an even one.
struct EvenFollowers {
    std::size_t lines = 0;
    std::optional<std::size_t> line_bytes{};  ///< How many bytes each begins after the one before it.
    /// The lines read one by one to tell it, where the sums of the table's runs did not.
    std::size_t read = 0;
};
EvenFollowers even_lines_after(const LineTable::Lines& lines, std::size_t first);

/// What an edit changed in the text of a paragraph of one run: the bytes from `from` on to `end` are new,
/// and those after them were there before, moved on by `bytes_added` bytes and `chars_added` characters.
struct TextEdit {
    std::size_t from = 0;
    std::size_t end = 0;
    std::ptrdiff_t bytes_added = 0;
    std::ptrdiff_t chars_added = 0;
};

/// The edit that makes `now` of `before`, from the first character in which they part to the last; nothing
/// where they read alike.
std::optional<TextEdit> text_edit(const SpanText& before, const SpanText& now);

/// What an edit changed in the runs of a paragraph: both states read alike up to `start`, and the characters
/// from `end` on, to the paragraph's end, were there before from `end_before` on, `chars_added` characters
/// earlier. A place at the end of a run stands at the start of the next.
struct RunsEdit {
    TextPlace start;
    TextPlace end;
    TextPlace end_before;
    std::ptrdiff_t chars_added = 0;

    /// How the lines that begin in the run of `end_before` move, and those in the runs after it.
    LineTable::Shift in_last_run() const;
    LineTable::Shift after_last_run() const;
};

/// The edit that makes the runs `now` of `before`; nothing where they read alike.
std::optional<RunsEdit> runs_edit(InlineSpansView before, InlineSpansView now);

/// The characters of a paragraph's runs from one place to a later one.
std::size_t chars_between(InlineSpansView spans, TextPlace from, TextPlace to);

/// The table of an earlier state of a paragraph, and the edit that made the paragraph of that state.
struct EditedLines {
    const LineTable* earlier = nullptr;
    RunsEdit edit;
};

/// The tables of the few paragraphs that were last seen to run out of view.
class LineTableCache {
public:
    /// Null when there is none; else valid until the next call.
    const LineTable* find(const LineTable::Key& key);

    /// The table of the paragraph as it was before an edit in its runs, laid out as `key` says but for the
    /// paragraph's stamp and the roles of the runs that the edit changed, and without bare addresses, which
    /// may set letters otherwise; nothing where there is none. Valid until the next call.
    std::optional<EditedLines> find_edited(const LineTable::Key& key, const Paragraph& paragraph);

    /// Keeps a table of a paragraph of `doc` whose places still lack their byte offsets, in place of the
    /// one used longest ago.
    void store(LineTable table, const Paragraph& paragraph, const Document& doc);
    /// The same of a table whose places have their byte offsets.
    void store_filled(LineTable table, const Document& doc);

    /// Whether the runs of `node` hold a picture. The runs of a long paragraph that hold none are kept, so
    /// that after an edit only the chunks of runs that it wrote are read.
    bool holds_pictures(NodeId node, const InlineSpans& runs);

private:
    struct Kept {
        LineTable table;
        Document doc;  ///< Whose paragraph the table is of, for the next edit to be told from.
    };

    std::vector<Kept> tables_;  ///< The one used last is at the end.
    /// The latest runs of a long paragraph found to hold no picture.
    struct PictureFree {
        NodeId node = kNoNode;
        InlineSpans runs;
    };
    PictureFree picture_free_;
};

}  // namespace quorvel::flow
