#include "layout/text/line_breaking.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>

#include "foundation/text.h"
#include "layout/text/line_setter.h"

namespace quorvel::flow {
namespace {

bool is_word_char(const TextChar& ch)
{
    return ch.code_point != ' ' && !ends_line(ch.code_point) && ch.object == 0;
}

struct Word {
    std::size_t length = 0;
    double width = 0;
};

/// The word or object that the text begins with, measured only until it is wider than `limit`, and up to
/// `most` characters.
Word measure_word(std::span<const TextChar> text, double limit, std::size_t most)
{
    Word word{1, text.front().width};
    if (text.front().object != 0)
        return word;
    const std::size_t end = std::min(text.size(), most);
    while (word.length < end && word.width <= limit && is_word_char(text[word.length]))
        word.width += text[word.length++].width;
    return word;
}

/// A word measured with the characters that take no room in it counted.
struct CountedWord {
    Word word;
    std::size_t roomless = 0;
    /// It was measured only until it held more of those than the line has left for them.
    bool too_many_roomless = false;
};

/// The same, measured also only until it holds more characters that take no room than `roomless_left`.
CountedWord measure_counted_word(std::span<const TextChar> text, double limit, std::size_t roomless_left)
{
    CountedWord counted{{1, text.front().width}};
    Word& word = counted.word;
    if (text.front().object != 0)
        return counted;
    counted.roomless = text.front().width == 0 ? 1 : 0;
    counted.too_many_roomless = counted.roomless > roomless_left;
    while (!counted.too_many_roomless && word.length < text.size() && word.width <= limit &&
           is_word_char(text[word.length])) {
        const double width = text[word.length++].width;
        word.width += width;
        if (width == 0)
            counted.too_many_roomless = ++counted.roomless > roomless_left;
    }
    return counted;
}

/// The characters that take no room among these.
std::size_t roomless_in(std::span<const TextChar> text)
{
    return static_cast<std::size_t>(
        std::ranges::count_if(text, [](const TextChar& ch) { return ch.width == 0; }));
}

/// Narrows the rooms below `from` plus the width of the word or object that the text begins with, which is
/// measured only as far as it may narrow them: a word cut across many lines is not read to its end for each.
void hold_below_word(BreakRooms& rooms, double from, std::span<const TextChar> text)
{
    // The sum runs as a whole measure's would, so that where it narrows the rooms, it does so to the bit.
    double width = text.front().width;
    if (text.front().object == 0)
        for (std::size_t at = 1; at < text.size() && is_word_char(text[at]); ++at) {
            if (from + width > rooms.beyond)
                return;
            width += text[at].width;
        }
    rooms.hold_below(from + width);
}

double mark_width(const Pass& pass, const TextChar& ch)
{
    const Font& font = pass.font(ch.role);
    return font.glyph(cut_mark(font)).advance_px();
}

/// How a word is cut: where it is wider than the line, or where the rest of it holds characters that take no
/// room past what a line holds of them, which no width of line changes.
enum class CutBy : bool { Width, Count };

/// Takes as much of an overlong word as leaves room for the cut mark; cut by its count, it takes all but
/// the last character given.
/// Where a cut before character `length` of the word falls, so that the next line begins at a place of the
/// text that no character before it stands at, from which the text is read again as it was: characters
/// that stand at one place, as a note mark's comma and its first digit do, or the source of a formula that
/// is shown as it is, go on the next line together, or stay together where they begin this one.
std::size_t cut_at_a_place(std::span<const TextChar> word, std::size_t length)
{
    const auto one_place = [&](std::size_t at) {
        return word[at - 1].span == word[at].span && word[at - 1].offset == word[at].offset;
    };
    std::size_t start = length;
    while (start > 0 && start < word.size() && one_place(start))
        --start;
    if (start > 0)
        return start;
    std::size_t end = length;
    while (end < word.size() && one_place(end))
        ++end;
    return end;
}

LineBreak cut_word(const Pass& pass, std::span<const TextChar> word, double width, BreakRooms* rooms,
                   CutBy by = CutBy::Width)
{
    double used = word.front().width;
    std::size_t length = 1;
    // The mark is set in the font of the character before it, which a word seldom changes.
    std::optional<FontRole> mark_role;
    double mark = 0;
    // Each width the line fits in holds from there on; the widest of them holds for all.
    double fits = 0;
    for (; length + 1 < word.size(); ++length) {
        if (const FontRole role = word[length - 1].role; role != mark_role) {
            mark_role = role;
            mark = mark_width(pass, word[length - 1]);
        }
        used += word[length].width;
        const double needed = used + mark;
        if (needed > width) {
            if (rooms) {
                rooms->hold_from(fits);
                rooms->hold_below(needed);
            }
            return {cut_at_a_place(word, length), LineEnding::Cut};
        }
        fits = std::max(fits, needed);
    }
    if (rooms)
        rooms->hold_from(fits);
    // The last character measured is left to the next line, which a line as wide as it and the mark takes.
    if (rooms && length < word.size() && by == CutBy::Width) {
        const Font& before = pass.font(word[length - 1].role);
        rooms->hold_below(used + word[length].width + before.glyph(cut_mark(before)).advance_px());
    }
    return {cut_at_a_place(word, length), LineEnding::Cut};
}

/// Whether nothing but spaces stands between this place and the end of its line.
bool ends_its_line(std::span<const TextChar> text, std::size_t at)
{
    while (at < text.size() && text[at].code_point == ' ')
        ++at;
    return at == text.size() || ends_line(text[at].code_point);
}

std::size_t line_break_length(std::span<const TextChar> text)
{
    return text.size() > 1 && text[0].code_point == '\r' && text[1].code_point == '\n' ? 2 : 1;
}

/// One line's breaking, a word or a run of spaces at a time: how much of the line they use, and what it has
/// counted of the characters that take no room. Each step that ends the line tells where.
class LineBreaker {
public:
    LineBreaker(const Pass& pass, std::span<const TextChar> text, double width, WrapMarks marks,
                BreakRooms* rooms, BreakRooms& held)
        : pass_(pass), text_(text), width_(width), uncut_(pass.scope.uncut_word_width),
          longest_word_(std::max(width, uncut_)),
          mark_room_(marks == WrapMarks::AtEveryWrap ? mark_width(pass, text.front()) : 0), rooms_(rooms),
          held_(held), yet_to_count_(uncut_ == 0)
    {
        // Where a line may be one mark narrower, its breaks are not followed from one width to another.
        if (rooms_ && mark_room_ > 0)
            rooms_->hold_below(rooms_->least);
    }

