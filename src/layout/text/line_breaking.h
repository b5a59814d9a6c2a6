#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "foundation/bit_count.h"
#include "layout/text/paragraph_text.h"

namespace quorvel::flow {

enum class LineEnding : std::uint8_t {
    Wrapped,  ///< The next word did not fit.
    Cut,      ///< In the middle of a word that is wider than a whole line.
    Final,    ///< At a line break, or with the text.
};

/// Which lines end with the mark that the text goes on in the next.
enum class WrapMarks : std::uint8_t {
    AtCuts,       ///< Only those that end within a word.
    AtEveryWrap,  ///< Every line that does not end at a line break.
};

struct LineBreak {
    std::size_t length = 0;  ///< In characters, with trailing spaces and the line break.
    LineEnding ending = LineEnding::Final;
    /// A cut whose characters, and the first of the next line, are all of one width, one font and one
    /// length in bytes, as CJK set as one word is: a line cut from any of them is as long. Only a table of
    /// lines tells it, and only of the lines it broke from their characters.
    bool even = false;
};

/// The most characters that take no room, such as joiners, marks that sit on the letter before or
/// zero-width spaces, that a line holds: past them a word is cut as one wider than the line, so that a long
/// run of them makes many short lines rather than one of millions of glyphs. Where a word may overrun its
/// line uncut, as in the narrowest forms of a cell, they are not counted.
inline constexpr std::size_t kMostRoomlessOnLine = 256;

/// How much of the text, which must not be empty, goes on a line of this width: at least one character. A
/// line that is to end with a mark leaves room for it. Where `rooms` is given, it is narrowed to the widths
/// of line in which the line breaks at the same place.
LineBreak break_line(const Pass& pass, std::span<const TextChar> text, double width, WrapMarks marks,
                     BreakRooms* rooms = nullptr);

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

/// The words of many texts, each with the number of lines of the height it was given, kept one after another
/// so that breaking one again reads a record and its words, which lie together, rather than a look-up and
/// the heap of each. A text is known by the number of its cell, so that a table's plan keeps no number of
/// its own for each cell that wraps; the records of 64 neighbouring numbers lie together, those of the
/// numbers that keep none take no room, and a table of which few cells wrap pays a byte at most for each
/// other cell. The records of neighbouring cells of a long table mostly differ in their words alone, which
/// then take 12 bytes of each.
class KeptWords {
public:
    /// Keeps the words of the text of `key`, which has that many lines and is of a cell of that level, in
    /// place of those it kept before, whose room its words take where they fit in it, as those of a cell
    /// measured again mostly do. Where they are too many to be kept, it keeps none.
    void keep(std::uint32_t key, const LineWords& words, std::size_t lines, int level, int depth);
    /// Gives up the words of the text of `key`, where it keeps any.
    void drop(std::uint32_t key);
    bool holds(std::uint32_t key) const
    {
        return key / kPageKeys < pages_.size() &&
               (pages_[key / kPageKeys].held >> (key % kPageKeys) & 1) != 0;
    }

