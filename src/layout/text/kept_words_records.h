#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

/// The records in which `KeptWords` keeps its texts, packed as a long table's cells mostly allow, and their
/// inline reads. They are the store's own: callers include `kept_words.h`.
namespace quorvel::flow::kept_records {

/// Where the words of a text lie, apart from its record: where they begin in the store's `words_`, their
/// number, whether some are to be cut, the text's level and its shallower reach below the baseline.
struct Apart {
    std::uint32_t words = 0;
    std::uint16_t word_count : 15 = 0;
    std::uint16_t cut : 1 = 0;
    std::int8_t level = 0;
    std::int8_t descender = 0;
};

/// The most words that a text may keep within its record, where none is to be cut and it has as few
/// lines as `kMostLinesWithin`: a cell of a long table mostly holds a word or two, a name or a number.
constexpr std::size_t kWordsWithin = 2;
/// The most lines of such a text, which the record keeps beside the number of its words, its level and
/// its shallower reach below the baseline, a byte each as two's complement, in place of its number of
/// lines alone.
constexpr std::uint32_t kMostLinesWithin = 3;
/// The bit of the rest of a record with its words within that tells that some of them are to be cut.
constexpr std::uint32_t kCutWithin = 1u << 20;
/// A text is kept for each cell of a long table that wraps, so it keeps only what every text has, in 16
/// bytes, or in 12 where its page packs it (`Page`): its words, within the record where they are few,
/// also where one of them is to be cut, or where they begin in the store's `words_` and how many they are.
/// One with words to be cut keeps where those and their characters lie in a record of the store's
/// `cut_records_`; any other, the count of its characters, spaces left out, and the narrowest one's width,
/// which `KeptWords::letters` reads. A text of more words or characters than a cell holds, of a character
/// wider than a line of a few letters, or of a level or a reach below the baseline beyond a byte, is not
/// kept: it is measured again; nor is one broken into more lines than `lines` holds.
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
};
static_assert(sizeof(Text) == 16);

/// The most lines a kept text may have, which `break_at` answers for no more.
constexpr std::uint32_t kMostLines = (1u << 23) - 1;
constexpr unsigned kLetterCountBits = 20;
constexpr std::uint32_t kMostLetters = (1u << kLetterCountBits) - 1;
constexpr std::uint32_t kWidestNarrowest = (1u << (32 - kLetterCountBits)) - 1;
constexpr int kMostDeeper = (1 << 7) - 1;

/// The texts of the keys from a multiple of `kPageKeys` on: which of them are held, and, after a word
/// that tells how they are kept, their records in the order of their keys. Where each of them is of a
/// level of 0 or 1, has fewer than `kMostPackedLetters` characters or a record of cuts numbered below
/// `kMostPackedCuts`, fewer than `kMostPackedLines` lines, and the same reach below the baseline as the
/// others, as the cells of a long table mostly do, that reach stands in the first word and each record
/// takes `kPackedWords` words; else each is a `Text`.
constexpr std::uint32_t kPageKeys = 64;
struct Page {
    std::uint64_t held = 0;
    std::vector<std::uint32_t> records{};
};
constexpr std::size_t kPackedWords = 3;
constexpr std::size_t kTextWords = sizeof(Text) / sizeof(std::uint32_t);
constexpr std::uint32_t kMostPackedLetters = 1u << 12;
constexpr std::uint32_t kMostPackedCuts = 1u << 24;
constexpr std::uint32_t kMostPackedLines = 1u << 17;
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

/// Writes a text's record packed, in `kPackedWords` words, for a page whose way `packs` it.
void pack(const Text& text, std::uint32_t* into);
/// Inline, as is `record_at`, so that a caller that reads one field of a record decodes that alone.
inline Text unpack(PageWay way, const std::uint32_t* from)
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
inline Text record_at(const Page& page, std::size_t place)
{
    const PageWay way{page.records.front()};
    const std::uint32_t* const record = page.records.data() + 1 + place * way.stride();
    if (way.packed())
        return unpack(way, record);
    std::array<std::uint32_t, kTextWords> words{};
    std::copy_n(record, kTextWords, words.begin());
    return std::bit_cast<Text>(words);
}

}  // namespace quorvel::flow::kept_records
