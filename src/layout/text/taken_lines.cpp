/*
 * Records lines as pieces, each a range of earlier line numbers under one shift or a line held in
 * `copies_`, and writes them out later in the order they were added. Adding a moved line stores
 * only its number and shift, and `write` reads the line itself through `earlier_`, so the earlier
 * lines must outlive this object and keep their numbers until then.
 */
#include "layout/text/taken_lines.h"

#include <initializer_list>
#include <utility>

namespace quorvel::flow {

void TakenLines::add(const LineTable::Entry& line, const LineTable::Entry* start, std::size_t start_number,
                     const LineTable::Entry& at_depth, std::size_t depth_number)
{
    ++size_;
    if (!pieces_.empty()) {
        const Piece& last = pieces_.back();
        const std::size_t number = last.from + last.count;
        if (!last.copied && ((start && number == start_number && is_moved(*start, last.shift, line)) ||
                             (number == depth_number && is_moved(at_depth, last.shift, line)))) {
            ++pieces_.back().count;
            return;
        }
    }
    // With no piece to extend, `start` is tried before `at_depth`, and the first that matches
    // opens a piece with a shift of its own.
    for (const auto& [from, number] : {std::pair{start, start_number}, std::pair{&at_depth, depth_number}}) {
        if (!from)
            continue;
        if (const std::optional<LineTable::Shift> shift = shift_between(*from, line)) {
            pieces_.push_back({.from = number, .count = 1, .shift = *shift});
            return;
        }
    }
    // Each copied line gets a piece of its own, since a copied piece is never extended above.
    copies_.push_back(line);
    pieces_.push_back({.from = copies_.size() - 1, .count = 1, .copied = true});
}

bool TakenLines::add_moved(const LineTable::Entry& line, const LineTable::Entry& start,
                           std::size_t start_number, std::size_t count)
{
    if (!pieces_.empty())
        return false;
    const std::optional<LineTable::Shift> shift = shift_between(start, line);
    if (!shift)
        return false;
    // Only the first line was compared; the caller answers for the other lines moving by the same
    // shift.
    size_ += count;
    pieces_.push_back({.from = start_number, .count = count, .shift = *shift});
    return true;
}

std::size_t TakenLines::write(LineTable::Lines& into) const
{
    std::size_t copied = 0;
    for (const Piece& piece : pieces_) {
        if (piece.copied) {
            for (std::size_t at = piece.from; at < piece.from + piece.count; ++at)
                into.push_back(copies_[at]);
        } else if (piece.count >= kSharedAtLeast) {
            into.append_moved(earlier_, piece.from, piece.from + piece.count, piece.shift);
            continue;
        } else {
            earlier_.each(piece.from, piece.from + piece.count,
                          [&into, &piece](const LineTable::Entry& line) {
                              into.push_back(LineTable::LineMoves::moved(line, piece.shift));
                          });
        }
        copied += piece.count;
    }
    // Shared pieces skip the count: pieces of 20 moved lines, 3 moved lines and 1 copied line add
    // 24 lines and return 4.
    return copied;
}

std::optional<LineTable::Shift> TakenLines::shift_between(const LineTable::Entry& from,
                                                          const LineTable::Entry& line)
{
    // Made signed before subtracting, so that a line lying before the earlier one gives a negative
    // shift.
    const auto apart = [](auto to, auto from) {
        return static_cast<std::ptrdiff_t>(to) - static_cast<std::ptrdiff_t>(from);
    };
    const LineTable::Shift shift{.chars = apart(line.first, from.first),
                                 .spans = apart(line.place.span, from.place.span),
                                 .offset = apart(line.place.offset, from.place.offset),
                                 .bytes = apart(line.place.byte, from.place.byte),
                                 .depth = line.top - from.top};
    // The shift is built from positions alone, so the check also catches a differing extent or
    // `above`, and a `top` that rounding keeps from coming out exactly.
    if (!is_moved(from, shift, line))
        return std::nullopt;
    return shift;
}

bool TakenLines::is_moved(const LineTable::Entry& from, const LineTable::Shift& shift,
                          const LineTable::Entry& line)
{
    const LineTable::Entry moved = LineTable::LineMoves::moved(from, shift);
    return moved.first == line.first && moved.place.span == line.place.span &&
           moved.place.offset == line.place.offset && moved.place.byte == line.place.byte &&
           moved.extent.length == line.extent.length && moved.extent.ending == line.extent.ending &&
           moved.extent.even == line.extent.even && moved.top == line.top && moved.above == line.above;
}

}  // namespace quorvel::flow
