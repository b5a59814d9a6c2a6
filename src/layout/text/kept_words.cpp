/*
 * Keeps the words of texts already measured, each under a number, so that `break_at` can break a
 * text at another width from what is kept. `keep` turns a text into a record, and `add` or `write`
 * puts that into a page, whose records lie in the order of their keys behind a mask of the keys
 * held. Short texts carry their words in the record; others point into `words_`, and words to be
 * cut lie in `cuts_` and `characters_` through records that several texts may share. What a text
 * gives up is only counted at first, and `compact_if_wasteful` later moves the rest together.
 * `set_lines` and `break_at` need a key that is held.
 */
#include "layout/text/kept_words.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <utility>

#include "foundation/text.h"
#include "layout/text/line_setter.h"

namespace quorvel::flow {

// The records' layout, which the store writes and reads below.
using namespace kept_records;

// Whether every number of the text fits the bits that its record has for it. `keep` asks this
// first, since `record_of` narrows the values without a check of its own.
bool KeptWords::fits(const LineWords& words, int level)
{
    const auto within = [](auto value, auto type) {
        using Field = decltype(type);
        return std::numeric_limits<Field>::min() <= value && value <= std::numeric_limits<Field>::max();
    };
    // The count of characters and the narrowest one are kept only for a text with no words to be
    // cut, so their bounds do not matter for the others.
    const bool letters_fit = !words.cuts_.empty() || (words.letters_.count <= kMostLetters &&
                                                      words.letters_.narrowest <= kWidestNarrowest);
    // The number of words has 15 bits in a record, as the masks with 0x7fff show.
    return words.words_.size() < (1u << 15) && within(level, std::int8_t{}) &&
           within(words.depths_.shallow, std::int8_t{}) && within(words.depths_.deep, std::int8_t{}) &&
           words.depths_.shallow - words.depths_.deep <= kMostDeeper && letters_fit;
}

// Makes the record but for two things that `keep` fills in: where words kept apart begin, and the
// cuts or letters.
KeptWords::Text KeptWords::record_of(const LineWords& words, std::size_t lines, int level, int depth)
{
    Text text;
    // Depths grow downwards towards the negative, so a last line below the shallow depth is a deep
    // one, and `deeper` is a difference of zero or more.
    text.last_deep = depth < words.depths_.shallow;
    text.deeper = static_cast<std::uint32_t>(words.depths_.shallow - words.depths_.deep);
    const std::size_t count = words.words_.size();
    if (count <= kWordsWithin && lines <= kMostLinesWithin) {
        text.words_within = {};
        std::ranges::transform(words.words_, text.words_within.begin(), [](const LineWords::Word& word) {
            return std::bit_cast<std::uint32_t>(word);
        });
        text.within = 1;
        // Lines take the lowest two bits, the number of words the next two, the level eight from
        // bit 4 and the shallow depth eight from bit 12. The masks keep the sign bits of a
        // negative number out of its neighbours: 1 line, 2 words, level 1 and depth -3 give 1 | 8
        // | 16 | 253 << 12, which is 1036313.
        text.rest = static_cast<std::uint32_t>(lines | count << 2) |
                    (static_cast<std::uint32_t>(level) & 0xff) << 4 |
                    (static_cast<std::uint32_t>(words.depths_.shallow) & 0xff) << 12;
        return text;
    }
    text.apart = {.word_count = static_cast<std::uint16_t>(count & 0x7fff),
                  .level = static_cast<std::int8_t>(level),
                  .descender = static_cast<std::int8_t>(words.depths_.shallow)};
    text.rest = static_cast<std::uint32_t>(lines);
    return text;
}

namespace {

/// A record of `Record`'s size, word for word, in a page's words.
template <typename Record>
Record record_from(const std::uint32_t* from)
{
    // Copying through an array and `std::bit_cast` reads the record without pointing a `Record` at
    // words of another type. It compiles only for trivially copyable records whose size is a whole
    // number of words.
    std::array<std::uint32_t, sizeof(Record) / sizeof(std::uint32_t)> words{};
    std::copy_n(from, words.size(), words.begin());
    return std::bit_cast<Record>(words);
}

template <typename Record>
void record_into(const Record& record, std::uint32_t* into)
{
    std::ranges::copy(
        std::bit_cast<std::array<std::uint32_t, sizeof(Record) / sizeof(std::uint32_t)>>(record), into);
}

}  // namespace

namespace kept_records {

// The first text chooses for its page: packed with that text's depths if it packs under them, else
// whole `Text` records.
PageWay PageWay::of_first(const Text& text)
{
    const PageWay way = packing(static_cast<std::uint32_t>(text.shallow()) & 0xff, text.deeper);
    return way.packs(text) ? way : PageWay{};
}

// Whether the text can join this page as a packed record. One that cannot makes `write` and `add`
// turn the whole page into `Text` records, since all records of a page have one stride.
bool PageWay::packs(const Text& text) const
{
    // Beside the depths, which the page keeps, a packed record holds its level in a bit, and its words to be
    // cut or its characters in fewer bits than a `Text`.
    if (!packed() || text.deeper != deeper())
        return false;
    if (text.within) {
        // Its number of lines and of words, its level of 0 or 1 and the page's reach, and no bit above them
        // but that of its cuts.
        const std::uint32_t alike = (text.rest & ~(kCutWithin | 0x10u | 0xfu)) ^ shallow() << 12;
        return alike == 0 &&
               ((text.rest & kCutWithin) != 0 ? text.cuts_or_letters < kMostPackedCuts
                                              : (text.cuts_or_letters & kMostLetters) < kMostPackedLetters);
    }
    return (text.apart.level == 0 || text.apart.level == 1) &&
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(text.apart.descender)) == shallow() &&
           text.rest < kMostPackedLines &&
           (text.apart.cut ? text.cuts_or_letters < kMostPackedCuts
                           : (text.cuts_or_letters & kMostLetters) < kMostPackedLetters);
}

// A packed record: for a text of words within, those two words; else where its words begin, and their number
// beside its lines. Then, from the lowest bits up: whether its words lie apart, the lines and the number of
// the words within, whether its last line reaches deeper, its level, whether it keeps words to be cut, and
// above them the number of its record of cuts, or its count of characters and its narrowest one.
void pack(const Text& text, std::uint32_t* into)
{
    const bool cut = text.cut();
    // The characters' count stays lowest and the narrowest one moves down to bit 12, so 30
    // characters with a narrowest of 5 make 30 | 5 << 12, which is 20510.
    const std::uint32_t payload =
        cut ? text.cuts_or_letters
            : (text.cuts_or_letters & kMostLetters) | (text.cuts_or_letters >> kLetterCountBits) << 12;
    std::uint32_t flags = text.last_deep << 5 | static_cast<std::uint32_t>(text.level()) << 6 |
                          (cut ? 1u : 0u) << 7 | payload << 8;
    if (text.within) {
        into[0] = text.words_within[0];
        into[1] = text.words_within[1];
        // Only the lines and the number of words are taken from `rest`; its level has a bit of its
        // own in the flags, and its depth is the page's. One line, two words and level 1 give 9 <<
        // 1 | 1 << 6, which is 82, below the payload.
        flags |= (text.rest & 0xf) << 1;
    } else {
        into[0] = text.apart.words;
        // The lines stand above the 15 bits of the number of words: 300 words in 10 lines give 300
        // | 10 << 15, which is 327980, and masking with 0x7fff gives 300 back.
        into[1] = text.apart.word_count | static_cast<std::uint32_t>(text.rest) << 15;
        flags |= 1;
    }
    into[2] = flags;
}

}  // namespace kept_records

