#include "layout/text/periodic_lines.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <span>
#include <string_view>

#include "foundation/utf8.h"
#include "layout/text/paragraph_text.h"

namespace quorvel::flow {
namespace {

/// Reads a text from a byte on, a piece at a time, each piece found once.
class PieceCursor {
public:
    PieceCursor(const SpanText& text, std::size_t at) : text_(text)
    {
        if (text.in_pieces()) {
            piece_ = text.piece_at(at);
            rest_ = text.piece(piece_).substr(at - text.piece_start(piece_));
        } else {
            rest_ = text.view().substr(at);
        }
    }

    /// The bytes from here on that lie together in memory.
    std::string_view together() const { return rest_; }

    void skip(std::size_t count)
    {
        rest_.remove_prefix(count);
        while (rest_.empty() && text_.in_pieces() && piece_ + 1 < text_.piece_count())
            rest_ = text_.piece(++piece_);
    }

    /// Copies the next bytes into `into`, which the text holds from here on.
    void copy(std::span<char> into)
    {
        while (!into.empty()) {
            const std::size_t count = std::min(into.size(), rest_.size());
            if (count == 0)
                return;
            std::memcpy(into.data(), rest_.data(), count);
            into = into.subspan(count);
            skip(count);
        }
    }

private:
    const SpanText& text_;
    std::size_t piece_ = 0;
    std::string_view rest_;
};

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
/// The first bytes of that, read once, in which each period is first looked for.
constexpr std::size_t kPeriodProbe = 4 * PeriodicLines::kLongestPeriod;

}  // namespace

std::size_t end_of_period(const SpanText& text, std::size_t from, std::size_t period, std::size_t limit)
{
    limit = std::min(limit, text.size());
    std::size_t at = from + period;
    if (at >= limit)
        return limit;
    PieceCursor now(text, at);
    PieceCursor before(text, at - period);
    while (at < limit) {
        const std::string_view these = now.together();
        const std::string_view those = before.together();
        const std::size_t count = std::min({these.size(), those.size(), limit - at});
        if (std::memcmp(these.data(), those.data(), count) != 0)
            return at + static_cast<std::size_t>(
                            std::ranges::mismatch(these.substr(0, count), those.substr(0, count)).in1 -
                            these.begin());
        at += count;
        now.skip(count);
        before.skip(count);
    }
    return limit;
}

std::optional<LineTable::Repeats> repeats_from(const SpanText& text, std::size_t from)
{
    if (from >= text.size())
        return std::nullopt;
    const std::size_t window = std::min(kPeriodWindow, text.size() - from);
    // Most text repeats no period within its first bytes, which tell so without a look for the pieces
    // that hold them at each period.
    std::array<char, kPeriodProbe> probe{};
    const std::size_t probed = std::min(kPeriodProbe, window);
    PieceCursor(text, from).copy(std::span(probe).first(probed));
    const auto repeats_in_probe = [&](std::size_t period) {
        return period >= probed || std::memcmp(probe.data(), probe.data() + period, probed - period) == 0;
    };
    std::size_t period = 1;
    while (period <= PeriodicLines::kLongestPeriod && 2 * period <= window &&
           (!repeats_in_probe(period) || end_of_period(text, from, period, from + window) < from + window))
        ++period;
    if (period > PeriodicLines::kLongestPeriod || 2 * period > window)
        return std::nullopt;
    return LineTable::Repeats{
        .from = from, .end = end_of_period(text, from, period, text.size()), .period = period};
}

std::size_t start_of_period(const SpanText& text, std::size_t from, std::size_t period, std::size_t floor)
{
    while (from > floor && text[from - 1] == text[from - 1 + period])
        --from;
    return from;
}

std::optional<PeriodicLines> PeriodicLines::of(const LineTable& earlier, const SpanText& text,
                                               std::size_t from, std::size_t floor,
                                               std::ptrdiff_t bytes_added, const Font& font, Column lines,
                                               std::size_t& searches)
{
    if (earlier.lines.empty() || from >= text.size() || floor > from)
        return std::nullopt;
    if (const std::optional<LineTable::Repeats> known = repeats_after_edit(earlier, floor, bytes_added);
        known && known->from <= from && from + 2 * known->period < known->end)
        return of_stretch(earlier, text, {.from = from, .end = known->end, .period = known->period}, floor,
                          bytes_added, font, lines);
    ++searches;
    const std::optional<LineTable::Repeats> found = repeats_from(text, from);
    if (!found)
        return std::nullopt;
    return of_stretch(earlier, text, *found, floor, bytes_added, font, lines);
}

std::optional<LineTable::Repeats>
PeriodicLines::repeats_after_edit(const LineTable& earlier, std::size_t edit_end, std::ptrdiff_t bytes_added)
{
    if (!earlier.repeats)
        return std::nullopt;
    // Past the edit, the text reads as it did, moved on by what the edit added.
    const auto moved = [bytes_added](std::size_t byte) {
        return static_cast<std::size_t>(static_cast<std::ptrdiff_t>(byte) + bytes_added);
    };
    const LineTable::Repeats& was = *earlier.repeats;
    const std::size_t from = std::max(moved(was.from), edit_end);
    if (moved(was.end) <= from)
        return std::nullopt;
    return LineTable::Repeats{.from = from, .end = moved(was.end), .period = was.period};
}

std::optional<PeriodicLines> PeriodicLines::of_stretch(const LineTable& earlier, const SpanText& text,
                                                       LineTable::Repeats stretch, std::size_t floor,
                                                       std::ptrdiff_t bytes_added, const Font& font,
                                                       Column lines)
{
    std::size_t from = stretch.from;
    const std::size_t period = stretch.period;
    const std::size_t end = stretch.end;
    const std::optional<std::size_t> read_past =
        reading_of_period(text.substr(from, period), font, lines.width);
    if (!read_past)
        return std::nullopt;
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
    // Each place gives the next, so the places the earlier lines begin at recur within a period's worth of
    // lines: those further away begin at none that these do not.
    for (std::size_t apart = 1; apart <= period_; ++apart) {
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

std::optional<LinesTaken> PeriodicLines::take(LineTable& table, std::size_t next, std::size_t byte,
                                              double depth)
{
    if (hopeless_)
        return std::nullopt;
    const LineTable::Lines& lines = earlier_->lines;
    const auto from = static_cast<std::ptrdiff_t>(from_);
    const auto end = static_cast<std::ptrdiff_t>(end_);
    const auto read = static_cast<std::ptrdiff_t>(read_past_);
    const auto at = static_cast<std::ptrdiff_t>(byte);
    // The earlier line at the same depth gives the depths of the lines after it, to the bit.
    const std::optional<std::size_t> at_depth = earlier_line_at_depth(lines, depth);
    if (!at_depth || *at_depth + 1 >= lines.size() || lines[*at_depth].place.span != 0) {
        in_step_.reset();
        return std::nullopt;
    }
    const std::size_t line = *at_depth;
    const auto old_byte = static_cast<std::ptrdiff_t>(lines[line].place.byte) + bytes_added_;
    if (at < from || old_byte < from || std::max(at, old_byte) + read > end) {
        in_step_.reset();
        return std::nullopt;
    }
    std::optional<LinesTaken> taken;
    if (breaks_alike(table, line, next, byte)) {
        in_step_.reset();
        taken = take_from(table, line, next, byte, depth);
    } else if (const std::optional<std::size_t> model = same_place_near(line, byte)) {
        // Where the two sides keep out of step, a line near the one at the same depth may begin at the same
        // place of the period, and its lines are then these, only further down or up.
        taken = take_from(table, *model, next, byte, depth);
        if (taken)
            in_step_.reset();
    }
    // The places the lines of both sides begin at recur within a few periods' worth of lines: where none
    // met by then, none will in this stretch.
    if (taken)
        misses_ = 0;
    else if (++misses_ > 2 * period_ + 2)
        hopeless_ = true;
    return taken;
}

std::optional<LinesTaken> PeriodicLines::take_from(LineTable& table, std::size_t model, std::size_t next,
                                                   std::size_t byte, double depth)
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
    const auto next_after = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(after.first) + shift.chars);
    return LinesTaken{.next = next_after,
                      .place = {.span = 0,
                                .offset = static_cast<std::uint32_t>(next_after),
                                .byte = static_cast<std::size_t>(
                                    static_cast<std::ptrdiff_t>(after.place.byte) + shift.bytes)},
                      .depth = (lines[model + count - 1].top + lowered) + pitch_};
}

}  // namespace quorvel::flow
