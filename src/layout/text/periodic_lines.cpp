#include "layout/text/periodic_lines.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>

#include "foundation/utf8.h"
#include "layout/text/paragraph_text.h"

namespace quorvel::flow {
namespace {

/// The bytes of the text from `at` on that lie together in memory.
std::string_view together_from(const SpanText& text, std::size_t at)
{
    if (!text.in_pieces())
        return text.view().substr(at);
    const std::size_t piece = text.piece_at(at);
    return text.piece(piece).substr(at - text.piece_start(piece));
}

/// How many bytes the character led by `lead` takes; nothing for a byte that leads none.
std::optional<std::size_t> bytes_led_by(unsigned char lead)
{
    if (lead < 0x80)
        return 1;
    if ((lead & 0xe0) == 0xc0)
        return 2;
    if ((lead & 0xf0) == 0xe0)
        return 3;
    if ((lead & 0xf8) == 0xf0)
        return 4;
    return std::nullopt;
}

/// What a line's breaking may read of a period of `bytes`: the most bytes it reads from a line's start, or
/// nothing where no character of it takes room, or one ends a line or straddles the period's end, so that
/// the period's places are not all starts of characters.
std::optional<std::size_t> reading_of_period(std::string_view bytes, const Font& font, double width)
{
    double narrowest = std::numeric_limits<double>::infinity();
    std::size_t widest_bytes = 1;
    std::size_t chars = 0;
    for (std::size_t at = 0; at < bytes.size();) {
        const auto lead = static_cast<unsigned char>(bytes[at]);
        const std::optional<std::size_t> length = bytes_led_by(lead);
        if (!length || lead < 0x20 || at + *length > bytes.size())
            return std::nullopt;
        std::size_t read = at;
        const char32_t code_point = utf8_next(bytes, read);
        if (read != at + *length)
            return std::nullopt;
        const double advance = char_width(font, code_point);
        if (advance > 0)
            narrowest = std::min(narrowest, advance);
        widest_bytes = std::max(widest_bytes, *length);
        ++chars;
        at = read;
    }
    if (!std::isfinite(narrowest))
        return std::nullopt;
    // A line holds the words that fit it, spaces at its start and characters that take no room among them,
    // and its breaking reads on through the next word until that is wider than the line: two lines' worth
    // of the narrowest character, each with a period's characters beside it.
    const double line_chars = (std::ceil(width / narrowest) + 1) * static_cast<double>(chars);
    if (!(line_chars < 1e9))
        return std::nullopt;
    return (2 * static_cast<std::size_t>(line_chars) + 8) * widest_bytes;
}

/// The bytes past which the text no longer repeats is looked for this far at first, to find its period.
constexpr std::size_t kPeriodWindow = 1 << 12;

}  // namespace

std::size_t end_of_period(const SpanText& text, std::size_t from, std::size_t period, std::size_t limit)
{
    limit = std::min(limit, text.size());
    std::size_t at = from + period;
    while (at < limit) {
        const std::string_view now = together_from(text, at);
        const std::string_view before = together_from(text, at - period);
        const std::size_t count = std::min({now.size(), before.size(), limit - at});
        if (std::memcmp(now.data(), before.data(), count) != 0)
            return at + static_cast<std::size_t>(
                            std::ranges::mismatch(now.substr(0, count), before.substr(0, count)).in1 -
                            now.begin());
        at += count;
    }
    return limit;
}

std::size_t start_of_period(const SpanText& text, std::size_t from, std::size_t period, std::size_t floor)
{
    while (from > floor && text[from - 1] == text[from - 1 + period])
        --from;
    return from;
}

std::optional<PeriodicLines> PeriodicLines::of(const LineTable& earlier, const SpanText& text,
                                               std::size_t from, std::size_t floor,
                                               std::ptrdiff_t bytes_added, const Font& font, Column lines)
{
    if (earlier.lines.empty() || from >= text.size() || floor > from)
        return std::nullopt;
    const std::size_t window = std::min(kPeriodWindow, text.size() - from);
    std::size_t period = 1;
    while (period <= kLongestPeriod && 2 * period <= window &&
           end_of_period(text, from, period, from + window) < from + window)
        ++period;
    if (period > kLongestPeriod || 2 * period > window)
        return std::nullopt;
    const std::optional<std::size_t> read_past =
        reading_of_period(text.substr(from, period), font, lines.width);
    if (!read_past)
        return std::nullopt;
    const std::size_t end = end_of_period(text, from, period, text.size());
    // The earlier line beside one that begins here may begin a little before it.
    from = start_of_period(text, from, period, std::max(floor, from - std::min(from, 2 * *read_past)));
    // A stretch that holds a few lines at most is broken again sooner than it is taken.
    if (end - from < 4 * *read_past)
        return std::nullopt;
    return PeriodicLines(earlier, {.from = from, .end = end, .period = period, .read_past = *read_past},
                         bytes_added, lines.pitch);
}

bool PeriodicLines::breaks_alike(const LineTable& table, std::size_t line, std::size_t next, std::size_t byte)
{
    const LineTable::Entry old = earlier_->lines[line];
    const auto old_byte = static_cast<std::ptrdiff_t>(old.place.byte) + bytes_added_;
    const std::ptrdiff_t chars = static_cast<std::ptrdiff_t>(next) - static_cast<std::ptrdiff_t>(old.first);
    const std::ptrdiff_t bytes =
        static_cast<std::ptrdiff_t>(byte) - static_cast<std::ptrdiff_t>(old.place.byte);
    const std::size_t place = place_of(static_cast<std::ptrdiff_t>(byte));
    // The same place of the period: the two read alike.
    if (place == place_of(old_byte))
        return true;
    // Otherwise the two sides keep in step while each line is as long as the other, and the pair of places
    // they begin at then recurs: from there on, both go through the same lines again.
    const bool keeps_in_step =
        in_step_ && in_step_->chars == chars && in_step_->bytes == bytes && in_step_->last_line + 1 == line &&
        !table.lines.empty() && line > 0 &&
        table.lines[table.lines.size() - 1].extent.length == earlier_->lines[line - 1].extent.length &&
        table.lines[table.lines.size() - 1].extent.ending == earlier_->lines[line - 1].extent.ending;
    if (!keeps_in_step) {
        in_step_ = InStep{.chars = chars, .bytes = bytes, .last_line = line, .places = {place}};
        return false;
    }
    in_step_->last_line = line;
    if (std::ranges::find(in_step_->places, place) != in_step_->places.end())
        return true;
    in_step_->places.push_back(place);
    return false;
}

std::optional<std::size_t> PeriodicLines::same_place_near(std::size_t line, std::size_t byte) const
{
    const LineTable::Lines& lines = earlier_->lines;
    const std::size_t place = place_of(static_cast<std::ptrdiff_t>(byte));
    for (std::size_t apart = 1; apart <= kLongestPeriod; ++apart) {
        for (const std::size_t model : {line + apart, line - std::min(line, apart)}) {
            if (model == line || model + 1 >= lines.size())
                continue;
            const LineTable::Entry entry = lines[model];
            const auto entry_byte = static_cast<std::ptrdiff_t>(entry.place.byte) + bytes_added_;
            if (entry.place.span == 0 && entry_byte >= static_cast<std::ptrdiff_t>(from_) &&
                entry_byte + static_cast<std::ptrdiff_t>(read_past_) <= static_cast<std::ptrdiff_t>(end_) &&
                place_of(entry_byte) == place)
                return model;
        }
    }
    return std::nullopt;
}

std::optional<double> PeriodicLines::depths_end(double depth, double model_depth) const
{
    if (depth == model_depth)
        return std::numeric_limits<double>::infinity();
    // Below a power of two, each line lies a whole number of the depth's last bits below the one before,
    // the same number for every line unless the pitch lies halfway between two: lines moved by a whole
    // number of those bits stand to the bit where adding the pitch line by line puts them, up to the power.
    if (!(depth >= std::numeric_limits<double>::min()) ||
        !(model_depth >= std::numeric_limits<double>::min()))
        return std::nullopt;
    int exponent = 0;
    int model_exponent = 0;
    std::frexp(depth, &exponent);
    std::frexp(model_depth, &model_exponent);
    if (exponent != model_exponent)
        return std::nullopt;
    const double unit = std::ldexp(1.0, exponent - std::numeric_limits<double>::digits);
    const double units = pitch_ / unit;
    if (!(units >= 1) || std::abs(units - std::round(units)) == 0.5)
        return std::nullopt;
    return std::ldexp(1.0, exponent);
}

std::optional<PeriodicLines::Taken> PeriodicLines::take(LineTable& table, std::size_t next, std::size_t byte,
                                                        double depth)
{
    const LineTable::Lines& lines = earlier_->lines;
    const auto from = static_cast<std::ptrdiff_t>(from_);
    const auto end = static_cast<std::ptrdiff_t>(end_);
    const auto read = static_cast<std::ptrdiff_t>(read_past_);
    const auto at = static_cast<std::ptrdiff_t>(byte);
    // The earlier line at the same depth gives the depths of the lines after it, to the bit.
    const std::size_t line =
        lines.partition_point([depth](const LineTable::Entry& entry) { return entry.top >= depth; });
    if (line + 1 >= lines.size() || lines[line].top != depth || lines[line].place.span != 0) {
        in_step_.reset();
        return std::nullopt;
    }
    const auto old_byte = static_cast<std::ptrdiff_t>(lines[line].place.byte) + bytes_added_;
    if (at < from || old_byte < from || std::max(at, old_byte) + read > end) {
        in_step_.reset();
        return std::nullopt;
    }
    if (breaks_alike(table, line, next, byte)) {
        in_step_.reset();
        return take_from(table, line, next, byte, depth);
    }
    // Where the two sides keep out of step, a line near the one at the same depth may begin at the same
    // place of the period, and its lines are then these, only further down or up.
    if (const std::optional<std::size_t> model = same_place_near(line, byte)) {
        if (std::optional<Taken> taken = take_from(table, *model, next, byte, depth)) {
            in_step_.reset();
            return taken;
        }
    }
    return std::nullopt;
}

std::optional<PeriodicLines::Taken> PeriodicLines::take_from(LineTable& table, std::size_t model,
                                                             std::size_t next, std::size_t byte, double depth)
{
    const LineTable::Lines& lines = earlier_->lines;
    const LineTable::Entry old = lines[model];
    const std::optional<double> depths_end_at = depths_end(depth, old.top);
    if (!depths_end_at)
        return std::nullopt;
    const double lowered = depth - old.top;
    const auto end = static_cast<std::ptrdiff_t>(end_);
    const auto read = static_cast<std::ptrdiff_t>(read_past_);
    const std::ptrdiff_t moved =
        static_cast<std::ptrdiff_t>(byte) - (static_cast<std::ptrdiff_t>(old.place.byte) + bytes_added_);
    // The lines taken are those whose breaking, on both sides, reads only the stretch that repeats, and
    // whose depths, moved, stand where they would.
    const std::size_t past = lines.partition_point([&](const LineTable::Entry& entry) {
        const auto entry_byte = static_cast<std::ptrdiff_t>(entry.place.byte) + bytes_added_;
        return entry.place.span != 0 || std::max(entry_byte, entry_byte + moved) + read > end ||
               !(entry.top < *depths_end_at) || !(entry.top + lowered < *depths_end_at);
    });
    const std::size_t stop = std::min(past, lines.size() - 1);
    if (stop < model + 2)
        return std::nullopt;
    const std::size_t count = stop - model;
    const LineTable::Shift shift{
        .chars = static_cast<std::ptrdiff_t>(next) - static_cast<std::ptrdiff_t>(old.first),
        .offset = static_cast<std::ptrdiff_t>(next) - static_cast<std::ptrdiff_t>(old.place.offset),
        .bytes = static_cast<std::ptrdiff_t>(byte) - static_cast<std::ptrdiff_t>(old.place.byte),
        .depth = lowered};
    table.lines.append_moved(lines, model, model + count, shift);
    const LineTable::Entry after = lines[model + count];
    // The line after those taken lies a pitch below the last, as breaking it puts it.
    return Taken{.next = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(after.first) + shift.chars),
                 .byte =
                     static_cast<std::size_t>(static_cast<std::ptrdiff_t>(after.place.byte) + shift.bytes),
                 .depth = (lines[model + count - 1].top + lowered) + pitch_};
}

}  // namespace quorvel::flow