    /// The text of `key` must be held here, and so below.
    std::optional<LineWords::Broken> break_at(std::uint32_t key, double width) const;
    /// Ask the memory for what breaking a text reads, ahead of its turn: where its record lies, and then,
    /// once that has come, its record and its words. A loop over many texts that lie apart asks for each a
    /// few turns before it breaks it, so that the waits overlap. Any key may be given.
    void read_record_ahead(std::uint32_t key) const;
    void read_words_ahead(std::uint32_t key) const;
    std::size_t lines(std::uint32_t key) const { return find(key)->lines(); }
    /// How far below the baseline its last line reaches, in those lines.
    int depth(std::uint32_t key) const
    {
        const Text kept = *find(key);
        return kept.shallow() - (kept.last_deep ? static_cast<int>(kept.deeper) : 0);
    }
    void set_lines(std::uint32_t key, std::size_t lines, int depth);
    int level(std::uint32_t key) const { return find(key)->level(); }
    /// The room that the texts and their words take, which a long table's plan keeps for most of its cells.
    std::size_t held_bytes() const;

private:
    /// Where the words of a text lie, apart from its record: where they begin in `words_`, their number,
    /// whether some are to be cut, the text's level and its shallower reach below the baseline.
    struct Apart {
        std::uint32_t words = 0;
        std::uint16_t word_count : 15 = 0;
        std::uint16_t cut : 1 = 0;
        std::int8_t level = 0;
        std::int8_t descender = 0;
    };
    /// The most words that a text may keep within its record, where none is to be cut and it has as few
    /// lines as `kMostLinesWithin`: a cell of a long table mostly holds a word or two, a name or a number.
    static constexpr std::size_t kWordsWithin = 2;
    /// The most lines of such a text, which the record keeps beside the number of its words, its level and
    /// its shallower reach below the baseline, a byte each as two's complement, in place of its number of
    /// lines alone.
    static constexpr std::uint32_t kMostLinesWithin = 3;
    /// The bit of the rest of a record with its words within that tells that some of them are to be cut.
    static constexpr std::uint32_t kCutWithin = 1u << 20;
    /// A text is kept for each cell of a long table that wraps, so it keeps only what every text has, in 16
    /// bytes, or in 12 where its page packs it (`Page`): its words, within the record where they are few,
    /// also where one of them is to be cut, or where they begin in `words_` and how many they are. One with
    /// words to be cut keeps where those and their characters lie in a record of `cut_records_`; any other,
    /// the count of its characters, spaces left out, and the narrowest one's width, which `letters` reads. A
    /// text of more words or characters than a cell holds, of a character wider than a line of a few letters,
    /// or of a level or a reach below the baseline beyond a byte, is not kept: it is measured again; nor is
    /// one broken into more lines than `lines` holds.
    struct Text {
        union {
            Apart apart{};
            /// Each as the bits of a `LineWords::Word`.
            std::array<std::uint32_t, kWordsWithin> words_within;
        };
        std::uint32_t within : 1 = 0;     ///< Its words are `words_within`, and `rest` holds the rest.
        std::uint32_t last_deep : 1 = 0;  ///< Its last line reaches to the deeper depth.
        std::uint32_t deeper : 7 = 0;     ///< How much deeper the other of its `LineWords::Depths` is.
        /// Its number of lines; for words within, that in its lowest bits, and above them the number of
        /// its words, its level, its shallower reach below the baseline and whether it keeps cuts.
        std::uint32_t rest : 23 = 0;
        /// The number of its record of cuts, or its count of characters and, above it, its narrowest one.
        std::uint32_t cuts_or_letters = 0;

        std::size_t lines() const { return within ? rest & kMostLinesWithin : rest; }
        std::size_t word_count() const { return within ? (rest >> 2) & 3 : apart.word_count; }
        int level() const { return within ? static_cast<std::int8_t>(rest >> 4 & 0xff) : apart.level; }
        int shallow() const { return within ? static_cast<std::int8_t>(rest >> 12 & 0xff) : apart.descender; }
        bool cut() const { return within ? (rest & kCutWithin) != 0 : apart.cut; }
        void set_cut(bool cut)
        {
            if (!within)
                apart.cut = cut;
            else
                rest = cut ? rest | kCutWithin : rest & ~kCutWithin;
        }
        /// The words kept within.
        std::array<LineWords::Word, kWordsWithin> words_inside() const
        {
            return {std::bit_cast<LineWords::Word>(words_within[0]),
                    std::bit_cast<LineWords::Word>(words_within[1])};
        }
    };
    static_assert(sizeof(Text) == 16);
    /// The most lines a kept text may have, which `break_at` answers for no more.
    static constexpr std::uint32_t kMostLines = (1u << 23) - 1;
    static constexpr unsigned kLetterCountBits = 20;
    static constexpr std::uint32_t kMostLetters = (1u << kLetterCountBits) - 1;
    static constexpr std::uint32_t kWidestNarrowest = (1u << (32 - kLetterCountBits)) - 1;
    static constexpr int kMostDeeper = (1 << 7) - 1;
    /// The words to be cut of one or more texts: the cells of a column often repeat a long word, and those
    /// of a text are where in it they are, so such texts share one.
    struct Cuts {
        std::uint32_t cuts = 0;  ///< Where its words to be cut begin in `cuts_`, and so on.
        std::uint32_t cut_count = 0;
        std::uint32_t characters = 0;
        std::uint32_t character_count = 0;
        std::uint32_t texts = 0;  ///< That share it; none where it is given up.
    };
    /// The records of cuts kept last, one for each of a few kinds of words to be cut, which a text whose
    /// words to be cut are the same shares: the cells of a table come a row apart in each column, and few
    /// words long enough to be cut take turns in one.
    static constexpr std::size_t kRecentCuts = 64;

