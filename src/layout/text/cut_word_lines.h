#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "layout/text/paragraph_text.h"

namespace quorvel::flow {

/// How much of a run's text a line that cuts a word takes: its characters and their bytes.
struct CutLine {
    std::size_t chars = 0;
    std::size_t bytes = 0;
    /// Whether its characters and the next one may all be of one width, as their sum tells: never false
    /// where they are.
    bool alike = false;
    /// Whether its characters and all that was read past them are of one width and one size in bytes, so
    /// that a line cut from any of them is as long and reads as far.
    bool even = false;
    /// In pixels: how wide its characters are together; the widest line they fit in with the mark after
    /// them, which holds for every wider line (none where the line takes one character alone); and the
    /// narrowest one that the next character and the mark pass, which holds for every narrower line.
    double width = 0;
    double fits = 0;
    double needed = 0;
};

/// Finds the lines of a word wider than a whole line straight from the bytes of its run, as `break_line`
/// breaks them in prose, without reading its characters into `TextChar`s first: a line that a word without
/// a space fills from edge to edge is a sum of its characters' widths, and a letter typed near the start of
/// a very long one moves every cut after it.
class CutWordLines {
public:
    /// What a line found so must tell: only where it ends, or also that it is set as `break_line` and the
    /// setter set it, which a measure takes for all it finds of the line.
    enum class Use : std::uint8_t { Lines, Measure };

    /// For the characters of one font in lines `width` wide, which words no wider than `uncut` overrun.
    CutWordLines(const Font& font, double width, double uncut, Use use = Use::Lines);

    /// The line that begins at byte `from` of `text`, where a word begins there that the line cuts; nothing
    /// where the word ends before the line does, or its first character is wider than the line, which
    /// `break_line` then decides. For a measure, also nothing where the word ends before it passes
    /// `CutLine::needed` by a character, since the rest of it would narrow the widths the line holds in, or
    /// a tab is met, which the setter places apart.
    std::optional<CutLine> line_at(const SpanText& text, std::size_t from);

    /// Whether lines of this width cut words at all, rather than let them overrun.
    bool cuts() const { return cuts_; }

private:
    /// The widths of the characters of a line added up so far, and their count.
    struct Sum {
        std::int64_t used = 0;
        std::size_t count = 0;
        std::size_t roomless = 0;  ///< Of those, the characters that take no room.
        std::int64_t first = 0;    ///< The width of the first.
        std::size_t first_bytes = 0;
        /// Whether a character of another width or size than the first was added.
        bool uneven = false;
    };

    /// A line's sum as its characters are added: the line found once it passes the cut, and, for a measure,
    /// the width past which the word's characters show that it holds.
    struct Scan {
        Sum sum;
        std::optional<CutLine> cut;
        std::int64_t needed = 0;
    };
    /// What adding the next characters of a word to a line told.
    enum class Added : std::uint8_t { Characters, WordEnds, RoomlessFull };

    /// Adds the ASCII letters of known widths from `at` on, or else the one character there, to the sum,
    /// noting where the last added begins, in `last`, and its width, in `units`.
    Added add_characters(std::string_view bytes, std::size_t& at, std::int64_t cut_from, Scan& scan,
                         std::size_t& last, std::int64_t& units);
    /// The line of the characters before the last, which took it past the most that take no room, `bytes`
    /// long.
    CutLine line_of_roomless(const Sum& sum, std::size_t bytes) const;
    /// The line cut before the last character added, `units` wide, its characters `bytes` long.
    CutLine cut_before(const Sum& sum, std::int64_t units, std::size_t bytes) const;
    /// Whether the line cut holds, now that the character at `at` of `bytes` is the next.
    bool holds(const Scan& scan, std::int64_t units, std::string_view bytes, std::size_t at) const;
    /// Notes whether the ASCII characters of `bytes` from `from` to `to`, just added, are as the first.
    void note_ascii_evenness(std::string_view bytes, std::size_t from, std::size_t to, Sum& sum) const;

    /// Adds the ASCII characters of known widths from `at` on, until the sum passes `limit` or a character
    /// of another kind comes; whether it added any.
    bool add_ascii(std::string_view bytes, std::size_t& at, std::int64_t limit, Sum& sum,
                   std::int64_t& last) const;
    /// Adds the characters of three bytes from `at` on whose widths are at hand among those met, until the
    /// sum passes `limit` or another comes, noting where the last added begins and its width; whether it
    /// added any.
    bool add_remembered(std::string_view bytes, std::size_t& at, std::int64_t limit, Sum& sum,
                        std::size_t& last, std::int64_t& units) const;
    /// A character's width in the font's advance units, which add up exactly as the widths in pixels do;
    /// nothing for one that ends a word, or whose width is no whole number of them.
    std::optional<std::int64_t> units_of(char32_t code_point);
    /// The piece of a text that holds byte `at`.
    std::size_t piece_holding(const SpanText& text, std::size_t at);

    /// Wider than any line, so that a sum that holds it passes every limit.
    static constexpr std::int64_t kNotAtHand = std::int64_t{1} << 40;

    const Font& font_;
    /// In advance units: a sum of them passes the line's edge where it passes the floor of its width.
    std::int64_t width_;
    std::int64_t mark_;
    bool cuts_;
    /// Whether a line holds only so many characters that take no room, as where no word overruns it.
    bool counts_roomless_ = false;
    Use use_;
    /// By a character's first byte, those of the ASCII letters met, which most long words are made of;
    /// `kNotAtHand` for the others.
    std::array<std::int64_t, 256> units_;
    /// Of the characters other than ASCII met, the last of each value of their lowest bits, with its width
    /// in advance units or -1 for none.
    struct Remembered {
        char32_t code_point = 0;
        std::int64_t units = -1;
    };
    static constexpr std::size_t kRemembered = 512;
    std::array<Remembered, kRemembered> remembered_{};
    /// The piece that the last line began in, and the text it is of.
    const SpanText* piece_of_ = nullptr;
    std::size_t piece_ = 0;
    std::size_t piece_start_ = 0;
    std::size_t piece_end_ = 0;
};

}  // namespace quorvel::flow