    /// Takes the space at `at`: before a word that does not fit, the line breaks there.
    std::optional<LineBreak> break_at_space(std::size_t& at);
    /// Takes the word or object at `at`: the line breaks before it where it does not fit, or in it where it
    /// is too wide for any line.
    std::optional<LineBreak> break_before_or_in_word(std::size_t& at);

private:
    /// How far from `at` a word is measured with its characters that take no room uncounted: no further
    /// than a line holds of them, and not at all once the line may hold more.
    std::size_t uncounted_reach(std::size_t at)
    {
        if (yet_to_count_ && at >= kMostRoomlessOnLine)
            start_counting(at);
        return yet_to_count_ ? kMostRoomlessOnLine - at : text_.size();
    }
    /// Whether the word at `at`, measured uncounted as far as `reach`, is to be measured again, counted: it
    /// goes on past what the line may hold uncounted.
    bool counts_word(std::size_t at, const Word& word, std::size_t reach)
    {
        if (yet_to_count_ && word.length == reach && at + reach < text_.size() &&
            word.width <= longest_word_ && is_word_char(text_[at + reach]))
            start_counting(at);
        return counting_;
    }
    void start_counting(std::size_t at)
    {
        counting_ = true;
        yet_to_count_ = false;
        roomless_ = roomless_in(text_.first(at));
    }
    /// A word measured only until it was too wide for the line is too wide for a wider one until it fits
    /// whole: its decisions hold below its whole width.
    void hold_below_whole(const Word& word, std::size_t at, double from)
    {
        // Where the part of the word measured already passes the rooms, the rest of it narrows nothing.
        if (word.width > longest_word_ && rooms_) {
            if (!(from + word.width > held_.beyond))
                hold_below_word(held_, from, text_.subspan(at));
        } else
            held_.hold_below(from + word.width);
    }

