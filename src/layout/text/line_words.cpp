#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <utility>

#include "foundation/text.h"
#include "layout/text/line_breaking.h"
#include "layout/text/line_setter.h"

namespace quorvel::flow {

namespace {

constexpr double kMostUnits = std::numeric_limits<std::uint16_t>::max();
constexpr double kUnit = 1.0 / kAdvanceUnitsPerPixel;
/// The width of a word too wide for its width to be kept as one, whose characters are kept.
constexpr std::uint16_t kSummed = std::numeric_limits<std::uint16_t>::max();
/// Above the widest space that a word keeps after it.
constexpr std::uint32_t kMostSpaceUnits = 1U << 14;

/// A width in the font's advance units, where it is a whole number of them that a word may have.
std::optional<std::uint16_t> advance_units(double width)
{
    const double scaled = width * kAdvanceUnitsPerPixel;
    if (!(scaled >= 0 && scaled < kMostUnits))
        return std::nullopt;
    // Within that range a whole number is one that its truncation gives back.
    const auto units = static_cast<std::uint16_t>(scaled);
    if (static_cast<double>(units) != scaled)
        return std::nullopt;
    return units;
}

}  // namespace

std::optional<LineWords> LineWords::of(const Pass& pass, std::span<const TextChar> text, double width,
                                       double pitch)
{
    if (text.empty() || text.front().code_point == ' ')
        return std::nullopt;
    LineWords words;
    // Two depths at most, the deeper a line's pitch above the shallower at least: then no line reaches lower
    // than the last one, whose depth alone a height is tightened to.
    const std::optional<Depths> depths = depths_of(pass, text);
    if (!depths || !(depths->shallow - depths->deep < pitch))
        return std::nullopt;
    words.depths_ = *depths;
    bool deep = false;
    // A word wider than half the line may come to be cut, where it is set in one font, whose mark it takes.
    const auto keep_characters = [&](std::span<const TextChar> word) {
        const FontRole role = word.front().role;
        if (std::ranges::any_of(word, [&](const TextChar& ch) { return ch.role != role; }))
            return;
        const Font& font = pass.font(role);
        const std::optional<std::uint16_t> mark = advance_units(font.glyph(cut_mark(font)).advance_px());
        if (!mark)
            return;
        words.cuts_.push_back({static_cast<std::uint32_t>(words.words_.size()),
                               static_cast<std::uint32_t>(words.characters_.size()), *mark});
        for (const TextChar& ch : word)
            words.characters_.push_back(*advance_units(ch.width));
    };
    std::size_t start = 0;
    double word_width = 0;
    // A text is mostly in one font, which the characters before share.
    std::optional<FontRole> role;
    bool role_deep = false;
    // Words break here by their widths alone: a text with more characters that take no room than a line
    // holds is broken by `break_line`, which counts them.
    std::size_t roomless = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const TextChar& ch = text[at];
        const std::optional<std::uint16_t> advance = advance_units(ch.width);
        if (ch.object != 0 || ch.raise != 0 || ends_line(ch.code_point) || !advance)
            return std::nullopt;
        if (*advance == 0 && ++roomless > kMostRoomlessOnLine)
            return std::nullopt;
        if (ch.role != role) {
            role = ch.role;
            role_deep = pass.font(ch.role).descender() == depths->deep;
        }
        deep = deep || role_deep;
        const bool space = ch.code_point == ' ';
        if (!space) {
            word_width += ch.width;
            const std::uint16_t letter = *advance;
            words.letters_.narrowest =
                words.letters_.count == 0 ? letter : std::min(words.letters_.narrowest, letter);
            ++words.letters_.count;
        }
        if (!space && at + 1 < text.size())
            continue;
        const std::size_t end = space ? at : at + 1;
        const std::optional<std::uint16_t> units = advance_units(word_width);
        const std::optional<std::uint16_t> after = advance_units(space ? ch.width : 0);
        // Spaces in a row may break a line between them.
        if (!after || *after >= kMostSpaceUnits ||
            (space && at + 1 < text.size() && text[at + 1].code_point == ' '))
            return std::nullopt;
        if (end - start > 1 && 2 * word_width > width)
            keep_characters(text.subspan(start, end - start));
        // A word too wide for its width to be kept as one is the sum of its characters, which are kept.
        const bool kept = !words.cuts_.empty() && words.cuts_.back().word == words.words_.size();
        if (!units && !kept)
            return std::nullopt;
        words.words_.push_back({.width = units.value_or(kSummed),
                                .space_after = *after,
                                .deep = deep && depths->deep != depths->shallow,
                                .one_char = end - start == 1});
        deep = false;
        word_width = 0;
        start = at + 1;
    }
    return words;
}

