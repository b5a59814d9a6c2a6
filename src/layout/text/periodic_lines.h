#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "layout/text/line_table_cache.h"

namespace quorvel {
class Font;
}

namespace quorvel::flow {

/// The first byte from `from` on at which `text` stops reading as it read `period` bytes before, at most
/// `limit`: the bytes from `from` to there repeat with that period.
std::size_t end_of_period(const SpanText& text, std::size_t from, std::size_t period, std::size_t limit);

/// The bytes from `from` on that repeat the shortest period their first few thousand repeat, of at most
/// `PeriodicLines::kLongestPeriod`; nothing where they repeat none.
std::optional<LineTable::Repeats> repeats_from(const SpanText& text, std::size_t from);

/// The first byte, from `floor` on, from which the text up to `from` reads as it does `period` bytes later.
std::size_t start_of_period(const SpanText& text, std::size_t from, std::size_t period, std::size_t floor);

/// The lines of an earlier table of a paragraph of one run whose bytes past an edit repeat with a short
/// period, as "abc" or a few words again and again do. A line's breaking reads only the text from its start
/// to a little past its end, so two lines that begin at the same place of the period, within the stretch
/// that repeats, break alike, and so do the lines after each. Lines that begin at other places of the period
/// may still break alike: each place gives the next, so the pair of places the two begin at recurs within a
/// period's worth of lines, and once it recurs with every line between as long on both sides, every line
/// after is too. Either way the lines after an edit are the earlier ones from the line at the same depth on,
/// moved on by as many characters, and their depths stand to the bit where breaking them again puts them.
/// Where neither holds, an earlier line a few lines away may begin at the same place of the period: its lines
/// are taken moved down or up by a whole number of the depth's last bits, which keeps them where breaking
/// puts them up to the next power of two.
class PeriodicLines {
public:
    /// The longest period looked for, in bytes.
    static constexpr std::size_t kLongestPeriod = 64;
    /// Past text that does not repeat, how many bytes on the next stretch is looked for.
    static constexpr std::size_t kLookAgainAfter = 1 << 11;

    /// How wide the lines are and how far apart.
    struct Column {
        double width = 0;
        double pitch = 0;
    };

    /// The stretch that holds the byte `from` of the text after the edit, which begins at `floor` at the
    /// earliest, the byte where the edit ends; nothing where the text from `from` on does not repeat with
    /// such a period long enough to be worth it, or holds no character that takes room, or one that ends a
    /// line. The font is that of the one run, and the edit added `bytes_added` bytes. Where `earlier` knows
    /// no stretch there, the text is searched for one, which `searches` counts.
    static std::optional<PeriodicLines> of(const LineTable& earlier, const SpanText& text, std::size_t from,
                                           std::size_t floor, std::ptrdiff_t bytes_added, const Font& font,
                                           Column lines, std::size_t& searches);

    /// The stretch of `earlier` that repeats, where it lies past an edit that ends at byte `edit_end` of the
    /// text after it and added `bytes_added` bytes: the text there reads as it did, moved on. Nothing where
    /// none is left past the edit.
    static std::optional<LineTable::Repeats>
    repeats_after_edit(const LineTable& earlier, std::size_t edit_end, std::ptrdiff_t bytes_added);

    /// One past the last byte of the stretch, in the text after the edit.
    std::size_t end() const { return end_; }
    /// The stretch, to keep with the table of lines after the edit.
    LineTable::Repeats repeats() const { return {.from = from_, .end = end_, .period = period_}; }

    /// Told of each line broken again past the edit, the last of `table`, that the next begins at character
    /// `next` and byte `byte`, at depth `depth`: adds the earlier lines that follow it, moved, where they are
    /// known to break as they did; nothing where they are not.
    std::optional<LinesTaken> take(LineTable& table, std::size_t next, std::size_t byte, double depth);

private:
    /// The bytes that repeat, and how far a line's breaking reads from its start.
    struct Stretch {
        std::size_t from = 0;
        std::size_t end = 0;
        std::size_t period = 1;
        std::size_t read_past = 0;
    };

    PeriodicLines(const LineTable& earlier, Stretch stretch, std::ptrdiff_t bytes_added, double pitch)
        : earlier_(&earlier), from_(stretch.from), end_(stretch.end), period_(stretch.period),
          read_past_(stretch.read_past), bytes_added_(bytes_added), pitch_(pitch)
    {
    }

    /// The lines since the two sides last broke otherwise, each side a constant number of characters and
    /// bytes from the other: the places in the period at which the new lines began.
    struct InStep {
        std::ptrdiff_t chars = 0;
        std::ptrdiff_t bytes = 0;
        std::size_t last_line = 0;
        std::vector<std::size_t> places;
    };

    std::size_t place_of(std::ptrdiff_t byte) const
    {
        return static_cast<std::size_t>(byte - static_cast<std::ptrdiff_t>(from_)) % period_;
    }
    /// The stretch that the breaking before the edit found, past the byte `edit_end` where the edit ends.
    static std::optional<PeriodicLines> of_stretch(const LineTable& earlier, const SpanText& text,
                                                   LineTable::Repeats stretch, std::size_t floor,
                                                   std::ptrdiff_t bytes_added, const Font& font,
                                                   Column lines);
    /// Whether the lines that begin at `next` and at the earlier line `line` are known to break alike.
    bool breaks_alike(const LineTable& table, std::size_t line, std::size_t next, std::size_t byte);
    /// An earlier line a few from `line` that begins at the same place of the period as byte `byte`.
    std::optional<std::size_t> same_place_near(std::size_t line, std::size_t byte) const;
    /// The depth up to which the lines below an earlier one at `model_depth`, moved to `depth`, stand where
    /// adding the pitch line by line puts them; nothing where none do.
    std::optional<double> depths_end(double depth, double model_depth) const;
    /// Adds the earlier lines from `model` on, moved to begin at `next`, at `byte` and `depth`.
    std::optional<LinesTaken> take_from(LineTable& table, std::size_t model, std::size_t next,
                                        std::size_t byte, double depth);

    const LineTable* earlier_;
    std::size_t from_ = 0;  ///< The first byte of the stretch that repeats, in the text after the edit.
    std::size_t end_ = 0;   ///< One past its last.
    std::size_t period_ = 1;
    std::size_t read_past_ = 0;  ///< The most bytes a line's breaking reads from its start.
    std::ptrdiff_t bytes_added_ = 0;
    double pitch_ = 0;
    std::optional<InStep> in_step_;
    std::size_t misses_ = 0;  ///< Lines in a row told of that took none.
    bool hopeless_ = false;
};

}  // namespace quorvel::flow
