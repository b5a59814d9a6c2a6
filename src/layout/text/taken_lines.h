#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "layout/text/line_table_cache.h"

namespace quorvel::flow {

/// The lines a rule takes at the depths of earlier lines, as each earlier line moved where it breaks alike:
/// a long run of them moved as one is shared with the earlier table's stretches, and the others copied.
class TakenLines {
public:
    explicit TakenLines(const LineTable::Lines& earlier) : earlier_(earlier) {}

    /// Adds `line`, which may be the earlier line `start`, number `start_number`, moved, where `start` is
    /// given, or the earlier line `at_depth`, number `depth_number`: the one that goes on from the lines
    /// before it taken first.
    void add(const LineTable::Entry& line, const LineTable::Entry* start, std::size_t start_number,
             const LineTable::Entry& at_depth, std::size_t depth_number);

    /// Adds, as the first lines taken, `count` lines from the earlier line `start`, number `start_number`,
    /// on, the first of them `line`, each the earlier line moved as `line` is `start` moved; false, adding
    /// none, where `line` is not `start` moved or lines were taken before.
    bool add_moved(const LineTable::Entry& line, const LineTable::Entry& start, std::size_t start_number,
                   std::size_t count);

    std::size_t size() const { return size_; }

    /// Adds the lines to `into`, and tells how many of them it copied one by one.
    std::size_t write(LineTable::Lines& into) const;

private:
    /// Fewer lines moved alike are copied rather than shared, as a stretch apart for them would cost more.
    static constexpr std::size_t kSharedAtLeast = 16;

    /// Earlier lines moved from `from` on, by `shift`; or those of `copies_` from `from` on.
    struct Piece {
        std::size_t from = 0;
        std::size_t count = 0;
        LineTable::Shift shift{};
        bool copied = false;
    };

    /// How far `line` lies from the earlier line `from`, in the text and in depth, where it is that line
    /// moved, to the bit; nothing where they differ otherwise.
    static std::optional<LineTable::Shift> shift_between(const LineTable::Entry& from,
                                                         const LineTable::Entry& line);
    /// Whether `line` is the earlier line `from` moved by `shift`, to the bit.
    static bool is_moved(const LineTable::Entry& from, const LineTable::Shift& shift,
                         const LineTable::Entry& line);

    const LineTable::Lines& earlier_;
    std::vector<Piece> pieces_;
    std::vector<LineTable::Entry> copies_;
    std::size_t size_ = 0;
};

}  // namespace quorvel::flow
