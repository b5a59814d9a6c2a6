#include "layout/text/line_words.h"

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

class LineWords::Reader {
public:
    Reader(const Pass& pass, std::span<const TextChar> text, double width, LineWords& words)
        : pass_(pass), text_(text), width_(width), words_(words)
    {
    }

    /// Reads the words of the whole text, each ended by a space or with the text; false where it is not one
    /// whose words are kept.
    bool read();

private:
    void note_letter(double width, std::uint16_t letter)
    {
        word_width_ += width;
        Letters& letters = words_.letters_;
        letters.narrowest = letters.count == 0 ? letter : std::min(letters.narrowest, letter);
        ++letters.count;
    }
    /// Adds the word that ends before the space at `at`, or with the character there where none is, with
    /// the width of the space after it.
    bool add_word(std::size_t at, bool space);
    /// A word wider than half the line may come to be cut, where it is set in one font, whose mark it takes.
    static void keep_characters_of(const Pass& pass, std::span<const TextChar> word, LineWords& words);

    const Pass& pass_;
    std::span<const TextChar> text_;
    double width_;
    LineWords& words_;
    std::size_t start_ = 0;  ///< Of the word being read.
    double word_width_ = 0;
    /// A glyph of the word, or the space after it, is of a font that reaches to the deeper depth.
    bool deep_ = false;
    /// A text is mostly in one font, which the characters before share.
    std::optional<FontRole> role_{};
    bool role_deep_ = false;
    /// Words break here by their widths alone: a text with more characters that take no room than a line
    /// holds is broken by `break_line`, which counts them.
    std::size_t roomless_ = 0;
};

// The reader's steps are set in the loops that call them, as the loops were before they were named: a
// call for each character or word costs a text of short words more than its reading.
[[gnu::always_inline]] inline bool LineWords::Reader::read()
{
    for (std::size_t at = 0; at < text_.size(); ++at) {
        const TextChar& ch = text_[at];
        const std::optional<std::uint16_t> advance = advance_units(ch.width);
        if (ch.object != 0 || ch.raise != 0 || ends_line(ch.code_point) || !advance)
            return false;
        if (*advance == 0 && ++roomless_ > kMostRoomlessOnLine)
            return false;
        if (ch.role != role_) {
            role_ = ch.role;
            role_deep_ = pass_.font(ch.role).descender() == words_.depths_.deep;
        }
        deep_ = deep_ || role_deep_;
        const bool space = ch.code_point == ' ';
        if (!space)
            note_letter(ch.width, *advance);
        if ((space || at + 1 == text_.size()) && !add_word(at, space))
            return false;
    }
    return true;
}

[[gnu::always_inline]] inline bool LineWords::Reader::add_word(std::size_t at, bool space)
{
    const std::size_t end = space ? at : at + 1;
    const std::optional<std::uint16_t> units = advance_units(word_width_);
    const std::optional<std::uint16_t> after = advance_units(space ? text_[at].width : 0);
    // Spaces in a row may break a line between them.
    if (!after || *after >= kMostSpaceUnits ||
        (space && at + 1 < text_.size() && text_[at + 1].code_point == ' '))
        return false;
    if (end - start_ > 1 && 2 * word_width_ > width_)
        keep_characters_of(pass_, text_.subspan(start_, end - start_), words_);
    // A word too wide for its width to be kept as one is the sum of its characters, which are kept.
    const bool kept = !words_.cuts_.empty() && words_.cuts_.back().word == words_.words_.size();
    if (!units && !kept)
        return false;
    const Depths& depths = words_.depths_;
    words_.words_.push_back({.width = units.value_or(kSummed),
                             .space_after = *after,
                             .deep = deep_ && depths.deep != depths.shallow,
                             .one_char = end - start_ == 1});
    deep_ = false;
    word_width_ = 0;
    start_ = at + 1;
    return true;
}

void LineWords::Reader::keep_characters_of(const Pass& pass, std::span<const TextChar> word, LineWords& words)
{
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
}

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
    if (!Reader(pass, text, width, words).read())
        return std::nullopt;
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

