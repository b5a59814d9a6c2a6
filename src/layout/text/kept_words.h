#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "foundation/bit_count.h"
#include "layout/text/kept_words_records.h"
#include "layout/text/line_words.h"

namespace quorvel::flow {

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
        using kept_records::kPageKeys;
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
    // How a text is kept, packed or whole, is the records' own.
    using Text = kept_records::Text;
    using Page = kept_records::Page;
    using PageWay = kept_records::PageWay;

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

    /// The words kept within a record.
    static std::array<LineWords::Word, kept_records::kWordsWithin> words_inside(const Text& text)
    {
        return {std::bit_cast<LineWords::Word>(text.words_within[0]),
                std::bit_cast<LineWords::Word>(text.words_within[1])};
    }
    /// The record of the text of `key`, where one is held.
    std::optional<Text> find(std::uint32_t key) const
    {
        if (!holds(key))
            return std::nullopt;
        using kept_records::kPageKeys;
        const Page& held = pages_[key / kPageKeys];
        const std::uint64_t bit = std::uint64_t{1} << (key % kPageKeys);
        return kept_records::record_at(held, count_bits(held.held & (bit - 1)));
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

}  // namespace quorvel::flow