// Rewrites a packed page with whole `Text` records in the same order, so that places counted from
// `held` stay right. The new records are built apart, because `record_at` still reads the old ones
// by the old first word.
void KeptWords::keep_as_texts(Page& page)
{
    const auto count = count_bits(page.held);
    std::vector<std::uint32_t> records;
    // Leaves room for as many records as the packed page had room for, so that the page need not
    // grow again at the next text.
    records.reserve(1 + kTextWords * std::max(count, (page.records.capacity() - 1) / kPackedWords));
    records.push_back(PageWay{}.word);
    for (std::size_t place = 0; place < count; ++place) {
        records.resize(records.size() + kTextWords);
        record_into(record_at(page, place), records.data() + records.size() - kTextWords);
    }
    page.records = std::move(records);
}

// Replaces the record of a key that is held; a key that is not would overwrite the record of a
// later one or run past the end.
void KeptWords::write(std::uint32_t key, const Text& text)
{
    Page& page = pages_[key / kPageKeys];
    const std::uint64_t bit = std::uint64_t{1} << (key % kPageKeys);
    // Counting the held keys below this one gives the record's place: with keys 0, 1 and 3 held,
    // key 3 has two before it and stands at place 2.
    const auto place = count_bits(page.held & (bit - 1));
    PageWay way = PageWay{page.records.front()};
    // This comes before the record's address is taken, since it replaces the page's records and
    // changes their stride.
    if (way.packed() && !way.packs(text)) {
        keep_as_texts(page);
        way = PageWay{};
    }
    std::uint32_t* const record = page.records.data() + 1 + place * way.stride();
    if (way.packed())
        pack(text, record);
    else
        record_into(text, record);
}