    /// Whether a text's words fit the record of a text.
    static bool fits(const LineWords& words, int level);
    /// The record of a text, with its words within it where they fit there; else those are yet to be given
    /// their place in `words_`, and its cuts theirs.
    static Text record_of(const LineWords& words, std::size_t lines, int level, int depth);
    /// Moves the words of a text kept within its record to `words_`, where it is to have more lines than
    /// the record holds beside them.
    void move_apart(Text& text);
    /// What a text tells of its characters for a line narrower than each: nothing where it keeps cuts.
    static LineWords::Letters letters(const Text& text);
    /// Keeps the words to be cut of a text, and their characters, where it has any.
    void keep_cuts(Text& text, const LineWords& words);
    /// A record of cuts kept lately that holds those of `words`, to be shared, and where in
    /// `recent_cuts_` such a record is looked for.
    std::optional<std::uint32_t> recent_cuts_alike(const LineWords& words) const;
    static std::size_t recent_slot(const LineWords& words);
    void drop_cuts(Text& text);
    /// The same in the room of those a text kept before, where they fit in it; false where they do not.
    bool keep_cuts_instead(Text& text, const LineWords& words);
    /// Moves the words of the texts kept together, once those given up take as much room as they, and the
    /// same, on their own, for their words to be cut and their characters: each is set in order only when it
    /// wastes room itself, and the words only once those given up are one for `kRecordsPerWordGivenUp`
    /// records at least, which their move reads.
    void compact_if_wasteful();
    static constexpr std::size_t kRecordsPerWordGivenUp = 8;
    void compact_words();
    void compact_cuts();

    /// The texts of the keys from a multiple of `kPageKeys` on: which of them are held, and, after a word
    /// that tells how they are kept, their records in the order of their keys. Where each of them is of a
    /// level of 0 or 1, has fewer than `kMostPackedLetters` characters or a record of cuts numbered below
    /// `kMostPackedCuts`, fewer than `kMostPackedLines` lines, and the same reach below the baseline as the
    /// others, as the cells of a long table mostly do, that reach stands in the first word and each record
    /// takes `kPackedWords` words; else each is a `Text`.
    static constexpr std::uint32_t kPageKeys = 64;
    struct Page {
        std::uint64_t held = 0;
        std::vector<std::uint32_t> records{};
    };
    static constexpr std::size_t kPackedWords = 3;
    static constexpr std::size_t kTextWords = sizeof(Text) / sizeof(std::uint32_t);
    static constexpr std::uint32_t kMostPackedLetters = 1u << 12;
    static constexpr std::uint32_t kMostPackedCuts = 1u << 24;
    static constexpr std::uint32_t kMostPackedLines = 1u << 17;
    /// How a page keeps its records, the word before them: packed or as `Text`s, and for packed ones the
    /// depths that each of them has, the byte that a `Text` within keeps of its shallower one and how much
    /// deeper the other is.
    struct PageWay {
        std::uint32_t word = 0;

