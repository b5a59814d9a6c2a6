#include "layout/text/cut_word_lines.h"

#include <cmath>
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

}  // namespace

CutWordLines::CutWordLines(const Font& font, double width, double uncut) : font_(font)
{
    const std::optional<std::int64_t> mark = units_of_width(font.glyph(cut_mark(font)).advance_px());
    // The widths that `break_line` adds up are whole advance units, so their sums are exact, and a sum passes
    // the line where it passes the line's width in those units, rounded down.
    const double line = width * kUnitsPerPixel;
    cuts_ = mark && !(uncut > width) && line >= 0 && line < double{1 << 30};
    width_ = cuts_ ? static_cast<std::int64_t>(std::floor(line)) : 0;
    mark_ = mark.value_or(0);
    ascii_.fill(kUnknown);
    for (const char ends : {' ', '\n', '\r'})
        ascii_[static_cast<unsigned char>(ends)] = kNoUnits;
}

std::optional<CutLine> CutWordLines::line_at(const SpanText& text, std::size_t from)
{
    if (!cuts_)
        return std::nullopt;
    // As `break_line`, the word is measured until it is wider than the line, and the line takes the
    // characters before the first whose width, with the cut mark's, passes its edge, but one at least.
    std::int64_t used = 0;
    std::size_t count = 0;
    std::optional<CutLine> cut;
    for (std::size_t piece = text.piece_at(from); piece < text.piece_count(); ++piece) {
        const std::size_t start = text.piece_start(piece);
        const std::string_view bytes = text.piece(piece);
        std::size_t at = from > start ? from - start : 0;
        while (at < bytes.size()) {
            const std::size_t before = start + at;
            const auto byte = static_cast<unsigned char>(bytes[at]);
            std::int64_t units = 0;
            if (byte < 0x80 && ascii_[byte] >= 0) {
                units = ascii_[byte];
                ++at;
            } else {
                const char32_t code_point = byte < 0x80 ? bytes[at++] : utf8_next(bytes, at);
                const std::optional<std::int64_t> known = units_of(code_point);
                if (!known)
                    return std::nullopt;
                units = *known;
            }
            if (count == 0 && units > width_)
                return std::nullopt;
            used += units;
            ++count;
            if (!cut && count > 1 && used + mark_ > width_)
                cut = CutLine{count - 1, before - from};
            if (used > width_)
                return cut;
        }
    }
    return std::nullopt;
}

std::optional<std::int64_t> CutWordLines::units_of(char32_t code_point)
{
    if (code_point == ' ' || ends_line(code_point))
        return std::nullopt;
    if (code_point >= ascii_.size())
        return units_of_width(char_width(font_, code_point));
    std::int32_t& known = ascii_[code_point];
    if (known == kUnknown)
        known = static_cast<std::int32_t>(units_of_width(char_width(font_, code_point)).value_or(kNoUnits));
    return known == kNoUnits ? std::nullopt : std::optional<std::int64_t>(known);
}

}  // namespace quorvel::flow
