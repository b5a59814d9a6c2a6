#include "layout/text/cut_word_lines.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>

#include "foundation/utf8.h"
#include "layout/text/line_breaking.h"

namespace quorvel::flow {
namespace {

constexpr double kUnitsPerPixel = 64;

/// A width in pixels in advance units, where it is a whole number of them that a sum cannot carry past
/// what a double holds exactly.
std::optional<std::int64_t> units_of_width(double width)
{
    const double units = width * kUnitsPerPixel;
    if (!(units >= 0) || units > double{1 << 30} || units != std::floor(units))
        return std::nullopt;
    return static_cast<std::int64_t>(units);
}

/// A line found, told even where every character summed for it was as the first.
CutLine with_evenness(CutLine cut, bool uneven, std::int64_t first)
{
    cut.even = !uneven && first > 0;
    return cut;
}

}  // namespace

CutWordLines::CutWordLines(const Font& font, double width, double uncut, Use use) : font_(font), use_(use)
{
    const std::optional<std::int64_t> mark = units_of_width(font.glyph(cut_mark(font)).advance_px());
    // The widths that `break_line` adds up are whole advance units, so their sums are exact, and a sum passes
    // the line where it passes the line's width in those units, rounded down.
    const double line = width * kUnitsPerPixel;
    cuts_ = mark && !(uncut > width) && line >= 0 && line < double{1 << 30};
    counts_roomless_ = uncut == 0;
    width_ = cuts_ ? static_cast<std::int64_t>(std::floor(line)) : 0;
    mark_ = mark.value_or(0);
    units_.fill(kNotAtHand);
}

std::optional<CutLine> CutWordLines::line_at(const SpanText& text, std::size_t from)
{
    if (!cuts_)
        return std::nullopt;
    // As `break_line`, the word is measured until it is wider than the line, and the line takes the
    // characters before the first whose width, with the cut mark's, passes its edge, but one at least.
    const std::int64_t cut_from = width_ - mark_;
    Scan scan;
    for (std::size_t piece = piece_holding(text, from); piece < text.piece_count(); ++piece) {
        const std::size_t start = text.piece_start(piece);
        const std::string_view bytes = text.piece(piece);
        std::size_t at = from > start ? from - start : 0;
        while (at < bytes.size()) {
            // `last` is where the character added last begins, and `units` its width.
            std::size_t last = at;
            std::int64_t units = 0;
            const Added added = add_characters(bytes, at, cut_from, scan, last, units);
            if (added == Added::WordEnds)
                return std::nullopt;
            if (added == Added::RoomlessFull)
                return line_of_roomless(scan.sum, start + last - from);
            if (scan.sum.used > cut_from && !scan.cut) {
                // The first character stays on the line whatever its width, and one wider than the line
                // is no word that the line cuts.
                if (scan.sum.count == 1) {
                    if (scan.sum.used > width_)
                        return std::nullopt;
                    continue;
                }
                scan.cut = cut_before(scan.sum, units, start + last - from);
                scan.needed = use_ == Use::Measure ? scan.sum.used + mark_ : 0;
            }
            if (scan.cut && holds(scan, units, bytes, at))
                return with_evenness(*scan.cut, scan.sum.uneven, scan.sum.first);
        }
    }
    return std::nullopt;
}

CutWordLines::Added CutWordLines::add_characters(std::string_view bytes, std::size_t& at,
                                                 std::int64_t cut_from, Scan& scan, std::size_t& last,
                                                 std::int64_t& units)
{
    // Most of a word is letters of ASCII, whose widths are at hand.
    Sum& sum = scan.sum;
    const bool first = sum.count == 0;
    if (first)
        sum.first = units_[static_cast<unsigned char>(bytes[at])];
    if (units_[static_cast<unsigned char>(bytes[at])] < kNotAtHand &&
        add_ascii(bytes, at, scan.cut ? std::max(width_, scan.needed) : cut_from, sum, units)) {
        if (first)
            sum.first_bytes = 1;
        if (!sum.uneven)
            note_ascii_evenness(bytes, last, at, sum);
        last = at - 1;
        return Added::Characters;
    }
    // So are those of another script, once met, where it takes three bytes a character, as CJK does.
    if (add_remembered(bytes, at, scan.cut ? std::max(width_, scan.needed) : cut_from, sum, last, units))
        return Added::Characters;
    const char32_t code_point = utf8_next(bytes, at);
    const std::optional<std::int64_t> width = units_of(code_point);
    if (!width)
        return Added::WordEnds;
    units = *width;
    sum.used += units;
    ++sum.count;
    if (first) {
        sum.first = units;
        sum.first_bytes = at - last;
    } else if (units != sum.first || at - last != sum.first_bytes) {
        sum.uneven = true;
    }
    // As `break_line`, a line holds only so many characters that take no room: the one past them begins
    // the next, whatever the width.
    if (units == 0 && counts_roomless_ && !scan.cut && ++sum.roomless > kMostRoomlessOnLine)
        return Added::RoomlessFull;
    return Added::Characters;
}

CutLine CutWordLines::line_of_roomless(const Sum& sum, std::size_t bytes) const
{
    const double taken = static_cast<double>(sum.used) / kUnitsPerPixel;
    return CutLine{.chars = sum.count - 1,
                   .bytes = bytes,
                   .width = taken,
                   .fits = sum.count > 2 ? taken + static_cast<double>(mark_) / kUnitsPerPixel : 0,
                   .needed = std::numeric_limits<double>::infinity()};
}

CutLine CutWordLines::cut_before(const Sum& sum, std::int64_t units, std::size_t bytes) const
{
    const std::int64_t taken = sum.used - units;
    return CutLine{.chars = sum.count - 1,
                   .bytes = bytes,
                   .alike = sum.first > 0 && sum.used == static_cast<std::int64_t>(sum.count) * sum.first,
                   .width = static_cast<double>(taken) / kUnitsPerPixel,
                   .fits = sum.count > 2 ? static_cast<double>(taken + mark_) / kUnitsPerPixel : 0,
                   .needed = static_cast<double>(sum.used + mark_) / kUnitsPerPixel};
}

bool CutWordLines::holds(const Scan& scan, std::int64_t units, std::string_view bytes, std::size_t at) const
{
    const bool measure = use_ == Use::Measure;
    const Sum& sum = scan.sum;
    // A measure's line holds below the word's whole width, which `break_line` measures no further than it
    // may narrow that: a character of the word past `needed` tells that it does not.
    if (sum.used > width_ && (!measure || sum.used - units > scan.needed))
        return true;
    // Once the sum passes `needed`, a measure's line holds as soon as the word goes on after it.
    return measure && sum.used > scan.needed && at < bytes.size() &&
           units_[static_cast<unsigned char>(bytes[at])] < kNotAtHand;
}

void CutWordLines::note_ascii_evenness(std::string_view bytes, std::size_t from, std::size_t to,
                                       Sum& sum) const
{
    if (sum.first_bytes != 1) {
        sum.uneven = true;
        return;
    }
    const auto* const data = reinterpret_cast<const unsigned char*>(bytes.data());
    for (std::size_t at = from; at < to; ++at) {
        if (units_[data[at]] != sum.first) {
            sum.uneven = true;
            return;
        }
    }
}

bool CutWordLines::add_ascii(std::string_view bytes, std::size_t& at, std::int64_t limit, Sum& sum,
                             std::int64_t& last) const
{
    // In locals, which nothing else may write, so that the loops keep them in registers.
    const auto* const data = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t size = bytes.size();
    const std::size_t begun = at;
    std::size_t next = at;
    std::int64_t used = sum.used;
    // Eight and then four at a time while all of them fit: a character not at hand counts as wider than any
    // line. As widths are never below 0, a group that fits holds no character that passes the limit.
    constexpr std::size_t kWideGroup = 8;
    while (next + kWideGroup <= size) {
        const std::int64_t group = units_[data[next]] + units_[data[next + 1]] + units_[data[next + 2]] +
                                   units_[data[next + 3]] + units_[data[next + 4]] + units_[data[next + 5]] +
                                   units_[data[next + 6]] + units_[data[next + 7]];
        if (used + group > limit)
            break;
        used += group;
        next += kWideGroup;
    }
    constexpr std::size_t kGroup = 4;
    while (next + kGroup <= size) {
        const std::int64_t group =
            units_[data[next]] + units_[data[next + 1]] + units_[data[next + 2]] + units_[data[next + 3]];
        if (used + group > limit)
            break;
        used += group;
        next += kGroup;
    }
    // Then one at a time, up to the one that passes the limit.
    while (next < size && units_[data[next]] < kNotAtHand) {
        used += units_[data[next]];
        ++next;
        if (used > limit)
            break;
    }
    at = next;
    sum.used = used;
    sum.count += next - begun;
    if (next > begun)
        last = units_[data[next - 1]];
    return next > begun;
}

bool CutWordLines::add_remembered(std::string_view bytes, std::size_t& at, std::int64_t limit, Sum& sum,
                                  std::size_t& last, std::int64_t& units) const
{
    constexpr std::size_t kBytes = 3;
    const auto* const data = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t begun = sum.count;
    while (at + kBytes <= bytes.size()) {
        const unsigned char lead = data[at];
        const unsigned char second = data[at + 1];
        const unsigned char third = data[at + 2];
        if ((lead & 0xF0) != 0xE0 || (second & 0xC0) != 0x80 || (third & 0xC0) != 0x80)
            break;
        const char32_t code_point = (lead & 0x0Fu) << 12 | (second & 0x3Fu) << 6 | (third & 0x3Fu);
        // One that takes no room, or of no width, or is no character, is added on its own.
        const Remembered& known = remembered_[code_point % kRemembered];
        if (known.code_point != code_point || known.units <= 0 || code_point < 0x800 ||
            (code_point >= 0xD800 && code_point <= 0xDFFF))
            break;
        if (sum.count == 0) {
            sum.first = known.units;
            sum.first_bytes = kBytes;
        } else if (known.units != sum.first || sum.first_bytes != kBytes) {
            sum.uneven = true;
        }
        sum.used += known.units;
        ++sum.count;
        last = at;
        at += kBytes;
        units = known.units;
        // Up to the one that passes the limit, as the letters of ASCII.
        if (sum.used > limit)
            break;
    }
    return sum.count > begun;
}

std::size_t CutWordLines::piece_holding(const SpanText& text, std::size_t at)
{
    // The lines of a word are found one after another, mostly in the piece of the line before.
    if (&text == piece_of_ && at >= piece_start_ && at < piece_end_ && piece_ < text.piece_count())
        return piece_;
    piece_of_ = &text;
    piece_ = text.piece_at(at);
    piece_start_ = text.piece_start(piece_);
    piece_end_ = piece_start_ + text.piece(piece_).size();
    return piece_;
}

std::optional<std::int64_t> CutWordLines::units_of(char32_t code_point)
{
    // Another character's width is kept at hand by its lowest bits, in place of the one before with them:
    // a script set as one word mostly repeats a few hundred characters, each looked up in the font anew.
    // Only one that ends no word is kept, so that one found there needs no other look.
    Remembered* const slot = code_point < 0x80 ? nullptr : &remembered_[code_point % kRemembered];
    if (slot && slot->code_point == code_point)
        return slot->units < 0 ? std::nullopt : std::optional(slot->units);
    if (code_point == ' ' || ends_line(code_point) || (code_point == '\t' && use_ == Use::Measure))
        return std::nullopt;
    const std::optional<std::int64_t> units = units_of_width(char_width(font_, code_point));
    if (slot)
        *slot = {code_point, units.value_or(-1)};
    // An ASCII letter's width is kept at hand for the letters after it; one that takes no room is counted.
    if (units && *units > 0 && code_point < 0x80)
        units_[code_point] = *units;
    return units;
}

}  // namespace quorvel::flow