        static PageWay packing(std::uint32_t shallow, std::uint32_t deeper)
        {
            return {1u | shallow << 1 | deeper << 9};
        }
        bool packed() const { return (word & 1) != 0; }
        std::uint32_t shallow() const { return word >> 1 & 0xff; }
        std::uint32_t deeper() const { return word >> 9 & 0x7f; }
        /// The way of a page that a text begins.
        static PageWay of_first(const Text& text);
        bool packs(const Text& text) const;
        std::size_t stride() const { return packed() ? kPackedWords : kTextWords; }
    };
    static void pack(const Text& text, std::uint32_t* into);
    /// Inline, as are the two below, so that a caller that reads one field of a record decodes that alone.
    static Text unpack(PageWay way, const std::uint32_t* from)
    {
        const std::uint32_t flags = from[2];
        const bool cut = (flags >> 7 & 1) != 0;
        const std::uint32_t level = flags >> 6 & 1;
        const std::uint32_t payload = flags >> 8;
        Text text;
        if ((flags & 1) == 0) {
            text.words_within = {from[0], from[1]};
            text.within = 1;
            text.rest = (flags >> 1 & 0xf) | level << 4 | way.shallow() << 12 | (cut ? kCutWithin : 0);
        } else {
            text.apart = {.words = from[0],
                          .word_count = static_cast<std::uint16_t>(from[1] & 0x7fff),
                          .cut = static_cast<std::uint16_t>(cut ? 1 : 0),
                          .level = static_cast<std::int8_t>(level),
                          .descender = static_cast<std::int8_t>(way.shallow())};
            text.rest = from[1] >> 15;
        }
        text.last_deep = flags >> 5 & 1;
        text.deeper = way.deeper();
        text.cuts_or_letters =
            cut ? payload : (payload & (kMostPackedLetters - 1)) | (payload >> 12) << kLetterCountBits;
        return text;
    }
    /// The record of a page's text in that place among those it holds.
    static Text record_at(const Page& page, std::size_t place)
    {
        const PageWay way{page.records.front()};
        const std::uint32_t* const record = page.records.data() + 1 + place * way.stride();
        if (way.packed())
            return unpack(way, record);
        std::array<std::uint32_t, kTextWords> words{};
        std::copy_n(record, kTextWords, words.begin());
        return std::bit_cast<Text>(words);
    }
    /// The record of the text of `key`, where one is held.
    std::optional<Text> find(std::uint32_t key) const
    {
        if (!holds(key))
            return std::nullopt;
        const Page& held = pages_[key / kPageKeys];
        const std::uint64_t bit = std::uint64_t{1} << (key % kPageKeys);
        return record_at(held, count_bits(held.held & (bit - 1)));
    }
    /// Writes the record of a key that holds one, where it then lies as `text` tells; a text that its page
    /// does not pack has the page keep each of its records as a `Text` from then on.
    void write(std::uint32_t key, const Text& text);
    /// The same for a key that holds none.
    void add(std::uint32_t key, const Text& text);
    /// Gives up the record of a key that holds one.
    void remove(std::uint32_t key);
    static void keep_as_texts(Page& page);
    /// Makes room for one more record of `stride` words, the number of records doubling as they grow.
    static void make_room(Page& page, std::size_t stride);

    std::vector<Page> pages_;
    std::size_t held_ = 0;  ///< The number of texts kept.
    std::vector<Cuts> cut_records_;
    /// Numbers of records of words to be cut given up, to be given again.
    std::vector<std::uint32_t> free_cuts_;
    std::array<std::uint32_t, kRecentCuts> recent_cuts_{};
    std::vector<LineWords::Word> words_;
    std::vector<LineWords::CutWord> cuts_;
    std::vector<std::uint16_t> characters_;
    std::size_t dropped_words_ = 0;
    std::size_t dropped_characters_ = 0;  ///< And words to be cut.
};

/// What a measure asks of the one paragraph of a cell's text, broken in lines `width` wide: its words, if
/// it has them.
struct LineWordsAsked {
    double width = 0;
    bool read = false;
    std::optional<LineWords> words{};
};

/// What a measure asks of the one paragraph of a cell's text, laid out in the narrowest form that its column
/// allows: the right edge of its glyphs, if its words alone tell it.
struct NarrowestAsked {
    double uncut = 0;   ///< A word up to this wide stands whole.
    double within = 0;  ///< Beside lines of this width, a column from 0 that it narrows to one pixel.
    bool read = false;
    std::optional<double> right{};
};

/// The right edge of the glyphs of a text broken in lines of `column`, as `break_line` breaks it and the line
/// setter places it, words up to `uncut` wide whole, where the column is narrower than any of its words, so
/// that each begins a line, and the
/// text holds only words between single spaces, each wider than the column: each line then holds a word
/// whole, or a character of one that is cut, and its right edge follows from its characters' widths.
/// Nothing for any other text, or a column that does not start at 0.
std::optional<double> narrowest_right(const Pass& pass, std::span<const TextChar> text, Column column,
                                      double uncut);

/// The same of a text read a window at a time, so that a long one is not held whole: the characters are
/// given in order, each once.
class NarrowestScan {
public:
    /// Reads into the pass's spare room for a word, and gives it back when done.
    NarrowestScan(const Pass& pass, Column column, double uncut);
    ~NarrowestScan();
    NarrowestScan(NarrowestScan&&) noexcept = default;
    NarrowestScan& operator=(NarrowestScan&&) noexcept = default;
    /// A copy goes on as the scan would from where it stands.
    NarrowestScan(const NarrowestScan&) = default;
    NarrowestScan& operator=(const NarrowestScan&) = default;