    const Pass& pass_;
    std::span<const TextChar> text_;
    double width_;
    double uncut_;
    double longest_word_;
    double mark_room_;
    BreakRooms* rooms_;
    BreakRooms& held_;  ///< The rooms, or a stand-in where none are asked for.
    double used_ = 0;
    /// Characters that take no room never fill a line, so a line holds only so many of them. No more than a
    /// line may hold of them need not be counted: they are counted only once the line may hold more, and
    /// until then the line is yet to count them.
    bool yet_to_count_;
    bool counting_ = false;
    std::size_t roomless_ = 0;
};

std::optional<LineBreak> LineBreaker::break_at_space(std::size_t& at)
{
    used_ += text_[at].width;
    ++at;
    if (at == text_.size() || ends_line(text_[at].code_point))
        return std::nullopt;
    // Before a word the line breaks where the word does not fit, whether the space does or not.
    const bool word_follows = text_[at].code_point != ' ';
    if (used_ > width_) {
        if (word_follows && rooms_)
            hold_below_word(held_, used_, text_.subspan(at));
        else
            held_.hold_below(used_);
        return LineBreak{at, LineEnding::Wrapped};
    }
    if (!word_follows)
        held_.hold_from(used_);
    return std::nullopt;
}

std::optional<LineBreak> LineBreaker::break_before_or_in_word(std::size_t& at)
{
    const std::size_t reach = uncounted_reach(at);
    Word word = measure_word(text_.subspan(at), longest_word_, reach);
    CountedWord counted;
    if (counts_word(at, word, reach)) {
        counted = measure_counted_word(text_.subspan(at), longest_word_, kMostRoomlessOnLine - roomless_);
        word = counted.word;
    }
    if (counted.too_many_roomless) {
        // At any width the word then goes on in the next line: where it follows others, whole; where it
        // begins the line, cut before the character past what the line holds, or sooner by its width.
        if (at > 0)
            return LineBreak{at, LineEnding::Wrapped};
        return cut_word(pass_, text_.subspan(at, word.length), width_, rooms_, CutBy::Count);
    }
    const double room = ends_its_line(text_, at + word.length) ? width_ : width_ - mark_room_;
    if (used_ > 0 && used_ + word.width > room) {
        hold_below_whole(word, at, used_);
        return LineBreak{at, LineEnding::Wrapped};
    }
    if (used_ > 0)
        held_.hold_from(used_ + word.width);
    if (word.length > 1 && word.width > uncut_) {
        if (word.width > std::max(room, uncut_)) {
            // The cut narrows the rooms first, so that the word is measured no further than they reach.
            const LineBreak cut = cut_word(pass_, text_.subspan(at, word.length), width_, rooms_);
            hold_below_whole(word, at, 0);
            return LineBreak{at + cut.length, cut.ending};
        }
        held_.hold_from(word.width);
    }
    // A character too wide for the line is a word of its own while it is.
    if (word.width > longest_word_)
        held_.hold_below(word.width);
    used_ += word.width;
    roomless_ += counted.roomless;
    at += word.length;
    return std::nullopt;
}

}  // namespace

LineBreak break_line(const Pass& pass, std::span<const TextChar> text, double width, WrapMarks marks,
                     BreakRooms* rooms)
{
    BreakRooms ignored;
    LineBreaker line(pass, text, width, marks, rooms, rooms ? *rooms : ignored);
    for (std::size_t at = 0; at < text.size();) {
        const TextChar& ch = text[at];
        if (ends_line(ch.code_point))
            return {at + line_break_length(text.subspan(at)), LineEnding::Final};
        const std::optional<LineBreak> end =
            ch.code_point == ' ' ? line.break_at_space(at) : line.break_before_or_in_word(at);
        if (end)
            return *end;
    }
    return {text.size(), LineEnding::Final};
}

WrapMarks wrap_marks(const Paragraph& paragraph)
{
    return paragraph.is_code() ? WrapMarks::AtEveryWrap : WrapMarks::AtCuts;
}

bool shows_wrap_mark(LineEnding ending, WrapMarks marks)
{
    return ending == LineEnding::Cut || (ending == LineEnding::Wrapped && marks == WrapMarks::AtEveryWrap);
}

char32_t cut_mark(const Font& font)
{
    return font.has_glyph(U'\u21A9') ? U'\u21A9' : U'\u21B5';
}

}  // namespace quorvel::flow