// Grows a full page to twice its records but to no more than a page has keys, so the vector does
// not reserve room that could never be used. Four records grow to room for eight.
void KeptWords::make_room(Page& page, std::size_t stride)
{
    const std::size_t count = (page.records.size() - 1) / stride;
    if (page.records.size() + stride <= page.records.capacity())
        return;
    const std::size_t records = std::min<std::size_t>(kPageKeys, std::max<std::size_t>(1, 2 * count));
    page.records.reserve(1 + stride * std::max(records, count + 1));
}

// Adds a record for a key that is not held. A second one for the same key would leave the page
// with more records than its mask counts, and every later place would be wrong.
void KeptWords::add(std::uint32_t key, const Text& text)
{
    const std::size_t index = key / kPageKeys;
    if (index >= pages_.size())
        pages_.resize(index + 1);
    Page& page = pages_[index];
    PageWay way = page.records.empty() ? PageWay::of_first(text) : PageWay{page.records.front()};
    if (page.records.empty()) {
        page.records.reserve(1 + way.stride());
        page.records.push_back(way.word);
    } else if (way.packed() && !way.packs(text)) {
        keep_as_texts(page);
        way = PageWay{};
    }
    const std::uint64_t bit = std::uint64_t{1} << (key % kPageKeys);
    const auto place = count_bits(page.held & (bit - 1));
    page.held |= bit;
    ++held_;
    make_room(page, way.stride());
    std::array<std::uint32_t, kTextWords> record{};
    if (way.packed())
        pack(text, record.data());
    else
        record_into(text, record.data());
    // Keys mostly come in their order, each after those before it.
    const auto at = page.records.begin() + static_cast<std::ptrdiff_t>(1 + place * way.stride());
    page.records.insert(at, record.begin(), record.begin() + static_cast<std::ptrdiff_t>(way.stride()));
}

// Takes out the record alone: the caller has already given up its words and cuts and counted
// `held_` down.
void KeptWords::remove(std::uint32_t key)
{
    Page& page = pages_[key / kPageKeys];
    const std::uint64_t bit = std::uint64_t{1} << (key % kPageKeys);
    const auto place = count_bits(page.held & (bit - 1));
    const std::size_t stride = PageWay{page.records.front()}.stride();
    const auto at = page.records.begin() + static_cast<std::ptrdiff_t>(1 + place * stride);
    page.records.erase(at, at + static_cast<std::ptrdiff_t>(stride));
    page.held &= ~bit;
    // An empty page gives its room back, and the next text it holds chooses its way again.
    if (page.held == 0)
        page.records = {};
}