class LineWords::CuttingBreak {
public:
    /// Breaks into `broken`, which holds the count of lines and the rooms.
    CuttingBreak(Read read, double width, Broken& broken)
        : read_(read), width_(width), broken_(broken), cut_(read.cuts.begin())
    {
    }

    bool done() const { return at_ == read_.words.size(); }
    /// The word that the next line begins with.
    std::size_t at() const { return at_; }
    /// Breaks the next line: the words that fit on it and, where one does not fit on a line of its own, the
    /// part of it that does. False where a character of such a word is wider than the line.
    bool line_of_words();

private:
    /// The characters kept of the word numbered so; the words whose characters are kept are met in order,
    /// so the next of them is followed beside.
    std::span<const std::uint16_t> characters_at(std::size_t word);
    /// Ends the line with as much of the word at `at_`, too wide for a line, as fits on it.
    bool cut_line(std::span<const std::uint16_t> characters, bool one_char, double word_width);

    Read read_;
    double width_;
    Broken& broken_;
    /// The word that a line begins with, and how many of its characters lines before it took.
    std::size_t at_ = 0;
    std::size_t taken_ = 0;
    std::span<const CutWord>::iterator cut_;
};

// As the reader's, the steps of breaking are set in the loop over the lines that calls them.
[[gnu::always_inline]] inline std::span<const std::uint16_t>
LineWords::CuttingBreak::characters_at(std::size_t word)
{
    const std::span<const CutWord> cuts = read_.cuts;
    while (cut_ != cuts.end() && cut_->word < word)
        ++cut_;
    if (cut_ == cuts.end() || cut_->word != word)
        return {};
    const std::size_t end = cut_ + 1 == cuts.end() ? read_.characters.size() : (cut_ + 1)->first;
    return read_.characters.subspan(cut_->first, end - cut_->first);
}

[[gnu::always_inline]] inline bool LineWords::CuttingBreak::line_of_words()
{
    const std::span<const Word> words = read_.words;
    BreakRooms& held = broken_.rooms;
    ++broken_.lines;
    double used = 0;
    for (;;) {
        const Word& word = words[at_];
        const std::span<const std::uint16_t> characters = characters_at(at_);
        // A word wider than the line and than the rooms reach narrows nothing by the rest of its width, and
        // the decisions below need no more of it: a word cut across many lines is not summed whole for each.
        const double word_width =
            width_from(word, characters, taken_, {.line = width_, .used = used, .beyond = held.beyond});
        const bool one_char = taken_ > 0 ? characters.size() - taken_ == 1 : word.one_char;
        if (used > 0 && used + word_width > width_) {
            held.hold_below(used + word_width);
            return true;
        }
        if (used > 0)
            held.hold_from(used + word_width);
        if (word_width > width_)
            return cut_line(characters, one_char, word_width);
        if (!one_char && word_width > 0)
            held.hold_from(word_width);
        used += word_width;
        taken_ = 0;
        if (++at_ == words.size())
            return true;
        used += word.space_after * kUnit;
        if (used > width_) {
            held.hold_below(
                used + width_from(words[at_], characters_at(at_), 0, {.used = used, .beyond = held.beyond}));
            return true;
        }
    }
}

inline bool LineWords::CuttingBreak::cut_line(std::span<const std::uint16_t> characters, bool one_char,
                                              double word_width)
{
    // A word too wide for a line of its own is cut, unless a character of it is.
    if (one_char || characters.empty())
        return false;
    BreakRooms& held = broken_.rooms;
    const std::size_t cut_at = cut_length(characters.subspan(taken_), cut_->mark * kUnit, width_, held);
    if (cut_at == 0)
        return false;
    held.hold_below(word_width);
    taken_ += cut_at;
    return true;
}

std::optional<LineWords::Broken> LineWords::break_cutting(Read read, double width, std::size_t& last_line)
{
    Broken broken;
    CuttingBreak breaking(read, width, broken);
    while (!breaking.done()) {
        last_line = breaking.at();
        if (!breaking.line_of_words())
            return std::nullopt;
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

}  // namespace quorvel::flow