std::optional<LineWords::Depths> LineWords::depths_of(const Pass& pass, std::span<const TextChar> text)
{
    const int first = pass.font(text.front().role).descender();
    Depths depths{first, first};
    // A text is mostly in one font, which the glyphs before share.
    FontRole role = text.front().role;
    for (const TextChar& ch : text) {
        if (ch.role == role)
            continue;
        role = ch.role;
        const int depth = pass.font(role).descender();
        if (depth == depths.shallow || depth == depths.deep)
            continue;
        if (depths.shallow != depths.deep)
            return std::nullopt;
        depths = {std::max(first, depth), std::min(first, depth)};
    }
    constexpr int kLeast = std::numeric_limits<std::int8_t>::min();
    constexpr int kMost = std::numeric_limits<std::int8_t>::max();
    if (depths.deep < kLeast || depths.shallow > kMost)
        return std::nullopt;
    return depths;
}

std::optional<LineWords::Broken> LineWords::break_at(double width) const
{
    return break_at(Read{words_, cuts_, characters_, letters_, depths_}, width);
}

std::optional<LineWords::Broken> LineWords::break_whole_words(std::span<const Word> words, double width,
                                                              std::size_t& last_line)
{
    // Widths in advance units add up exactly, as their sums in pixels do, so a whole number of units is wider
    // than the line exactly where it is wider than the line's whole units.
    const double line = std::floor(width * kAdvanceUnitsPerPixel);
    if (!(line >= 0) || line >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        return break_cutting({words, {}, {}}, width, last_line);
    const auto room = static_cast<std::int64_t>(line);
    // A word's width is a sum of its characters only where they are kept.
    const auto width_of = [](const Word& word) -> std::int64_t {
        return word.width == kSummed ? 0 : word.width;
    };
    std::int64_t least = 0;
    std::int64_t beyond = std::numeric_limits<std::int64_t>::max();
    std::size_t lines = 0;
    const Word* word = words.data();
    const Word* const end = word + words.size();
    // Each line begins with a word, which it holds whole unless it is to be cut; none of their characters are
    // kept. The line holds each word after it that its room holds after the space before it. Of all the
    // rooms in which the lines break alike, the least is the widest of the lines, or of the words that could
    // be broken across lines; the first beyond them is the narrowest line with the word that did not fit.
    const auto begin_line = [&](std::int64_t& used) {
        used = width_of(*word);
        if (!word->one_char)
            least = std::max(least, used);
        return used <= room;
    };
    while (word != end) {
        ++lines;
        last_line = static_cast<std::size_t>(word - words.data());
        std::int64_t used = 0;
        if (!begin_line(used))
            return std::nullopt;
        for (std::int64_t space = word->space_after; ++word != end; space = word->space_after) {
            const std::int64_t start = used + space;
            // Where nothing is on the line yet, the word begins it.
            if (start == 0) {
                if (!begin_line(used))
                    return std::nullopt;
                continue;
            }
            const std::int64_t reach = start + width_of(*word);
            if (reach > room) {
                beyond = std::min(beyond, reach);
                break;
            }
            least = std::max(least, reach);
            used = reach;
        }
    }
    Broken broken{.lines = lines};
    broken.rooms.least = static_cast<double>(least) * kUnit;
    if (beyond != std::numeric_limits<std::int64_t>::max())
        broken.rooms.beyond = static_cast<double>(beyond) * kUnit;
    return broken;
}

std::optional<LineWords::Broken> LineWords::break_at(Read read, double width)
{
    if (read.words.empty())
        return std::nullopt;
    std::optional<Broken> broken = break_letter_by_letter(read.letters, width);
    // There the last line is the last character, alone.
    std::size_t last_line = read.words.size() - 1;
    if (!broken)
        broken = read.cuts.empty() ? break_whole_words(read.words, width, last_line)
                                   : break_cutting(read, width, last_line);
    if (!broken)
        return std::nullopt;
    const std::optional<int> depth = last_line_depth(read, *broken, last_line);
    if (!depth)
        return std::nullopt;
    broken->descender = *depth;
    return broken;
}

std::optional<int> LineWords::last_line_depth(Read read, const Broken& broken, std::size_t last_line)
{
    if (read.depths.deep == read.depths.shallow)
        return read.depths.shallow;
    const std::span<const Word> last = read.words.subspan(last_line);
    if (broken.by_characters) {
        // Of a word of many characters, only one that is cut is of one font, which its last character has.
        const Word& word = last.back();
        const bool one_font = word.one_char || (!read.cuts.empty() && read.cuts.back().word == last_line);
        if (word.deep && !one_font)
            return std::nullopt;
        return word.deep ? read.depths.deep : read.depths.shallow;
    }
    // A word cut across lines is of one font, and the space after it stands on the line of its last part.
    const bool deep = std::ranges::any_of(last, [](const Word& word) { return word.deep; });
    return deep ? read.depths.deep : read.depths.shallow;
}

std::optional<LineWords::Broken> LineWords::break_letter_by_letter(Letters letters, double width)
{
    // The line breaker takes a character wider than the line whole, alone, and ends the line after it and
    // the single space that may follow; below the narrowest character that holds for every one of them.
    const double narrowest = letters.narrowest * kUnit;
    if (letters.count == 0 || !(width < narrowest))
        return std::nullopt;
    return Broken{.lines = letters.count, .rooms = {.least = 0, .beyond = narrowest}, .by_characters = true};
}

std::optional<LineWords::Broken> LineWords::break_cutting(Read read, double width, std::size_t& last_line)
{
    const std::span<const Word> words = read.words;
    const std::span<const CutWord> cuts = read.cuts;
    Broken broken;
    BreakRooms& held = broken.rooms;
    // The word that a line begins with, and how many of its characters lines before it took; the words whose
    // characters are kept are met in order, so the next of them is followed beside.
    std::size_t at = 0;
    std::size_t taken = 0;
    auto cut = cuts.begin();
    const auto characters_at = [&](std::size_t word) -> std::span<const std::uint16_t> {
        while (cut != cuts.end() && cut->word < word)
            ++cut;
        if (cut == cuts.end() || cut->word != word)
            return {};
        const std::size_t end = cut + 1 == cuts.end() ? read.characters.size() : (cut + 1)->first;
        return read.characters.subspan(cut->first, end - cut->first);
    };
    while (at < words.size()) {
        ++broken.lines;
        last_line = at;
        double used = 0;
        for (;;) {
            const Word& word = words[at];
            const std::span<const std::uint16_t> characters = characters_at(at);
            // A word wider than the line and than the rooms reach narrows nothing by the rest of its width,
            // and the decisions below need no more of it: a word cut across many lines is not summed whole
            // for each.
            const double word_width =
                width_from(word, characters, taken, {.line = width, .used = used, .beyond = held.beyond});
            const bool one_char = taken > 0 ? characters.size() - taken == 1 : word.one_char;
            if (used > 0 && used + word_width > width) {
                held.hold_below(used + word_width);
                break;
            }
            if (used > 0)
                held.hold_from(used + word_width);
            if (word_width > width) {
                // A word too wide for a line of its own is cut, unless a character of it is.
                if (one_char || characters.empty())
                    return std::nullopt;
                const std::size_t cut_at =
                    cut_length(characters.subspan(taken), cut->mark * kUnit, width, held);
                if (cut_at == 0)
                    return std::nullopt;
                held.hold_below(word_width);
                taken += cut_at;
                break;
            }
            if (!one_char && word_width > 0)
                held.hold_from(word_width);
            used += word_width;
            taken = 0;
            if (++at == words.size())
                break;
            used += word.space_after * kUnit;
            if (used > width) {
                held.hold_below(used + width_from(words[at], characters_at(at), 0,
                                                  {.used = used, .beyond = held.beyond}));
                break;
            }
        }
    }
    return broken;
}

double LineWords::width_from(const Word& word, std::span<const std::uint16_t> characters, std::size_t taken,
                             Wanted wanted)
{
    if (taken == 0 && word.width != kSummed)
        return word.width * kUnit;
    double width = 0;
    for (const std::uint16_t character : characters.subspan(taken)) {
        if (wanted.passed(width))
            break;
        width += character * kUnit;
    }
    return width;
}

std::size_t LineWords::cut_length(std::span<const std::uint16_t> characters, double mark, double width,
                                  BreakRooms& held)
{
    // As `break_line` reads the word: until it is wider than the line, or whole.
    std::size_t read = 0;
    for (double sum = 0; read < characters.size() && sum <= width;)
        sum += characters[read++] * kUnit;
    if (read < 2)
        return 0;
    // As `cut_word` takes of what was read.
    double used = characters[0] * kUnit;
    std::size_t length = 1;
    for (; length + 1 < read; ++length) {
        used += characters[length] * kUnit;
        const double needed = used + mark;
        if (needed > width) {
            held.hold_below(needed);
            return length;
        }
        held.hold_from(needed);
    }
    held.hold_below(used + characters[length] * kUnit + mark);
    return length;
}

bool KeptWords::fits(const LineWords& words, int level)
{
    const auto within = [](auto value, auto type) {
        using Field = decltype(type);
        return std::numeric_limits<Field>::min() <= value && value <= std::numeric_limits<Field>::max();
    };
    const bool letters_fit = !words.cuts_.empty() || (words.letters_.count <= kMostLetters &&
                                                      words.letters_.narrowest <= kWidestNarrowest);
    return words.words_.size() < (1u << 15) && within(level, std::int8_t{}) &&
           within(words.depths_.shallow, std::int8_t{}) && within(words.depths_.deep, std::int8_t{}) &&
           words.depths_.shallow - words.depths_.deep <= kMostDeeper && letters_fit;
}

KeptWords::Text KeptWords::record_of(const LineWords& words, std::size_t lines, int level, int depth)
{
    Text text;
    text.last_deep = depth < words.depths_.shallow;
    text.deeper = static_cast<std::uint32_t>(words.depths_.shallow - words.depths_.deep);
    const std::size_t count = words.words_.size();
    if (count <= kWordsWithin && lines <= kMostLinesWithin) {
        text.words_within = {};
        std::ranges::transform(words.words_, text.words_within.begin(), [](const LineWords::Word& word) {
            return std::bit_cast<std::uint32_t>(word);
        });
        text.within = 1;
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

KeptWords::PageWay KeptWords::PageWay::of_first(const Text& text)
{
    const PageWay way = packing(static_cast<std::uint32_t>(text.shallow()) & 0xff, text.deeper);
    return way.packs(text) ? way : PageWay{};
}

bool KeptWords::PageWay::packs(const Text& text) const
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
void KeptWords::pack(const Text& text, std::uint32_t* into)
{
    const bool cut = text.cut();
    const std::uint32_t payload =
        cut ? text.cuts_or_letters
            : (text.cuts_or_letters & kMostLetters) | (text.cuts_or_letters >> kLetterCountBits) << 12;
    std::uint32_t flags = text.last_deep << 5 | static_cast<std::uint32_t>(text.level()) << 6 |
                          (cut ? 1u : 0u) << 7 | payload << 8;
    if (text.within) {
        into[0] = text.words_within[0];
        into[1] = text.words_within[1];
        flags |= (text.rest & 0xf) << 1;
    } else {
        into[0] = text.apart.words;
        into[1] = text.apart.word_count | static_cast<std::uint32_t>(text.rest) << 15;
        flags |= 1;
    }
    into[2] = flags;
}

void KeptWords::keep_as_texts(Page& page)
{
    const auto count = count_bits(page.held);
    std::vector<std::uint32_t> records;
    records.reserve(1 + kTextWords * std::max(count, (page.records.capacity() - 1) / kPackedWords));
    records.push_back(PageWay{}.word);
    for (std::size_t place = 0; place < count; ++place) {
        records.resize(records.size() + kTextWords);
        record_into(record_at(page, place), records.data() + records.size() - kTextWords);
    }
    page.records = std::move(records);
}

void KeptWords::write(std::uint32_t key, const Text& text)
{
    Page& page = pages_[key / kPageKeys];
    const std::uint64_t bit = std::uint64_t{1} << (key % kPageKeys);
    const auto place = count_bits(page.held & (bit - 1));
    PageWay way = PageWay{page.records.front()};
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

void KeptWords::make_room(Page& page, std::size_t stride)
{
    const std::size_t count = (page.records.size() - 1) / stride;
    if (page.records.size() + stride <= page.records.capacity())
        return;
    const std::size_t records = std::min<std::size_t>(kPageKeys, std::max<std::size_t>(1, 2 * count));
    page.records.reserve(1 + stride * std::max(records, count + 1));
}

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

void KeptWords::keep(std::uint32_t key, const LineWords& words, std::size_t lines, int level, int depth)
{
    if (!fits(words, level) || lines > kMostLines) {
        drop(key);
        return;
    }
    const Text made = record_of(words, lines, level, depth);
    const std::optional<Text> held = find(key);
    if (!held) {
        Text text = made;
        if (!text.within) {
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
        write(key, kept);
        compact_if_wasteful();
        return;
    }
    if (kept.within || kept.apart.word_count < words.words_.size()) {
        drop(key);
        keep(key, words, lines, level, depth);
        return;
    }
    dropped_words_ += kept.apart.word_count - words.words_.size();
    std::ranges::copy(words.words_, words_.begin() + kept.apart.words);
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
    write(key, kept);
    compact_if_wasteful();
}

void KeptWords::set_lines(std::uint32_t key, std::size_t lines, int depth)
{
    Text kept = *find(key);
    if (kept.within && lines > kMostLinesWithin)
        move_apart(kept);
    kept.rest = kept.within ? (kept.rest & ~kMostLinesWithin) | static_cast<std::uint32_t>(lines)
                            : static_cast<std::uint32_t>(lines);
    kept.last_deep = depth < kept.shallow();
    write(key, kept);
}

void KeptWords::move_apart(Text& text)
{
    const std::array<LineWords::Word, kWordsWithin> words = text.words_inside();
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

bool KeptWords::keep_cuts_instead(Text& text, const LineWords& words)
{
    if (!text.cut() || words.cuts_.empty())
        return false;
    Cuts& cuts = cut_records_[text.cuts_or_letters];
    // Those that other texts share are theirs too.
    if (cuts.texts > 1 || cuts.cut_count < words.cuts_.size() ||
        cuts.character_count < words.characters_.size())
        return false;
    dropped_characters_ +=
        cuts.cut_count - words.cuts_.size() + cuts.character_count - words.characters_.size();
    std::ranges::copy(words.cuts_, cuts_.begin() + cuts.cuts);
    std::ranges::copy(words.characters_, characters_.begin() + cuts.characters);
    cuts.cut_count = static_cast<std::uint32_t>(words.cuts_.size());
    cuts.character_count = static_cast<std::uint32_t>(words.characters_.size());
    return true;
}

void KeptWords::keep_cuts(Text& text, const LineWords& words)
{
    if (words.cuts_.empty()) {
        text.set_cut(false);
        text.cuts_or_letters = words.letters_.count | std::uint32_t{words.letters_.narrowest}
                                                          << kLetterCountBits;
        return;
    }
    text.set_cut(true);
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
        text.cuts_or_letters = free_cuts_.back();
        free_cuts_.pop_back();
        cut_records_[text.cuts_or_letters] = cuts;
    }
    recent_cuts_[recent_slot(words)] = text.cuts_or_letters;
}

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

void KeptWords::drop_cuts(Text& text)
{
    if (!text.cut())
        return;
    Cuts& cuts = cut_records_[text.cuts_or_letters];
    if (--cuts.texts == 0) {
        dropped_characters_ += cuts.cut_count + cuts.character_count;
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
    if (2 * dropped_characters_ > cuts_.size() + characters_.size())
        compact_cuts();
}

std::optional<LineWords::Broken> KeptWords::break_at(std::uint32_t key, double width) const
{
    const Text kept = *find(key);
    const std::array<LineWords::Word, kWordsWithin> inside =
        kept.within ? kept.words_inside() : decltype(inside){};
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
    const auto begin = from.begin() + first;
    first = static_cast<std::uint32_t>(to.size());
    to.insert(to.end(), begin, begin + count);
}

}  // namespace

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