// A new key gets a record and room of its own. A held one takes over the room of its earlier words
// and cuts where the new ones fit in it, and otherwise is dropped and kept anew.
void KeptWords::keep(std::uint32_t key, const LineWords& words, std::size_t lines, int level, int depth)
{
    // The earlier record must go too, or `break_at` would go on breaking the text by words it no
    // longer has.
    if (!fits(words, level) || lines > kMostLines) {
        drop(key);
        return;
    }
    const Text made = record_of(words, lines, level, depth);
    const std::optional<Text> held = find(key);
    if (!held) {
        Text text = made;
        if (!text.within) {
            // The words begin where the vector ends before they are added: with 500 words kept,
            // those of the next text begin at 500.
            text.apart.words = static_cast<std::uint32_t>(words_.size());
            words_.insert(words_.end(), words.words_.begin(), words.words_.end());
        }
        keep_cuts(text, words);
        add(key, text);
        return;
    }
    Text kept = *held;
    if (made.within) {
        if (!kept.within)
            dropped_words_ += kept.apart.word_count;
        // Its words to be cut take the room of those it kept before, as its words do below.
        const bool cut = kept.cut();
        const std::uint32_t cuts_or_letters = kept.cuts_or_letters;
        kept = made;
        kept.set_cut(cut);
        kept.cuts_or_letters = cuts_or_letters;
        if (!keep_cuts_instead(kept, words)) {
            drop_cuts(kept);
            keep_cuts(kept, words);
        }
        // The record is written before compacting, which walks the records: the old one would
        // still claim words already counted as given up.
        write(key, kept);
        compact_if_wasteful();
        return;
    }
    // Words that grew out of the record, or beyond the room they had, need a new place. The second
    // call finds no record under the key and so goes no deeper.
    if (kept.within || kept.apart.word_count < words.words_.size()) {
        drop(key);
        keep(key, words, lines, level, depth);
        return;
    }
    // Five words over seven leave the last two of that room to no text; they stay in `words_`,
    // counted, until it is compacted.
    dropped_words_ += kept.apart.word_count - words.words_.size();
    std::ranges::copy(words.words_, words_.begin() + kept.apart.words);
    // `made` knows neither where the words begin nor which cuts were held, so these are carried
    // over. Losing the number of the cuts would leave their record counting a text that no longer
    // uses it.
    const std::uint32_t first = kept.apart.words;
    const bool cut = kept.apart.cut;
    const std::uint32_t cuts_or_letters = kept.cuts_or_letters;
    kept = made;
    kept.apart.words = first;
    kept.apart.cut = cut;
    kept.cuts_or_letters = cuts_or_letters;
    if (!keep_cuts_instead(kept, words)) {
        drop_cuts(kept);
        keep_cuts(kept, words);
    }
    // Compacting may move the words and changes where they begin in the pages only. This copy
    // would then be out of date, so it is written first.
    write(key, kept);
    compact_if_wasteful();
}

// Changes only the lines and the last line's depth, for a text broken anew whose words stay the
// same.
void KeptWords::set_lines(std::uint32_t key, std::size_t lines, int depth)
{
    Text kept = *find(key);
    if (kept.within && lines > kMostLinesWithin)
        move_apart(kept);
    // Words within share `rest` with the lines, so only the bits of the lines are replaced; for
    // words apart, `rest` is the lines alone.
    kept.rest = kept.within ? (kept.rest & ~kMostLinesWithin) | static_cast<std::uint32_t>(lines)
                            : static_cast<std::uint32_t>(lines);
    kept.last_deep = depth < kept.shallow();
    write(key, kept);
}

// Moves the words out of a record whose lines no longer fit beside them. It leaves `rest` as it
// was, for `set_lines` to replace.
void KeptWords::move_apart(Text& text)
{
    // All of this is read while `within` is still set, since that tells where the record keeps its
    // level, depth and cut.
    const std::array<LineWords::Word, kWordsWithin> words = words_inside(text);
    const std::size_t count = text.word_count();
    const int level = text.level();
    const int shallow = text.shallow();
    const bool cut = text.cut();
    text.apart = {.words = static_cast<std::uint32_t>(words_.size()),
                  .word_count = static_cast<std::uint16_t>(count),
                  .cut = cut,
                  .level = static_cast<std::int8_t>(level),
                  .descender = static_cast<std::int8_t>(shallow)};
    text.within = 0;
    words_.insert(words_.end(), words.begin(), words.begin() + static_cast<std::ptrdiff_t>(count));
}

