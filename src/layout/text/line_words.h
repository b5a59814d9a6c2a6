#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <vector>

#include "layout/text/paragraph_text.h"

namespace quorvel::flow {

/// The words of a text that breaks only at single spaces between words and holds nothing but glyphs, of fonts
/// that reach below the baseline to one depth or to two that lie less than a line apart: its lines are
/// spaced by the paragraph's font alone, so such a text is as high as its number of lines and the depth of
/// its last line, which its words' widths and the fonts of the words of that line alone decide. A table keeps
/// them for its cells that wrap, so that a cell whose lines a change of its column's width breaks otherwise
/// is broken again without reading its text, and measured again only where it gains or loses a line.
class LineWords {
public:
    /// The lines of the text in a line of one width, broken as `break_line` breaks them, with the widths of
    /// line in which they break alike.
    struct Broken {
        std::size_t lines = 0;
        BreakRooms rooms{};
        /// A character a line, as in every line narrower than the text's narrowest character: its rooms
        /// tell all that its words would.
        bool by_characters = false;
        /// How far below the baseline the fonts of the glyphs of the last line reach, which is the furthest
        /// any line's reach below the text's top, as the lines before it stand a line higher each.
        int descender = 0;
    };

    /// The words of a whole text as `LineFlow` reads it, which prose breaks with no mark, and the widths of
    /// the characters of the words wider than half a line `width` wide; nothing where it is not such a text,
    /// its lines `pitch` apart.
    static std::optional<LineWords> of(const Pass& pass, std::span<const TextChar> text, double width,
                                       double pitch);

    /// Nothing where a character is wider than the line, which `break_line` lets overrun it, or a word is
    /// that is to be cut and whose characters were not kept.
    std::optional<Broken> break_at(double width) const;

private:
    /// Widths in the font's advance units, which add up to what the characters' widths add up to, exactly.
    struct Word {
        std::uint16_t width = 0;
        std::uint16_t space_after : 14 = 0;
        /// A glyph of it, or the space after it, is of a font that reaches to the text's deeper depth.
        bool deep : 1 = false;
        bool one_char : 1 = false;  ///< A single character is never cut, and holds no width of its own.
    };
    /// How far below the baseline the fonts of a text reach: all of them to `shallow`, or some deeper.
    struct Depths {
        int shallow = 0;
        int deep = 0;
    };
    /// A word whose characters are kept, from `first` on in `characters_`, with the width of the mark that
    /// ends a line that cuts it.
    struct CutWord {
        std::uint32_t word = 0;
        std::uint32_t first = 0;
        std::uint16_t mark = 0;
    };

    /// The characters of a text's words, spaces left out, and the narrowest of them: in a line narrower
    /// than each, every one of them stands on a line of its own.
    struct Letters {
        std::uint32_t count = 0;
        std::uint16_t narrowest = 0;  ///< In advance units; 0 where one has no width.
    };

    /// What breaking reads of a text's words, where they are kept.
    struct Read {
        std::span<const Word> words;
        std::span<const CutWord> cuts;
        std::span<const std::uint16_t> characters;
        Letters letters;
        Depths depths{};
    };

    /// Reads a text's words into these a character at a time, for `of`.
    class Reader;
    /// Breaks words of which some may be cut a line at a time, for `break_cutting`.
    class CuttingBreak;

    /// The depths of a text's fonts, where they are two at most and each as a kept text holds it.
    static std::optional<Depths> depths_of(const Pass& pass, std::span<const TextChar> text);
    static std::optional<Broken> break_at(Read read, double width);
    /// The depth of the last line of a text broken so, which begins in the word `last_line`.
    static std::optional<int> last_line_depth(Read read, const Broken& broken, std::size_t last_line);
    /// The same in a line narrower than every character, which a column squeezed below a pixel is: each
    /// character is a word of its own there, on a line of its own, and a space goes with the one before it.
    static std::optional<Broken> break_letter_by_letter(Letters letters, double width);
    /// The same for words none of which has its characters kept, added up in whole advance units.
    static std::optional<Broken> break_whole_words(std::span<const Word> words, double width,
                                                   std::size_t& last_line);
    /// The same for words of which some may be cut, from the widths in pixels of their characters.
    static std::optional<Broken> break_cutting(Read read, double width, std::size_t& last_line);
    /// How far a word's width is wanted: past a line's width, and past where the rooms end after what the
    /// line holds before it, its width decides nothing more.
    struct Wanted {
        double line = 0;
        double used = 0;
        double beyond = std::numeric_limits<double>::infinity();

        bool passed(double width) const { return width > line && used + width > beyond; }
    };
    /// The width of a word, whose kept characters are given, without those that lines before took of it;
    /// summed only until it is no more wanted.
    static double width_from(const Word& word, std::span<const std::uint16_t> characters, std::size_t taken,
                             Wanted wanted);
    /// How many of the characters of a word too wide for the line `break_line` leaves on it; none where it
    /// would take one alone, which it does not cut.
    static std::size_t cut_length(std::span<const std::uint16_t> characters, double mark, double width,
                                  BreakRooms& held);

    friend class KeptWords;

    std::vector<Word> words_;
    std::vector<CutWord> cuts_;
    std::vector<std::uint16_t> characters_;
    Letters letters_{};
    Depths depths_{};
};

/// What a measure asks of the one paragraph of a cell's text, broken in lines `width` wide: its words, if
/// it has them.
struct LineWordsAsked {
    double width = 0;
    bool read = false;
    std::optional<LineWords> words{};
};

}  // namespace quorvel::flow