    /// A copy kept past its pass reads no more, and gives nothing back to it; one taken up again reads on in
    /// the pass that takes it up.
    void keep_past_pass() { pass_ = nullptr; }
    void take_up_in(const Pass& pass) { pass_ = &pass; }

    void read(std::span<const TextChar> chars);
    /// Once every character is read.
    std::optional<double> right();
    /// The widths of all the characters read, added up.
    double width() const { return width_; }

    /// What a scan found since it was last asked: how far its glyphs reached, how wide its characters were
    /// together, and whether a word ended.
    struct Found {
        double right = 0;
        double width = 0;
        bool ended_word = false;

        void add(const Found& later);
    };
    /// What the scan found since it was last asked, which it then forgets: a long text's scan is told apart
    /// in stretches, so that a later scan may take up those of the text after an edit.
    Found take_found();
    /// Whether the scan goes on from where it stands as `other` does from where it stands, in the text that
    /// follows: all that it holds is alike, but for what each found.
    bool goes_on_as(const NarrowestScan& other) const;
    bool in_word() const { return in_word_; }
    bool failed() const { return failed_; }
    /// Of the part of the current word held, or set so far where no word is cut.
    double word_width() const { return word_width_; }
    /// Gives up the room of what it holds no more, for a copy to be kept.
    void shrink_to_held();
    /// Moves the word that a scan setting every word whole stands in `by` further along its line, as an edit
    /// before the scan's place in it makes it wider, so that it goes on as a scan of the edited text would.
    /// False where it cannot tell that: it cuts words, stands in none, or the word reaches so little beyond
    /// where glyphs' places are exact that a glyph set before now might still reach furthest.
    bool move_word(double by);

    using Held = HeldChar;
    /// The right edge of a glyph set at this offset from a line's start at 0, as the setter and the extent
    /// find it.
    static double edge_at(const Pass& pass, double offset, const Held& ch);
    /// Below this, the places of glyphs, which are floats, hold sums of widths exactly.
    static constexpr double kMostExactOffset = 1 << 16;
    /// How far before the edge of the newest glyph, this far out, an older one's exact edge must lie for
    /// the newest to reach further once both are placed as floats.
    static double far_slack(double end);

private:
    /// The characters of a word, none of them a space, where no word is cut: each is set where it stands,
    /// but those that the run's last glyph passes are not held meanwhile.
    void read_whole_run(std::span<const TextChar> run);
    /// The same where long words are cut: the first character of the word goes onto a line of its own while
    /// the rest is too wide to stand whole, and while more than it is left. A word that ends with the run
    /// is not held.
    void read_cut_run(std::span<const TextChar> run, bool ends_in_run);
    void end_word();
    /// Notes the right edge of the glyphs of a line set from 0.
    void set_line(std::span<const Held> line);

    /// Notes the right edge of a glyph set at this offset from a line's start at 0.
    void set_at(double offset, const Held& ch);
    /// The same of a glyph beyond where its place holds the sum of widths exactly, whose right edge is
    /// found as the setter and the extent find it, once no glyph after it on the line can pass it.
    void set_far(double offset, const Held& ch);
    void settle_far();

    const Pass* pass_;
    Column column_;
    double longest_word_;
    /// Where no word is too wide to stand whole, each is set as it is read, and none is kept.
    bool cuts_;
    std::vector<Held> word_;  ///< The part of the current word not yet cut off, from `word_start_` on.
    std::size_t word_start_ = 0;
    double word_width_ = 0;  ///< Of that part.
    bool in_word_ = false;
    bool failed_ = false;
    bool ended_word_ = false;
    double right_ = 0;
    double width_ = 0;
    std::optional<FontRole> mark_role_{};
    double mark_ = 0;
    /// The last glyphs of a line set far from its start, with their offsets, of which one may reach furthest:
    /// those from `far_start_` on.
    std::vector<std::pair<double, Held>> far_;
    std::size_t far_start_ = 0;
};

/// Code marks every line that goes on in the next, since there a line break is part of the text; prose
/// marks only the words that it cuts.
WrapMarks wrap_marks(const Paragraph& paragraph);

bool shows_wrap_mark(LineEnding ending, WrapMarks marks);

/// The arrow that shows the text to go on in the next line.
char32_t cut_mark(const Font& font);

}  // namespace quorvel::flow