// Counts the room the vectors have reserved, not just what they use, so words given up count until
// they are compacted.
std::size_t KeptWords::held_bytes() const
{
    std::size_t records = 0;
    for (const Page& page : pages_)
        records += page.records.capacity();
    return pages_.capacity() * sizeof(Page) + records * sizeof(std::uint32_t) +
           cut_records_.capacity() * sizeof(Cuts) + free_cuts_.capacity() * sizeof(std::uint32_t) +
           words_.capacity() * sizeof(LineWords::Word) + cuts_.capacity() * sizeof(LineWords::CutWord) +
           characters_.capacity() * sizeof(std::uint16_t);
}

// Writes the new cuts over those the text holds, if no other text shares them and both the cuts
// and the characters fit. Where it answers false nothing has changed, and the caller drops the old
// cuts and keeps the new ones.
bool KeptWords::keep_cuts_instead(Text& text, const LineWords& words)
{
    if (!text.cut() || words.cuts_.empty())
        return false;
    Cuts& cuts = cut_records_[text.cuts_or_letters];
    // Those that other texts share are theirs too.
    if (cuts.texts > 1 || cuts.cut_count < words.cuts_.size() ||
        cuts.character_count < words.characters_.size())
        return false;
    // Reckoned before the counts below are lowered: 3 cuts and 30 characters over 5 and 40 give up
    // 2 + 10.
    dropped_characters_ +=
        cuts.cut_count - words.cuts_.size() + cuts.character_count - words.characters_.size();
    std::ranges::copy(words.cuts_, cuts_.begin() + cuts.cuts);
    std::ranges::copy(words.characters_, characters_.begin() + cuts.characters);
    cuts.cut_count = static_cast<std::uint32_t>(words.cuts_.size());
    cuts.character_count = static_cast<std::uint32_t>(words.characters_.size());
    return true;
}

// Overwrites `cuts_or_letters` without giving up what it named, so a text that held cuts has to go
// through `drop_cuts` first.
void KeptWords::keep_cuts(Text& text, const LineWords& words)
{
    if (words.cuts_.empty()) {
        text.set_cut(false);
        text.cuts_or_letters = words.letters_.count | std::uint32_t{words.letters_.narrowest}
                                                          << kLetterCountBits;
        return;
    }
    text.set_cut(true);
    // Texts with the same cuts share one record, which counts them in `texts`.
    if (const std::optional<std::uint32_t> alike = recent_cuts_alike(words)) {
        text.cuts_or_letters = *alike;
        ++cut_records_[*alike].texts;
        return;
    }
    const Cuts cuts{.cuts = static_cast<std::uint32_t>(cuts_.size()),
                    .cut_count = static_cast<std::uint32_t>(words.cuts_.size()),
                    .characters = static_cast<std::uint32_t>(characters_.size()),
                    .character_count = static_cast<std::uint32_t>(words.characters_.size()),
                    .texts = 1};
    cuts_.insert(cuts_.end(), words.cuts_.begin(), words.cuts_.end());
    characters_.insert(characters_.end(), words.characters_.begin(), words.characters_.end());
    if (free_cuts_.empty()) {
        text.cuts_or_letters = static_cast<std::uint32_t>(cut_records_.size());
        cut_records_.push_back(cuts);
    } else {
        // Texts name a record of cuts by its number, so records never move, and the number of one
        // given up is used again.
        text.cuts_or_letters = free_cuts_.back();
        free_cuts_.pop_back();
        cut_records_[text.cuts_or_letters] = cuts;
    }
    recent_cuts_[recent_slot(words)] = text.cuts_or_letters;
}

// The slot in which cuts like these would have been noted. `first` is not mixed in, so cuts that
// differ only there share a slot, and `recent_cuts_alike` tells them apart.
std::size_t KeptWords::recent_slot(const LineWords& words)
{
    std::uint32_t hash = 2166136261u;
    const auto mix = [&](std::uint32_t value) { hash = (hash ^ value) * 16777619u; };
    for (const LineWords::CutWord& cut : words.cuts_) {
        mix(cut.word);
        mix(cut.mark);
    }
    for (const std::uint16_t width : words.characters_)
        mix(width);
    return (hash ^ hash >> 16) % kRecentCuts;
}

std::optional<std::uint32_t> KeptWords::recent_cuts_alike(const LineWords& words) const
{
    const auto same_cut = [](const LineWords::CutWord& one, const LineWords::CutWord& other) {
        return one.word == other.word && one.first == other.first && one.mark == other.mark;
    };
    // A slot is only a hint: it may name a record that is not there, or one that has since been
    // given other cuts, so the contents are compared in full.
    const std::uint32_t record = recent_cuts_[recent_slot(words)];
    if (record >= cut_records_.size())
        return std::nullopt;
    // A record given up counts none, and one given again holds what it holds now.
    const Cuts& cuts = cut_records_[record];
    if (cuts.texts == 0 || cuts.cut_count != words.cuts_.size() ||
        cuts.character_count != words.characters_.size())
        return std::nullopt;
    if (std::ranges::equal(std::span(cuts_).subspan(cuts.cuts, cuts.cut_count), words.cuts_, same_cut) &&
        std::ranges::equal(std::span(characters_).subspan(cuts.characters, cuts.character_count),
                           words.characters_))
        return record;
    return std::nullopt;
}

// Takes one text off the record of its cuts; the last one gives up their room.
void KeptWords::drop_cuts(Text& text)
{
    if (!text.cut())
        return;
    Cuts& cuts = cut_records_[text.cuts_or_letters];
    if (--cuts.texts == 0) {
        dropped_characters_ += cuts.cut_count + cuts.character_count;
        // With its counts at zero, `compact_cuts` moves nothing for this record and
        // `recent_cuts_alike` passes over it.
        cuts = {};
        free_cuts_.push_back(text.cuts_or_letters);
    }
    text.set_cut(false);
    text.cuts_or_letters = 0;
}

void KeptWords::drop(std::uint32_t key)
{
    std::optional<Text> kept = find(key);
    if (!kept)
        return;
    if (!kept->within)
        dropped_words_ += kept->apart.word_count;
    drop_cuts(*kept);
    // With the last text gone, everything is reset at once, which also gives back all room and
    // clears the counts of what was given up.
    if (--held_ == 0) {
        *this = {};
        return;
    }
    remove(key);
    compact_if_wasteful();
}

void KeptWords::compact_if_wasteful()
{
    // Moving the words reads every record, and most texts keep theirs within it: the words given up are to
    // be worth as much, or a few kept apart would be moved at each change of one of them.
    if (2 * dropped_words_ > words_.size() && kRecordsPerWordGivenUp * dropped_words_ >= held_)
        compact_words();
    // Compacting the cuts walks their own records and no text's, so the number of texts is not
    // weighed here. Of 100 kept, 51 given up set it off and 50 do not.
    if (2 * dropped_characters_ > cuts_.size() + characters_.size())
        compact_cuts();
}

// Gives nothing where the text has to be measured again; the record itself is not changed, and
// `set_lines` notes a new result.
std::optional<LineWords::Broken> KeptWords::break_at(std::uint32_t key, double width) const
{
    const Text kept = *find(key);
    // Words within the record are unpacked into a local array, which has to outlive the span over
    // it.
    const std::array<LineWords::Word, kWordsWithin> inside =
        kept.within ? words_inside(kept) : decltype(inside){};
    const std::span<const LineWords::Word> words =
        kept.within ? std::span(inside).first(kept.word_count())
                    : std::span(words_).subspan(kept.apart.words, kept.apart.word_count);
    const LineWords::Depths depths{.shallow = kept.shallow(),
                                   .deep = kept.shallow() - static_cast<int>(kept.deeper)};
    // A text broken into more lines than its record holds is measured again.
    const auto within_lines = [](std::optional<LineWords::Broken> broken) {
        return broken && broken->lines <= kMostLines ? broken : std::nullopt;
    };
    if (!kept.cut())
        return within_lines(
            LineWords::break_at({.words = words, .letters = letters(kept), .depths = depths}, width));
    const Cuts& cuts = cut_records_[kept.cuts_or_letters];
    return within_lines(
        LineWords::break_at({words,
                             std::span(cuts_).subspan(cuts.cuts, cuts.cut_count),
                             std::span(characters_).subspan(cuts.characters, cuts.character_count),
                             {},
                             depths},
                            width));
}

// Fetches only the page's entry, not its records. `read_words_ahead` reads that entry, so it gains
// from this having been called some time before.
void KeptWords::read_record_ahead(std::uint32_t key) const
{
    if (key / kPageKeys < pages_.size())
        __builtin_prefetch(pages_.data() + key / kPageKeys);
}

void KeptWords::read_words_ahead(std::uint32_t key) const
{
    // Words kept within their record come with it.
    const std::size_t page = key / kPageKeys;
    if (page >= pages_.size())
        return;
    const Page& held = pages_[page];
    const std::uint64_t bit = std::uint64_t{1} << (key % kPageKeys);
    // A key that is not held may belong to an empty page, which has no first word to read below.
    if ((held.held & bit) == 0)
        return;
    const auto place = count_bits(held.held & (bit - 1));
    const PageWay way = PageWay{held.records.front()};
    __builtin_prefetch(held.records.data() + 1 + place * way.stride());
    if (way.packed())
        return;
    const Text kept = record_at(held, place);
    if (!kept.within && kept.apart.words < words_.size())
        __builtin_prefetch(words_.data() + kept.apart.words);
}

// Undoes what `keep_cuts` stored for a text with no words to be cut; for one with cuts the same
// field is the number of their record.
LineWords::Letters KeptWords::letters(const Text& text)
{
    if (text.cut())
        return {};
    return {.count = text.cuts_or_letters & kMostLetters,
            .narrowest = static_cast<std::uint16_t>(text.cuts_or_letters >> kLetterCountBits)};
}

namespace {

/// Moves what a record counts from `from` to the end of `to`, where the record then finds it.
template <typename Kept>
void move_kept(std::vector<Kept>& to, const std::vector<Kept>& from, std::uint32_t& first,
               std::uint32_t count)
{
    // Found before `first` is overwritten, since `first` is a reference into the record itself.
    const auto begin = from.begin() + first;
    first = static_cast<std::uint32_t>(to.size());
    to.insert(to.end(), begin, begin + count);
}

}  // namespace

// Copies the words still in use into a new vector and points each record at its new place. Pages
// and records are walked in the order of their keys, so the words of neighbouring texts end up
// side by side.
void KeptWords::compact_words()
{
    std::vector<LineWords::Word> words;
    words.reserve(words_.size() - dropped_words_);
    for (Page& page : pages_) {
        if (page.records.empty())
            continue;
        const std::span<std::uint32_t> records = std::span(page.records).subspan(1);
        // A packed record of words apart begins with where they begin, and then their number.
        if (PageWay{page.records.front()}.packed()) {
            // The lowest bit of the third word, set by `pack`, marks words apart; a record without
            // it has words in its first two places, which must not be taken for a position.
            for (std::size_t at = 0; at < records.size(); at += kPackedWords)
                if ((records[at + 2] & 1) != 0)
                    move_kept(words, words_, records[at], records[at + 1] & 0x7fff);
            continue;
        }
        for (std::size_t at = 0; at < records.size(); at += kTextWords) {
            Text text = record_from<Text>(records.data() + at);
            if (text.within)
                continue;
            move_kept(words, words_, text.apart.words, text.apart.word_count);
            record_into(text, records.data() + at);
        }
    }
    words_ = std::move(words);
    dropped_words_ = 0;
}

// Moves the cuts of each record once, however many texts share it. The records keep their numbers,
// so no text's record has to be rewritten.
void KeptWords::compact_cuts()
{
    std::vector<LineWords::CutWord> cuts;
    std::vector<std::uint16_t> characters;
    for (Cuts& kept : cut_records_) {
        move_kept(cuts, cuts_, kept.cuts, kept.cut_count);
        move_kept(characters, characters_, kept.characters, kept.character_count);
    }
    cuts_ = std::move(cuts);
    characters_ = std::move(characters);
    dropped_characters_ = 0;
}

}  // namespace quorvel::flow
